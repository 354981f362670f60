/*
 * Judges from the local network interfaces alone whether the machine has a usable link, without
 * sending any traffic. ListInterfaces gathers them from the system, Classify boils the list down
 * to one answer, and InternetReachability chains the two on each call, caching nothing. A value
 * set through SetOverride short-circuits both; it is the only state here and sits behind a mutex.
 */
#include "engine/platform/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <map>
#include <mutex>

namespace Engine::Platform {

namespace {

std::mutex g_overrideMutex;
std::optional<NetworkReachability> g_override;

// Matches by prefix, so numbered names such as "rmnet0" or "ppp0" count.
bool IsCarrierName(const std::string& name) {
    for (const char* prefix : {"wwan", "rmnet", "ccmni", "pdp_ip", "ppp"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

bool IsRoutable(const sockaddr* address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        bool linkLocal = (ip >> 16) == 0xA9FE;  // 169.254/16
        bool loopback = (ip >> 24) == 127;
        return ip != 0 && !linkLocal && !loopback;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_LINKLOCAL(&ip) && !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_UNSPECIFIED(&ip);
    }
    return false;
}

}  // namespace

void Reachability::SetOverride(std::optional<NetworkReachability> value) {
    std::lock_guard lock(g_overrideMutex);
    g_override = value;
}

// A usable local link wins at once, while a carrier link is only remembered, so list order never
// changes the answer.
NetworkReachability Reachability::Classify(const std::vector<Interface>& interfaces) {
    bool carrier = false;
    for (const Interface& i : interfaces) {
        if (!i.up || i.loopback || !i.hasRoutableAddress) continue;
        if (IsCarrierName(i.name))
            carrier = true;
        else
            return NetworkReachability::ViaLocalArea;
    }
    return carrier ? NetworkReachability::ViaCarrier : NetworkReachability::NotReachable;
}

std::vector<Reachability::Interface> Reachability::ListInterfaces() {
    std::vector<Interface> out;
    ifaddrs* list = nullptr;
    // A failed query gives an empty list, which Classify reports as NotReachable.
    if (getifaddrs(&list) != 0) return out;
    // getifaddrs lists one entry per address; merge them per interface name.
    std::map<std::string, Interface> byName;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) continue;
        Interface& i = byName[entry->ifa_name];
        i.name = entry->ifa_name;
        i.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        i.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // One good address is enough; later entries of the same interface must not undo it.
        i.hasRoutableAddress = i.hasRoutableAddress || IsRoutable(entry->ifa_addr);
    }
    freeifaddrs(list);
    for (auto& [name, i] : byName) out.push_back(i);
    return out;
}

NetworkReachability Reachability::InternetReachability() {
    {
        std::lock_guard lock(g_overrideMutex);
        if (g_override) return *g_override;
    }
    return Classify(ListInterfaces());
}

}  // namespace Engine::Platform
