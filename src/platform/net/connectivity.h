#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace convoy {

enum class Reachability { kNotReachable, kViaCarrier, kViaLocalNetwork };

[[nodiscard]] const char* to_string(Reachability reachability);

// Network reachability read from the machine: a default route through an interface that is
// up means reachable; a mobile-broadband interface (wwan*, ppp*, or one whose device type
// says so) counts as carrier data, any other as local network. Paths are read below
// `root` ("/" on a real machine; a prepared directory in tests), so nothing touches the
// network. Reached as an engine service.
class Connectivity {
public:
    explicit Connectivity(std::filesystem::path root = "/",
                          std::optional<Reachability> forced = std::nullopt);
    // Reads /proc/net/route and /sys/class/net each time; a file that cannot be read means
    // not reachable.
    [[nodiscard]] Reachability reachability() const;

private:
    std::filesystem::path root_;
    std::optional<Reachability> forced_;
};

}  // namespace convoy
