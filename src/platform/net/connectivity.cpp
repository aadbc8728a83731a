/*
 * Judges network reachability from Linux text files under root_, without sending anything.
 * reachability() looks for default routes that are up in the routing table, drops interfaces
 * reported down and sorts the rest into carrier or local; a forced value bypasses all of it. The
 * files are read afresh on each unforced call, and a missing routing table gives kNotReachable.
 */
#include "platform/net/connectivity.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace convoy {

const char* to_string(Reachability reachability) {
    switch (reachability) {
        case Reachability::kNotReachable:
            return "not_reachable";
        case Reachability::kViaCarrier:
            return "carrier";
        case Reachability::kViaLocalNetwork:
            return "local_network";
    }
    return "not_reachable";
}

Connectivity::Connectivity(std::filesystem::path root, std::optional<Reachability> forced)
    : root_(std::move(root)), forced_(forced) {}

namespace {

std::string read_first_line(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool carrier_interface(const std::filesystem::path& root, const std::string& name) {
    if (name.rfind("wwan", 0) == 0 || name.rfind("ppp", 0) == 0 || name.rfind("rmnet", 0) == 0) {
        return true;
    }
    // An interface with another name can still be a mobile modem; the DEVTYPE line in its uevent
    // file tells.
    std::ifstream uevent(root / "sys/class/net" / name / "uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        if (line == "DEVTYPE=wwan") {
            return true;
        }
    }
    return false;
}

}  // namespace

Reachability Connectivity::reachability() const {
    if (forced_) {
        return *forced_;
    }
    // The parts after root_ must stay relative: joining an absolute path would discard root_.
    std::ifstream routes(root_ / "proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    bool local = false;
    bool carrier = false;
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface;
        std::string destination;
        std::string gateway;
        std::string flags;
        std::string refcnt;
        std::string use;
        std::string metric;
        std::string mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) {
            continue;
        }
        unsigned long flag_bits = 0;
        try {
            flag_bits = std::stoul(flags, nullptr, 16);
        } catch (...) {
            continue;
        }
        // Flags are hexadecimal: 0003 parses to 3, whose lowest bit, route up, is set.
        const bool up = (flag_bits & 0x1UL) != 0;
        if (destination != "00000000" || mask != "00000000" || !up || iface == "lo") {
            continue;
        }
        const std::string state = read_first_line(root_ / "sys/class/net" / iface / "operstate");
        // Only an explicit down excludes the interface; an unreadable file gives an empty string
        // and passes.
        if (state == "down") {
            continue;
        }
        (carrier_interface(root_, iface) ? carrier : local) = true;
    }
    // With default routes on both eth0 and wwan0, the local network wins.
    if (local) {
        return Reachability::kViaLocalNetwork;
    }
    return carrier ? Reachability::kViaCarrier : Reachability::kNotReachable;
}

}  // namespace convoy
