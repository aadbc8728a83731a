/*
 * Reads a configuration text into a ConfigContent. parse_config passes a callback to read_content,
 * which parses the JSON and runs the callback on the document; the callback copies each valid key
 * and adds a line to the shared problem list for each faulty one. Keys left out keep the defaults
 * of ConfigContent, while a single problem discards the whole result.
 */
#include "layouts/content/config_content.h"

#include <fmt/format.h>

#include "layouts/content/content_reader.h"

namespace convoy {
namespace {

using nlohmann::json;

constexpr std::string_view kTop = "top level";
constexpr std::size_t kMaxUrlLength = 2048;

bool valid_probe_url(const std::string& url) {
    if (url.size() > kMaxUrlLength) {
        return false;
    }
    const bool http = url.rfind("http://", 0) == 0 && url.size() > 7;
    const bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
    if (!http && !https) {
        return false;
    }
    // The address goes to the HTTP client as it stands: no spaces or control characters.
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below as if
        // they were control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return false;
        }
    }
    return true;
}

// The simulation reader names a key path ("simulation.unity.fill: must be ..."); split it
// into the entry and the field of our problem lines ("simulation.unity: fill: must be ...").
std::string as_entry_and_field(const std::string& error) {
    const auto colon = error.find(": ");
    if (colon == std::string::npos) {
        return fmt::format("{}: simulation: {}", kTop, error);
    }
    const std::string path = error.substr(0, colon);
    const auto dot = path.rfind('.');
    // A fault of the whole section has no dot in its path: "simulation: must be ..." becomes "top
    // level: simulation: must be ...".
    if (dot == std::string::npos) {
        return fmt::format("{}: {}", kTop, error);
    }
    return fmt::format("{}: {}: {}", path.substr(0, dot), path.substr(dot + 1), error.substr(colon + 2));
}

}  // namespace

std::optional<ConfigContent> parse_config(std::string_view text, const std::string& file,
                                          std::vector<std::string>& problems) {
    ConfigContent config;
    const auto read = [&](const json& doc, ContentReader& r) {
        // Stops here only when the document is not an object; after an unknown key the known ones
        // are still read, so one run reports all their faults.
        if (!r.object(doc, kTop, "document", kTop, {"AdsManager", "simulation", "probe_url"}, {})) {
            return;
        }
        if (const json* ads = ContentReader::member(doc, "AdsManager")) {
            if (ads->is_object()) {
                config.ads_manager = *ads;
            } else {
                r.problem(kTop, "AdsManager", "must be an object of the ad layer's settings");
            }
        }
        if (const json* sim = ContentReader::member(doc, "simulation")) {
            std::string error;
            if (auto parsed = parse_simulation_config(*sim, error)) {
                config.simulation = *parsed;
            } else {
                // Pushed directly because the converted text already holds its entry and field,
                // which r.problem would add again.
                problems.push_back(fmt::format("{}: {}", file, as_entry_and_field(error)));
            }
        }
        if (const json* url = ContentReader::member(doc, "probe_url")) {
            if (url->is_string() && valid_probe_url(url->get_ref<const std::string&>())) {
                config.probe_url = url->get<std::string>();
            } else {
                r.problem(kTop, "probe_url", "must be an http:// or https:// address without spaces");
            }
        }
    };
    if (read_content(text, file, problems, read)) {
        return config;
    }
    return std::nullopt;
}

}  // namespace convoy
