// The ad layer's settings from the configuration's "AdsManager" block, by field name.

#include <functional>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "ads/mediation/ads_internal.h"

namespace convoy {

namespace {

using json = nlohmann::json;
// Applies one value; returns a message on error ("" when applied).
using Apply = std::function<std::string(AdsManager&, const json&)>;

// Returns a function that remembers which member to write, so one factory serves every switch in
// the table and works on whichever AdsManager it is given. Nothing is converted: 1, 0 and "true"
// are refused, and the member keeps its value.
Apply boolean(bool AdsManager::*field) {
    return [field](AdsManager& ads, const json& v) -> std::string {
        if (!v.is_boolean()) {
            return "must be true or false";
        }
        ads.*field = v.get<bool>();
        return "";
    };
}

// Both ends are allowed: 0 and 3600 pass, while -1 and 3600.5 are refused. The type is tested
// first because reading a double from a JSON string would throw; the short circuit keeps such a
// value from getting that far.
Apply seconds(float AdsManager::*field) {
    return [field](AdsManager& ads, const json& v) -> std::string {
        if (!v.is_number() || v.get<double>() < 0.0 || v.get<double>() > 3600.0) {
            return "must be a number of seconds from 0 to 3600";
        }
        ads.*field = v.get<float>();
        return "";
    };
}

// Checks the type only, so an empty string is accepted and replaces the member's former value.
// Identifiers and links are not tested for form here.
Apply text(std::string AdsManager::*field) {
    return [field](AdsManager& ads, const json& v) -> std::string {
        if (!v.is_string()) {
            return "must be a string";
        }
        ads.*field = v.get<std::string>();
        return "";
    };
}

// Turns a place name into the enum value of one network. The match is exact, including case and
// hyphens. The list of allowed names is built during the search, so a miss has its message ready:
// "left" against the seven places gives "must be one of top, bottom, top-left" and so on.
template <typename E>
Apply place(E AdsManager::*field, std::vector<std::pair<const char*, E>> names) {
    // The names move into the returned function, which then owns them for as long as the table
    // keeps it.
    return [field, names = std::move(names)](AdsManager& ads, const json& v) -> std::string {
        std::string allowed;
        for (const auto& [name, value] : names) {
            // A value that is not a string matches no name, so it runs through the list and gets
            // the same message as an unknown place.
            if (v.is_string() && v.get<std::string>() == name) {
                ads.*field = value;
                return "";
            }
            // The separator goes in front of each name but the first: "top", then "top, bottom".
            allowed += allowed.empty() ? "" : ", ";
            allowed += name;
        }
        return "must be one of " + allowed;
    };
}

// AdMob's and AdColony's seven places.
template <typename E>
std::vector<std::pair<const char*, E>> seven_places() {
    // Works for any enum that has these seven enumerators, which lets two networks share one
    // spelling. The order here is also the order of names in the error message.
    return {{"top", E::kTop},
            {"bottom", E::kBottom},
            {"top-left", E::kTopLeft},
            {"top-right", E::kTopRight},
            {"bottom-left", E::kBottomLeft},
            {"bottom-right", E::kBottomRight},
            {"centre", E::kCenter}};
}

// Unity's edges need a side or "centre": plain "top" is valid for AdMob and AdColony but refused
// here, where it is "top-centre".
std::vector<std::pair<const char*, UnityBannerPosition>> unity_places() {
    using P = UnityBannerPosition;
    return {{"top-left", P::kTopLeft},
            {"top-centre", P::kTopCenter},
            {"top-right", P::kTopRight},
            {"bottom-left", P::kBottomLeft},
            {"bottom-centre", P::kBottomCenter},
            {"bottom-right", P::kBottomRight},
            {"centre", P::kCenter}};
}

// The middle of the screen is "centred" in this list, not "centre" as in the other two, so a place
// copied from another network's setting can be refused.
std::vector<std::pair<const char*, MaxAdPosition>> applovin_places() {
    using P = MaxAdPosition;
    return {{"top-left", P::kTopLeft},        {"top-centre", P::kTopCenter},
            {"top-right", P::kTopRight},      {"centred", P::kCentered},
            {"centre-left", P::kCenterLeft},  {"centre-right", P::kCenterRight},
            {"bottom-left", P::kBottomLeft},  {"bottom-centre", P::kBottomCenter},
            {"bottom-right", P::kBottomRight}};
}

// The table that decides which settings exist: a member without an entry cannot be set from the
// block, and its name there is reported as unknown. Keys must match the configuration letter for
// letter, so changing a spelling here breaks existing configurations.
const std::map<std::string, Apply>& fields() {
    using A = AdsManager;
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference and iterators into it stay valid.
    static const std::map<std::string, Apply> table = {
        {"sceneLoadDelayTime", seconds(&A::sceneLoadDelayTime)},
        {"Admob_BannerPosition", place(&A::Admob_BannerPosition, seven_places<AdmobAdPosition>())},
        {"unity_BannerPosition", place(&A::unity_BannerPosition, unity_places())},
        {"adcolony_BannerPosition", place(&A::adcolony_BannerPosition, seven_places<AdColonyAdPosition>())},
        {"applovin_BannerPosition", place(&A::applovin_BannerPosition, applovin_places())},
        {"Admob_MediumRectBannerPosition",
         place(&A::Admob_MediumRectBannerPosition, seven_places<AdmobAdPosition>())},
        {"applovin_mRecBanner_Position", place(&A::applovin_mRecBanner_Position, applovin_places())},
        {"Enable_AdmobAdNetwork", boolean(&A::Enable_AdmobAdNetwork)},
        {"Enable_UnityAdNetwork", boolean(&A::Enable_UnityAdNetwork)},
        {"Enable_ApplovinAdNetwork", boolean(&A::Enable_ApplovinAdNetwork)},
        {"Enable_ChartboostAdNetwork", boolean(&A::Enable_ChartboostAdNetwork)},
        {"Enable_AdcolonyAdNetwork", boolean(&A::Enable_AdcolonyAdNetwork)},
        {"Enable_AdmobAdNetwork_NativeAd", boolean(&A::Enable_AdmobAdNetwork_NativeAd)},
        {"EnableAdmob_Banner", boolean(&A::EnableAdmob_Banner)},
        {"EnableUnity_Banner", boolean(&A::EnableUnity_Banner)},
        {"EnableApplovin_Banner", boolean(&A::EnableApplovin_Banner)},
        {"EnableAdcolony_Banner", boolean(&A::EnableAdcolony_Banner)},
        {"EnableAdmob_MediumRectBanner", boolean(&A::EnableAdmob_MediumRectBanner)},
        {"EnableApplovin_mRectBanner", boolean(&A::EnableApplovin_mRectBanner)},
        {"Enable_AdmobAdNetwork_RewardedVideo", boolean(&A::Enable_AdmobAdNetwork_RewardedVideo)},
        {"Enable_UnityAdNetwork_RewardedVideo", boolean(&A::Enable_UnityAdNetwork_RewardedVideo)},
        {"Enable_ApplovinAdNetwork_Rewardedvideo", boolean(&A::Enable_ApplovinAdNetwork_Rewardedvideo)},
        {"Enable_AdcolonyAdNetwork_RewardedVideo", boolean(&A::Enable_AdcolonyAdNetwork_RewardedVideo)},
        {"loadingAd_DelayTime", seconds(&A::loadingAd_DelayTime)},
        {"admob_appId", text(&A::admob_appId)},
        {"AdmobBanner_Id", text(&A::AdmobBanner_Id)},
        {"Admob_MediumRectBanner_Id", text(&A::Admob_MediumRectBanner_Id)},
        {"admob_Interstitial_Id", text(&A::admob_Interstitial_Id)},
        {"admob_Rewarded_Id", text(&A::admob_Rewarded_Id)},
        {"admob_Native_Id", text(&A::admob_Native_Id)},
        {"chartboost_Appid", text(&A::chartboost_Appid)},
        {"chartboost_App_Signature", text(&A::chartboost_App_Signature)},
        {"UnityAd_App_Id", text(&A::UnityAd_App_Id)},
        {"Unity_Banner_PlacementId", text(&A::Unity_Banner_PlacementId)},
        {"Unity_Video_PlacementId", text(&A::Unity_Video_PlacementId)},
        {"Unity_RewardVideo_PlacementId", text(&A::Unity_RewardVideo_PlacementId)},
        {"Adcolony_AppID", text(&A::Adcolony_AppID)},
        {"Adcolony_Banner_ID", text(&A::Adcolony_Banner_ID)},
        {"Adcolony_Interstitial_ID", text(&A::Adcolony_Interstitial_ID)},
        {"Adcolony_RewardedVideo_ID", text(&A::Adcolony_RewardedVideo_ID)},
        {"applovin_Key",
         [](AdsManager& ads, const json& v) -> std::string {
             // The network issues keys of 86 letters, digits, '-' and '_'; the value itself
             // never goes into a message.
             if (!v.is_string()) {
                 return "must be a string";
             }
             const auto key = v.get<std::string>();
             // Empty: no key supplied (a configuration without a deployment's secrets);
             // AppLovin then starts without one, as with the default.
             bool ok = key.empty() || key.size() == 86;
             // A failure sticks: once ok is false, later good characters cannot restore it. So 85
             // letters fail on length, and 86 characters with one space among them fail on the
             // space.
             for (char c : key) {
                 const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9') || c == '-' || c == '_';
                 ok = ok && allowed;
             }
             if (!ok) {
                 return "must be 86 characters of letters, digits, '-' and '_'";
             }
             // Reached only after both tests, so a refused key leaves the previous one in place.
             ads.applovin_Key = key;
             return "";
         }},
        {"applovin_Banner_Id", text(&A::applovin_Banner_Id)},
        {"applovin_mRecBanner_Id", text(&A::applovin_mRecBanner_Id)},
        {"applovin_Interstitial_Id", text(&A::applovin_Interstitial_Id)},
        {"applovin_RewardedVideo_Id", text(&A::applovin_RewardedVideo_Id)},
        {"rateUsLink", text(&A::rateUsLink)},
        {"moreAppsLink", text(&A::moreAppsLink)},
        {"PrivacyPloicyURL", text(&A::PrivacyPloicyURL)},
        {"RewardedVideoActive", boolean(&A::RewardedVideoActive)},
        {"TestAdsEnable", boolean(&A::TestAdsEnable)},
        {"debugLogEnable", boolean(&A::debugLogEnable)},
    };
    return table;
}

}  // namespace

// Applies settings one by one and gathers the problems instead of stopping at the first, so the
// good values are in force even when errors come back. Fields absent from the block keep what they
// had. For example, TestAdsEnable true with loadingAd_DelayTime -1 sets the first and returns one
// error for the second. An empty result means everything was applied.
std::vector<std::string> load_settings(AdsManager& ads, const nlohmann::json& block) {
    std::vector<std::string> errors;
    if (!block.is_object()) {
        // Without an object there are no names to look up, so this is the only error and no
        // setting is touched.
        errors.emplace_back("AdsManager: must be an object of settings by field name");
        return errors;
    }
    for (const auto& [key, value] : block.items()) {
        auto it = fields().find(key);
        // An unknown name is an error, not ignored, which brings a misspelt setting to light; the
        // remaining ones are still read.
        if (it == fields().end()) {
            errors.push_back("AdsManager." + key + ": unknown setting");
            continue;
        }
        std::string problem = it->second(ads, value);
        if (!problem.empty()) {
            errors.push_back("AdsManager." + key + ": " + problem);
        }
    }
    return errors;
}

// Separate from the table because it has its own value and error prefix. Returns one message or an
// empty list, and probe_url changes only on success.
std::vector<std::string> load_probe_url(AdsManager& ads, const nlohmann::json& value) {
    if (!value.is_string()) {
        return {"probe_url: must be a string"};
    }
    const auto url = value.get<std::string>();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It is case-sensitive, and nothing after the scheme is examined.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return {"probe_url: must be an http:// or https:// address"};
    }
    ads.probe_url = url;
    return {};
}

}  // namespace convoy
