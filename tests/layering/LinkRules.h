#pragma once

#include <map>
#include <string>
#include <vector>

namespace Layering {

// Each target's own link libraries and the interface it passes on.
struct LinkGraph {
    std::map<std::string, std::vector<std::string>> direct;
    std::map<std::string, std::vector<std::string>> interface;
};

// Reads "target|direct|a;b" and "target|interface|a;b" lines.
LinkGraph ReadLinkGraph(const std::string& text);

// The libraries `target` links and whose headers it sees: its own, then the
// interfaces of those, transitively. Link-only entries of a dependency
// ($<LINK_ONLY:...>, a static library's private libraries) are left out: they
// reach the final link, not the target's code. Each is given with the chain
// that brings it in ("a -> b -> c").
std::map<std::string, std::string> UsageClosure(const LinkGraph& graph, const std::string& target);

}  // namespace Layering
