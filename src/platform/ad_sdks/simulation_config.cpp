/*
 * Turns the "simulation" JSON block into a SimulationConfig and answers price lookups from one.
 * parse_simulation_config() starts from the built-in defaults, picks the entry of each network key
 * and hands it to read_network(), which passes a nested "ecpm" object on to read_prices(). Each
 * level extends a dotted path, so an error names the exact key, and the first error ends the whole
 * parse. At run time AdPriceList::ecpm() goes through SimulationConfig::find() and then
 * AdPrices::of().
 */
#include "platform/ad_sdks/simulation_config.h"

#include <nlohmann/json.hpp>

namespace convoy {
namespace {

// "ecpm": {"banner": 0.5, ...}, each price from 0 to 1000 dollars per thousand shows.
bool read_prices(const nlohmann::json& entry, const std::string& path, AdPrices& out, std::string& error) {
    if (!entry.is_object()) {
        error = path + ": must be an object";
        return false;
    }
    for (const auto& [key, value] : entry.items()) {
        const std::string where = path + "." + key;
        double* target = key == "banner"         ? &out.banner
                         : key == "mrec"         ? &out.mrec
                         : key == "interstitial" ? &out.interstitial
                         : key == "rewarded"     ? &out.rewarded
                         : key == "native"       ? &out.native
                                                 : nullptr;
        // A null target means that no format matched, so the key is reported before its value is
        // looked at.
        if (target == nullptr) {
            error = where + ": unknown format (expected banner, mrec, interstitial, rewarded, native)";
            return false;
        }
        // is_number() comes first because get<double>() throws on a string or an object. The range
        // is tested as "not inside" rather than "outside", so a NaN, which fails both comparisons,
        // is refused too: 12 passes, 1000.5 and -1 do not.
        if (!value.is_number() || !(value.get<double>() >= 0.0 && value.get<double>() <= 1000.0)) {
            error = where + ": must be a price from 0 to 1000 (US dollars per thousand shows)";
            return false;
        }
        *target = value.get<double>();
    }
    return true;
}

// Writes each accepted value straight into `out`, so keys read before an error stay changed. That
// does no harm, as parse_simulation_config() then drops the whole config.
bool read_network(const nlohmann::json& entry, const std::string& path, NetworkSimulation& out,
                  std::string& error) {
    if (!entry.is_object()) {
        error = path + ": must be an object";
        return false;
    }
    for (const auto& [key, value] : entry.items()) {
        const std::string where = path + "." + key;
        // Handled ahead of the number check below, since this is the one key whose value is an
        // object.
        if (key == "ecpm") {
            if (!read_prices(value, where, out.ecpm, error)) {
                return false;
            }
            continue;
        }
        // Rejecting other keys here gives a misspelled key its own message whatever its value, and
        // lets the last branch below assume load_seconds or show_seconds.
        if (key != "fill" && key != "load_seconds" && key != "show_seconds" && key != "expire_seconds") {
            error = where + ": unknown key (expected fill, load_seconds, show_seconds, expire_seconds, ecpm)";
            return false;
        }
        if (!value.is_number()) {
            error = where + ": must be a number";
            return false;
        }
        // Integers convert as well, so 5 and 5.0 read the same.
        const double number = value.get<double>();
        if (key == "fill") {
            if (!(number >= 0.0 && number <= 1.0)) {
                error = where + ": must be a number from 0 to 1";
                return false;
            }
            out.fill = number;
        } else if (key == "expire_seconds") {
            // An ad that expires at once could never be shown.
            if (!(number >= 1.0 && number <= 86400.0)) {
                error = where + ": must be a number of seconds from 1 to 86400";
                return false;
            }
            out.expire_seconds = number;
        } else {
            // A day bounds the waits so that a typo cannot park an ad for ever.
            if (!(number >= 0.0 && number <= 86400.0)) {
                error = where + ": must be a number of seconds from 0 to 86400";
                return false;
            }
            (key == "load_seconds" ? out.load_seconds : out.show_seconds) = number;
        }
    }
    return true;
}

}  // namespace

double AdPrices::of(std::string_view format) const {
    return format == "banner"         ? banner
           : format == "mrec"         ? mrec
           : format == "interstitial" ? interstitial
           : format == "rewarded"     ? rewarded
           : format == "native"       ? native
                                      : 0.0;
}

// The pointer leads into this config, so it is good only as long as the config lives.
const NetworkSimulation* SimulationConfig::find(std::string_view network) const {
    return network == "admob"        ? &admob
           : network == "unity"      ? &unity
           : network == "applovin"   ? &applovin
           : network == "chartboost" ? &chartboost
           : network == "adcolony"   ? &adcolony
                                     : nullptr;
}

// An unknown network stops at the null check, an unknown format falls through to 0 in of(). With
// the defaults, "unity" and "rewarded" give 12.0 per thousand shows, which is 0.012 dollars for a
// single show.
double AdPriceList::ecpm(std::string_view network, std::string_view format) const {
    const NetworkSimulation* entry = config_.find(network);
    return entry != nullptr ? entry->ecpm.of(format) : 0.0;
}

// An empty object is valid and yields the defaults, while a JSON null is an error. {"unity":
// {"fill": 0.8}} changes that one number: unity keeps its 1 second load and 3600 second expiry,
// and the other networks stay as they were. `error` is written only on failure.
std::optional<SimulationConfig> parse_simulation_config(const nlohmann::json& block, std::string& error) {
    SimulationConfig config;
    if (!block.is_object()) {
        error = "simulation: must be an object";
        return std::nullopt;
    }
    for (const auto& [key, value] : block.items()) {
        NetworkSimulation* target = nullptr;
        if (key == "admob") {
            target = &config.admob;
        } else if (key == "unity") {
            target = &config.unity;
        } else if (key == "applovin") {
            target = &config.applovin;
        } else if (key == "chartboost") {
            target = &config.chartboost;
        } else if (key == "adcolony") {
            target = &config.adcolony;
        } else {
            error = "simulation." + key +
                    ": unknown network (expected admob, unity, applovin, chartboost, adcolony)";
            return std::nullopt;
        }
        if (!read_network(value, "simulation." + key, *target, error)) {
            return std::nullopt;
        }
    }
    return config;
}

}  // namespace convoy
