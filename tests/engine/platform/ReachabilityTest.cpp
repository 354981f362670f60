/*
 * Checks how a list of network interfaces is boiled down to one reachability answer, and how a
 * forced answer replaces it. The classification tests feed hand-made interfaces, so they don't
 * depend on the machine. The other two read the machine's real interfaces or the process-wide
 * override.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/Reachability.h"

using namespace Engine::Platform;
using Interface = Reachability::Interface;

TEST(Reachability, InterfacesAreClassified) {
    // Going by the cases below, the three flags after the name are: up, loopback, has a routable
    // address.
    const Interface loopback{"lo", true, true, true};
    const Interface wifi{"wlan0", true, false, true};
    const Interface wifiDown{"wlan0", false, false, true};
    const Interface linkLocalOnly{"eth0", true, false, false};
    const Interface carrier{"wwan0", true, false, true};
    struct Case {
        const char* name;
        std::vector<Interface> interfaces;
        NetworkReachability expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, NetworkReachability::NotReachable},
        {"loopback only", {loopback}, NetworkReachability::NotReachable},
        {"interface down", {loopback, wifiDown}, NetworkReachability::NotReachable},
        {"no routable address", {linkLocalOnly}, NetworkReachability::NotReachable},
        {"local network", {loopback, wifi}, NetworkReachability::ViaLocalArea},
        {"mobile data", {loopback, carrier}, NetworkReachability::ViaCarrier},
        {"both prefer the local network", {carrier, wifi}, NetworkReachability::ViaLocalArea},
    };
    // Classify takes the list as an argument, so no override can affect these cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reachability::Classify(c.interfaces), c.expected);
    }
}

TEST(Reachability, TheOverrideWinsUntilCleared) {
    Reachability::SetOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::InternetReachability(), NetworkReachability::NotReachable);
    Reachability::SetOverride(NetworkReachability::ViaCarrier);
    EXPECT_EQ(Reachability::InternetReachability(), NetworkReachability::ViaCarrier);
    Reachability::SetOverride(std::nullopt);
    // Clearing has to bring back the live answer. The test compares two fresh readings instead of
    // a fixed value, because the result depends on the machine.
    EXPECT_EQ(Reachability::InternetReachability(), Reachability::Classify(Reachability::ListInterfaces()));
}

TEST(Reachability, TheMachinesLoopbackIsListed) {
    bool sawLoopback = false;
    for (const Interface& i : Reachability::ListInterfaces())
        if (i.loopback) sawLoopback = true;
    EXPECT_TRUE(sawLoopback);
}
