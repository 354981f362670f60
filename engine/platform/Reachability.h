#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Engine::Platform {

enum class NetworkReachability {
    NotReachable = 0,
    ViaCarrier = 1,    // a mobile data link
    ViaLocalArea = 2,  // wired or wireless local network
};

// Whether the device has a network link that could reach the internet. It
// says nothing about whether a given server answers (a web request does).
class Reachability {
public:
    // On desktop: whether any non-loopback interface is up with a routable
    // address; mobile-data interface names count as carrier links.
    static NetworkReachability InternetReachability();

    // Tests (and a command-line switch) can fix the answer.
    static void SetOverride(std::optional<NetworkReachability> value);

    struct Interface {
        std::string name;
        bool up = false;        // up and running
        bool loopback = false;
        bool hasRoutableAddress = false;  // IPv4/IPv6 other than link-local
    };
    // The answer for a list of interfaces (what InternetReachability uses).
    static NetworkReachability Classify(const std::vector<Interface>& interfaces);
    static std::vector<Interface> ListInterfaces();
};

}  // namespace Engine::Platform
