/*
 * Lays out five columns of buttons above a debugger's table of ad networks and formats.
 * build_ad_test_panel creates the component the buttons act on, then the debugger with its table,
 * and hands both to column() for each group of entries. A press runs one operation on the panel
 * component and passes a note to the debugger. The debugger keeps references to its text cells,
 * indexed by position in kAdNetworks and kAdFormats, so the table's loops must follow the order of
 * those arrays.
 */
#include "layouts/ad_test_panel_layout.h"

#include <string>
#include <vector>

#include "ads/mediation/mediation_tracker.h"
#include "ads/testpanel/ads_buttoncalling.h"
#include "ads/testpanel/mediation_debugger.h"
#include "layouts/layout_kit.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {

using Op = void (AdsButtoncalling::*)();

// One button: name becomes the scene object's name, label the text on it, and op the member
// function run on a press. To fit Op, that function must take no arguments and return nothing.
struct Entry {
    const char* name;
    const char* label;
    Op op;
};

// One column of buttons under a heading, from the top of the canvas; each press also tells
// the debugger what was pressed.
void column(Engine& e, AdsButtoncalling& panel, MediationDebugger& debugger, float x, const char* heading,
            const std::vector<Entry>& entries) {
    // Buttons are 34 high at a step of 40, which leaves a gap of 6. The longest column has eight
    // entries: its last button starts at 56 + 7 * 40 = 336 and ends at 370, just above the
    // debugger's panel at 384. A ninth would start at 376 and overlap that panel.
    constexpr float kTop = 56.0F;
    constexpr float kStep = 40.0F;
    // The heading spans 16 to 50, leaving the same gap of 6 above the first button.
    layout::make(e, nullptr, std::string("Heading ") + heading,
                 layout::Place{{0.0F, 0.0F}, {x, kTop - 40.0F}, {230.0F, 34.0F}, 22.0F}, heading);
    float y = kTop;
    for (const Entry& entry : entries) {
        SceneObject& button = layout::make(
            e, nullptr, entry.name, layout::Place{{0.0F, 0.0F}, {x, y}, {230.0F, 34.0F}, 17.0F}, entry.label);
        UiButton& pressed = layout::bind(button, panel, entry.op);
        // The handler runs long after this function has returned, so it holds a Ref and tests it
        // on each press instead of capturing the plain reference.
        Ref<MediationDebugger> ref(&debugger);
        // Joins heading and label because labels repeat between columns: "AdMob" alone could be an
        // interstitial or a rewarded video, while "Rewarded videos: AdMob" is distinct. The lambda
        // keeps its own copy of the string.
        const std::string label = std::string(heading) + ": " + entry.label;
        pressed.bind_pressed([ref, label] {
            if (MediationDebugger* d = ref.get()) {
                d->note_press(label);
            }
        });
        y += kStep;
    }
}

// A left-aligned text of the debugger's table.
Ref<UiText> cell(Engine& e, const std::string& name, float x, float y, float w, float h, float font,
                 const std::string& text = "") {
    // A cell made without text starts with a single space instead of an empty string.
    SceneObject& object = layout::make(e, nullptr, name, layout::Place{{0.0F, 0.0F}, {x, y}, {w, h}, font},
                                       text.empty() ? " " : text);
    object.get_component<UiRect>()->text_align = 0.0F;
    return object.get_component<UiText>();
}

// The debugger below the buttons: a status line, then a table of the five networks by the
// five formats.
MediationDebugger& debugger_table(Engine& e) {
    auto& debugger = e.create_object("MediationDebugger").add_component<MediationDebugger>();
    // The panel spans 384 to 716 in height, which the status line, the headings and five rows fill
    // exactly; a taller row or a sixth network needs a taller panel.
    layout::panel(e.create_object("MediationDebuggerPanel"),
                  layout::Place{{0.0F, 0.0F}, {4.0F, 384.0F}, {1272.0F, 332.0F}, 16.0F});
    debugger.status = cell(e, "DebuggerStatus", 12.0F, 388.0F, 1256.0F, 26.0F, 15.0F);
    constexpr float kNetworkWidth = 270.0F;
    constexpr float kFormatWidth = 199.0F;
    constexpr float kTop = 416.0F;
    constexpr float kRow = 56.0F;
    // Indexed by the same f as kAdFormats, so these texts must stay in that array's order and be
    // at least as many.
    const char* headings[] = {"Banner", "Medium rect", "Interstitial", "Rewarded", "Native"};
    // This heading cell is kept as debugger.mode, so the debugger can reach it later; the format
    // headings below are made and their references dropped.
    debugger.mode = cell(e, "DebuggerHeading Network", 12.0F, kTop, kNetworkWidth, 22.0F, 15.0F, "Network");
    for (std::size_t f = 0; f < kAdFormats.size(); ++f) {
        (void)cell(e, std::string("DebuggerHeading ") + headings[f], 12.0F + kNetworkWidth + kFormatWidth * f,
                   kTop, kFormatWidth, 22.0F, 15.0F, headings[f]);
    }
    for (std::size_t n = 0; n < kAdNetworks.size(); ++n) {
        // Rows start 24 below the headings, at 440, and repeat every 56. With cells 52 high the
        // fifth row runs from 664 to 716.
        const float y = kTop + 24.0F + kRow * static_cast<float>(n);
        const std::string network = network_key(kAdNetworks[n]);
        debugger.network_cells[n] =
            cell(e, "Debugger " + network, 12.0F, y, kNetworkWidth, kRow - 4.0F, 13.0F);
        for (std::size_t f = 0; f < kAdFormats.size(); ++f) {
            debugger.format_cells[n][f] =
                cell(e, "Debugger " + network + " " + format_key(kAdFormats[f]),
                     12.0F + kNetworkWidth + kFormatWidth * f, y, kFormatWidth, kRow - 4.0F, 13.0F);
        }
    }
    return debugger;
}

}  // namespace

void build_ad_test_panel(Engine& e) {
    using A = AdsButtoncalling;
    auto& panel = e.create_object("AdsButtoncalling").add_component<AdsButtoncalling>();
    layout::sound_manager(e);
    // The debugger must exist before the columns, since every button's handler takes a reference
    // to it.
    MediationDebugger& debugger = debugger_table(e);
    // Columns stand 250 apart and buttons are 230 wide, which leaves 20 between them; the last
    // column starts at 1020 and ends at 1250.
    column(e, panel, debugger, 20.0F, "Interstitials",
           {{"ShowInterstitialAd", "AdMob, then AppLovin", &A::ShowInterstitialAd},
            {"ShowInterstitial", "AdMob", &A::ShowInterstitial},
            {"ShowApplovin", "AppLovin", &A::ShowApplovin},
            {"ShowChartBoost", "Chartboost", &A::ShowChartBoost},
            {"ShowUnityAd", "Unity Ads", &A::ShowUnityAd},
            {"showAdcolonyinterstitial", "AdColony", &A::showAdcolonyinterstitial},
            {"DestroyAllAds", "Destroy all ads", &A::DestroyAllAds}});
    column(e, panel, debugger, 270.0F, "Banners",
           {{"ShowBanner", "Show banner", &A::ShowBanner},
            {"HideBanner", "Hide banners", &A::HideBanner},
            {"ShowAdmobBanner", "AdMob banner", &A::ShowAdmobBanner},
            {"ShowUnityBanner", "Unity Ads banner", &A::ShowUnityBanner},
            {"ShowApplovin_BANNER", "AppLovin banner", &A::ShowApplovin_BANNER},
            {"ShowAdcolonyBanner", "AdColony banner", &A::ShowAdcolonyBanner}});
    column(e, panel, debugger, 520.0F, "Medium rectangles",
           {{"showmRecBanner", "Show medium rect", &A::showmRecBanner},
            {"hidemRecBanner", "Hide medium rects", &A::hidemRecBanner},
            {"ShowAdmobmrecBanner", "AdMob: show", &A::ShowAdmobmrecBanner},
            {"HideAdmobmrecBanner", "AdMob: hide", &A::HideAdmobmrecBanner},
            {"ShowApplovin_mRecBANNER", "AppLovin: show", &A::ShowApplovin_mRecBANNER},
            {"HideApplovin_mRecBANNER", "AppLovin: hide", &A::HideApplovin_mRecBANNER},
            {"shownativead", "Native ad: show", &A::shownativead},
            {"hidenativead", "Native ad: hide", &A::hidenativead}});
    column(e, panel, debugger, 770.0F, "Rewarded videos",
           {{"ShowRewardeAd", "AdMob", &A::ShowRewardeAd},
            {"ShowUnityRewardeAd", "Unity Ads", &A::ShowUnityRewardeAd},
            {"ShowApplovinRewardeAd", "AppLovin", &A::ShowApplovinRewardeAd},
            {"ShowAdcolony_RewardedVideo", "AdColony", &A::ShowAdcolony_RewardedVideo}});
    column(e, panel, debugger, 1020.0F, "Networks",
           {{"OnAdmobToggle", "AdMob on/off", &A::OnAdmobToggle},
            {"OnUnityToggle", "Unity Ads on/off", &A::OnUnityToggle},
            {"OnApplovinToggle", "AppLovin on/off", &A::OnApplovinToggle},
            {"OnChartboostToggle", "Chartboost on/off", &A::OnChartboostToggle},
            {"OnAdcolonyToggle", "AdColony on/off", &A::OnAdcolonyToggle},
            {"PrevScene", "Previous screen", &A::PrevScene},
            {"NextScene", "Next screen", &A::NextScene}});
}

}  // namespace convoy
