/*
 * Turns the command line into AppOptions, or into an exit code and a text to print. CLI11 writes
 * simple values straight into the options; values with a form of their own land in local strings
 * and are converted after the parse. The options are handed over only once everything has passed,
 * so a failure never leaves a half-filled set. The directory functions work apart from this,
 * taking the first usable source without checking that the directory exists.
 */
#include "app/app_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include <CLI/CLI.hpp>

namespace convoy {

std::optional<TimedPress> parse_timed_press(const std::string& text) {
    const auto at = text.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 == text.size()) {
        return std::nullopt;
    }
    const std::string time = text.substr(at + 1);
    char* end = nullptr;
    const double seconds = std::strtod(time.c_str(), &end);
    // strtod stops at the first character it can't use, so "2.5s" leaves end on the "s" and is
    // refused. It also accepts "inf" and "nan", hence the test for a finite number.
    if (end == time.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0) {
        return std::nullopt;
    }
    return TimedPress{text.substr(0, at), seconds};
}

ParsedOptions parse_app_options(int argc, const char* const* argv) {
    AppOptions o;
    CLI::App app{"Convoy: drive military vehicles through checkpoint courses against the clock", "convoy"};
    app.footer(
        "Also: convoy report ads [--data-dir DIR] [--html FILE] summarises the ad journal (ads.jsonl).");
    std::string autoplay;
    std::string consent = "agree";
    std::vector<std::string> presses;
    app.add_flag("--headless", o.headless, "run without a window, on the fixed step, as fast as possible");
    // The {drive} part is the value a bare --autoplay stores. Without the flag the string stays
    // empty, which later leaves the mode at kOff.
    app.add_flag("--autoplay{drive}", autoplay,
                 "play the challenge road through the screens' buttons; drive (default) with the computer "
                 "driver, or idle")
        ->check(CLI::IsMember({"drive", "idle"}));
    app.add_option("--consent", consent, "the autoplay's answer to the consent dialog")
        ->check(CLI::IsMember({"agree", "decline"}));
    app.add_option("--level", o.level, "level slot the autoplay picks (an open one)")
        ->check(CLI::Range(0, 1000));
    app.add_option("--vehicle", o.vehicle, "vehicle the autoplay picks (an owned one)")
        ->check(CLI::Range(0, 1000));
    app.add_option("--screen", o.screen,
                   "after the start-up screen (consent, the networks' start), go to screen N instead of the "
                   "main menu")
        ->check(CLI::Range(0, 1000));
    app.add_option("--frames", o.frames, "end the run after N frames")->check(CLI::Range(1, 1000000000));
    app.add_option("--frame-cpu", o.frame_cpu_from,
                   "headless: at the end, print the CPU seconds per frame from frame N on (benchmarks)")
        ->check(CLI::Range(0, 1000000000));
    // NaN passes any range test (every comparison with it is false): it is refused by name.
    app.add_option("--fps", o.fps, "frames per second of the fixed step (headless)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // No end check is needed here: "abc" reads as 0, passes as finite, and is then
                // refused by the range check that follows.
                const double v = std::strtod(text.c_str(), nullptr);
                return std::isfinite(v) ? std::string() : std::string("not a finite number");
            },
            "", "finite"))
        ->check(CLI::Range(1.0, 1000.0));
    std::string seed;
    // Taken as text so that the strict conversion below judges the digits.
    app.add_option("--seed", seed, "seed of the random sources (0 to 18446744073709551615)");
    app.add_option("--data-dir", o.data_dir, "where prefs.json, analytics.jsonl and ads.jsonl live");
    app.add_option("--config-dir", o.config_dir,
                   "where settings.json lives (default $XDG_CONFIG_HOME/convoy, else ~/.config/convoy)");
    app.add_option("--config", o.config_file, "configuration file (JSON)");
    app.add_option(
        "--log", o.log_file,
        "write the debug log to FILE (default: convoy.log in the data directory; - for standard error)");
    app.add_option("--press", presses,
                   "press the button on the active object NAME at T s of real time (NAME@T)");
    app.add_option("--back", o.backs, "the back key at T s of real time")->check(CLI::NonNegativeNumber);
    app.add_option("--dump-scene", o.dump_scene, "write the scene as JSON to FILE at exit");
    app.add_option("--screenshot", o.screenshot,
                   "write the last frame as PNG to FILE (window only); the run then steps 1/fps of game "
                   "time per frame, so frame N is the same moment on any machine");
    app.set_version_flag("--version", std::string("convoy ") + CONVOY_VERSION, "print the version and exit");
    std::string window_size;
    std::string quality = "auto";
    app.add_option("--quality", quality,
                   "graphics quality: high (shadows, all scenery), low (half resolution, no shadows, less "
                   "scenery) or auto (high, low when frames are too slow for 60 fps)")
        ->check(CLI::IsMember({"auto", "low", "high"}));
    app.add_option("--window-size", window_size,
                   "the window's size for this run, WxH (default: as the settings left it, first 1280x720)");
    ParsedOptions parsed;
    // CLI11 takes "--autoplay=" for the plain flag (drive): an empty mode is a mistake, said so.
    for (int i = 1; i < argc; ++i) {
        // This has to look at the raw arguments, because after the parse an empty mode can't be
        // told from the plain flag.
        if (std::string_view(argv[i]) == "--autoplay=") {
            parsed.exit_code = 2;
            parsed.message = "convoy: --autoplay=: expected --autoplay, --autoplay=drive or --autoplay=idle";
            return parsed;
        }
    }
    try {
        // CLI11 reports help and version as exceptions derived from ParseError, so their handlers
        // must come before the general one. They leave the exit code at 0, which makes app_main
        // print the text on standard output; real errors carry 2 and go to standard error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.message = app.help();
        return parsed;
    } catch (const CLI::CallForVersion&) {
        parsed.message = std::string("convoy ") + CONVOY_VERSION;
        return parsed;
    } catch (const CLI::ParseError& e) {
        parsed.exit_code = 2;
        parsed.message = std::string("convoy: ") + e.what() + " (see convoy --help)";
        return parsed;
    }
    for (const std::string& p : presses) {
        std::optional<TimedPress> press = parse_timed_press(p);
        if (!press) {
            parsed.exit_code = 2;
            parsed.message = "convoy: --press " + p + ": expected NAME@T with T seconds (a number >= 0)";
            return parsed;
        }
        o.presses.push_back(*press);
    }
    if (!window_size.empty()) {
        int w = 0;
        int h = 0;
        char x = 0;
        std::istringstream in(window_size);
        // Reading the height must run into the end of the text: "1280x720" does, while "1280x720p"
        // stops at the "p" and is refused. "1280x" fails because no height can be read.
        if (!(in >> w >> x >> h) || x != 'x' || !in.eof() || w < 64 || h < 64 || w > 16384 || h > 16384) {
            parsed.exit_code = 2;
            parsed.message = "convoy: --window-size " + window_size +
                             ": expected WxH with W and H from 64 to 16384 (like 1280x720)";
            return parsed;
        }
        o.window_width = w;
        o.window_height = h;
        o.window_size_given = true;
    }
    if (!seed.empty()) {
        // Whole, unsigned and within 64 bits: a longer number is refused, not cut or wrapped.
        const char* end = seed.data() + seed.size();
        // from_chars takes neither a sign nor leading spaces for an unsigned number. "42x"
        // converts but stops before the end, and 18446744073709551616 reports an out-of-range
        // error; both are refused.
        const auto [stop, error] = std::from_chars(seed.data(), end, o.seed);
        if (error != std::errc() || stop != end) {
            parsed.exit_code = 2;
            parsed.message =
                "convoy: --seed " + seed + ": expected a whole number from 0 to 18446744073709551615";
            return parsed;
        }
    }
    if (!autoplay.empty()) {
        // The membership check has let through only "drive" and "idle", so whatever is not "idle"
        // is "drive".
        o.autoplay = autoplay == "idle" ? AutoplayMode::kIdle : AutoplayMode::kDrive;
    }
    o.consent = consent == "agree";
    o.quality = parse_quality_choice(quality).value_or(QualityChoice::kAuto);
    // The count tells an explicit "--quality auto" from no option at all; the string is "auto" in
    // both cases.
    o.quality_given = app.count("--quality") > 0;
    // The only place where options is set; callers take an empty one as the sign to print the
    // message and exit.
    parsed.options = o;
    return parsed;
}

std::string resolve_data_dir(const AppOptions& options) {
    if (!options.data_dir.empty()) {
        return options.data_dir;
    }
    // A variable that is set but empty counts as unset, here and for XDG_DATA_HOME below.
    if (const char* env = std::getenv("CONVOY_DATA_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::string(xdg) + "/convoy";
    }
    // With HOME unset the path starts at ".", so the data lands below the current directory.
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/convoy";
}

std::string resolve_pictures_dir(const std::string& data_dir) {
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    const char* home = std::getenv("HOME");
    const std::string home_dir = home != nullptr ? home : "";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string config = xdg != nullptr && *xdg != '\0' ? std::string(xdg) : home_dir + "/.config";
    // The desktop's own list of user folders: XDG_PICTURES_DIR="$HOME/Pictures".
    std::ifstream dirs(config + "/user-dirs.dirs");
    // A file that can't be opened yields no lines, so the loop is skipped and data_dir is
    // returned. Otherwise the first line with an absolute path wins.
    for (std::string line; std::getline(dirs, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The key must start the line, which passes over commented-out entries. The length test
        // asks for one character beyond the key, otherwise the opening quote of a cut-off line
        // would count as its closing one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only a leading $HOME is expanded, 5 characters long: with HOME=/home/user,
        // "$HOME/Pictures" becomes "/home/user/Pictures".
        if (value.rfind("$HOME", 0) == 0) {
            value = home_dir + value.substr(5);
        }
        // A relative or empty value is passed over and the search goes on with the next line.
        if (!value.empty() && value.front() == '/') {
            return value;
        }
    }
    return data_dir;
}

}  // namespace convoy
