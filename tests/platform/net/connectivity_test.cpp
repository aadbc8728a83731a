/*
 * Checks how reachability is derived from the Linux network files, using a small copy of the /proc
 * and /sys layout under a temporary root. Each case writes a route table and the state of one
 * interface, then asks a fresh Connectivity object for its answer.
 */
#include "platform/net/connectivity.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace convoy {
namespace {

struct RouteCase {
    const char* name;
    const char* routes;  // /proc/net/route body after the header
    const char* iface;
    const char* operstate;
    const char* uevent;
    Reachability expected;
};

class ConnectivityRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ConnectivityRoutes, ReachabilityFollowsTheDefaultRoute) {
    const RouteCase& c = GetParam();
    // The case name keeps the directories of different cases apart. It also becomes part of the
    // test's name, so it may hold only letters, digits and underscores.
    const auto root = std::filesystem::temp_directory_path() / (std::string("convoy-net-") + c.name);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "proc/net");
    std::filesystem::create_directories(root / "sys/class/net" / c.iface);
    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before they are read.
    std::ofstream(root / "proc/net/route")
        << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
        << c.routes;
    std::ofstream(root / "sys/class/net" / c.iface / "operstate") << c.operstate << "\n";
    std::ofstream(root / "sys/class/net" / c.iface / "uevent") << c.uevent;
    EXPECT_EQ(Connectivity(root).reachability(), c.expected) << c.name;
    std::filesystem::remove_all(root);
}

// A destination and mask of all zeros mark the default route; "no_default" has only a subnet
// route. The two carrier cases differ in their evidence: one interface is named wwan0, the other
// is recognized only by DEVTYPE in its uevent file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectivityRoutes,
    ::testing::Values(
        RouteCase{"ethernet", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "eth0", "up",
                  "", Reachability::kViaLocalNetwork},
        RouteCase{"wwan", "wwan0\t00000000\t01000A0A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "wwan0", "up",
                  "", Reachability::kViaCarrier},
        RouteCase{"wwan_devtype", "usb0\t00000000\t01000A0A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "usb0",
                  "up", "DEVTYPE=wwan\n", Reachability::kViaCarrier},
        RouteCase{"no_default", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", "eth0",
                  "up", "", Reachability::kNotReachable},
        RouteCase{"interface_down", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "eth0",
                  "down", "", Reachability::kNotReachable},
        RouteCase{"garbage", "not a route line\n", "eth0", "up", "", Reachability::kNotReachable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Connectivity, MissingRouteTableMeansNotReachableAndAForcedValueWins) {
    EXPECT_EQ(Connectivity("/nonexistent-convoy-root").reachability(), Reachability::kNotReachable);
    // The same root gives no route at all, so the answer here can only come from the forced value.
    EXPECT_EQ(Connectivity("/nonexistent-convoy-root", Reachability::kViaCarrier).reachability(),
              Reachability::kViaCarrier);
}

}  // namespace
}  // namespace convoy
