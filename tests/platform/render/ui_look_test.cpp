/*
 * Checks how a sprite name, an image colour and a full-screen flag become a shape and a fill, how
 * the text colour follows from the fill behind it, and how an ad's data becomes the lines on its
 * card or the label on its banner. No window or engine is needed, as each result is compared as a
 * value.
 */
#include "platform/render/ui_look.h"

#include <gtest/gtest.h>

namespace convoy {
namespace {

TEST(SpriteLook, EachSpriteOfTheLayoutsGetsItsOwnShapeTintedByTheImageColour) {
    const struct {
        const char* sprite;
        // The panel sprite is listed with both values, since it gives kPanel without the flag and
        // kScreen with it.
        bool full_screen;
        SpriteShape shape;
    } cases[] = {
        {"panel", false, SpriteShape::kPanel},
        {"panel", true, SpriteShape::kScreen},
        {"backdrop", true, SpriteShape::kBackdrop},
        {"speedometer", false, SpriteShape::kDial},
        {"needle", false, SpriteShape::kNeedle},
        {"lock", false, SpriteShape::kLock},
        {"steering_wheel", false, SpriteShape::kSteeringWheel},
        {"admob_icon", false, SpriteShape::kAdImage},
        {"", false, SpriteShape::kPlain},
    };
    for (const auto& c : cases) {
        const SpriteLook look = sprite_look(c.sprite, glm::vec4{1.0F}, c.full_screen);
        EXPECT_EQ(look.shape, c.shape) << c.sprite;
        const SpriteLook faded = sprite_look(c.sprite, glm::vec4{1.0F, 1.0F, 1.0F, 0.0F}, c.full_screen);
        EXPECT_EQ(faded.fill.a, 0.0F) << c.sprite << ": a transparent image is not drawn";
    }
    // A dialog is dark and nearly opaque, so its white texts read on it whatever lies behind.
    const SpriteLook dialog = sprite_look("panel", glm::vec4{1.0F}, false);
    EXPECT_GT(dialog.fill.a, 0.85F);
    EXPECT_GT(text_colour_on(dialog.fill).r, 0.9F);
    // An image without a sprite is a rectangle of its own colour.
    EXPECT_EQ(sprite_look("", glm::vec4{0.2F, 0.4F, 0.6F, 1.0F}, false).fill,
              glm::vec4(0.2F, 0.4F, 0.6F, 1.0F));
}

TEST(SpriteLook, TextIsDarkOnLightOpaqueBackgroundsAndLightElsewhere) {
    EXPECT_LT(text_colour_on({0.95F, 0.95F, 0.9F, 1.0F}).r, 0.2F);
    EXPECT_GT(text_colour_on({0.1F, 0.1F, 0.1F, 1.0F}).r, 0.9F);
    // White, but with alpha 0: a fill that does not show must not turn the text dark.
    EXPECT_GT(text_colour_on({1.0F, 1.0F, 1.0F, 0.0F}).r, 0.9F) << "over the 3D scene";
}

TEST(AdLook, FullScreenCardsNameNetworkFormatRewardAndCountdown) {
    // The 4.2 seconds left are rounded up to 5, and the reward text adds the middle line; the
    // video below has none and gets two lines.
    std::vector<std::string> lines =
        ad_overlay_lines(AdOverlay{"applovin", "rewarded", 4.2, "unit-r", 1, "1 coins"});
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "AppLovin rewarded ad");
    EXPECT_EQ(lines[1], "Watch to the end to earn 1 coins");
    EXPECT_EQ(lines[2], "Closes in 5 s");
    lines = ad_overlay_lines(AdOverlay{"unity", "video", 0.0, "video", 1, ""});
    ASSERT_EQ(lines.size(), 2U) << "an interstitial video pays nothing";
    EXPECT_EQ(lines[0], "Unity Ads video ad");
    EXPECT_EQ(lines[1], "Closes in 0 s");
    // This network's name is printed as given, where the ones above are spelled out for display.
    EXPECT_EQ(ad_overlay_lines(AdOverlay{"othernet", "interstitial", -3.0, "", 0, ""})[0],
              "othernet interstitial");
    EXPECT_EQ(ad_banner_label(AdBannerRect{"admob", "banner", ScreenAnchor::kTopCenter, 0, 0, 320, 50}),
              "AdMob banner 320x50");
    // The format is put into display form too: mrec in capitals, then width and height.
    EXPECT_EQ(ad_banner_label(AdBannerRect{"chartboost", "mrec", ScreenAnchor::kCenter, 0, 0, 300, 250}),
              "Chartboost MREC 300x250");
}

}  // namespace
}  // namespace convoy
