/*
 * Parses a text dump of link dependencies and works out which libraries a target's code gets to
 * see, each with the chain that brings it in. ReadLinkGraph fills two maps, and UsageClosure
 * searches them breadth first: a target's own lists start the queue, then only interface lists are
 * followed.
 */
#include "tests/layering/LinkRules.h"

#include <deque>
#include <sstream>

namespace Layering {

namespace {

// For example "a;$<X:b;c>;d" gives a, $<X:b;c> and d; empty items are dropped.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items;
    std::string item;
    int depth = 0;  // generator expressions may hold ';' inside $<...>
    for (char c : list) {
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ';' && depth == 0) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

LinkGraph ReadLinkGraph(const std::string& text) {
    LinkGraph graph;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find('|');
        // Passes npos on when there is no first bar, so lines with fewer than two are skipped.
        const auto second = first == std::string::npos ? first : line.find('|', first + 1);
        if (second == std::string::npos) continue;
        const std::string target = line.substr(0, first);
        const std::string kind = line.substr(first + 1, second - first - 1);
        auto items = SplitList(line.substr(second + 1));
        (kind == "direct" ? graph.direct : graph.interface)[target] = std::move(items);
    }
    return graph;
}

std::map<std::string, std::string> UsageClosure(const LinkGraph& graph, const std::string& target) {
    std::map<std::string, std::string> seen;
    std::deque<std::string> queue;
    auto visit = [&](const std::string& library, const std::string& via) {
        // Skipping what was seen ends cycles and keeps the first, shortest chain.
        if (library.rfind("$<LINK_ONLY:", 0) == 0 || seen.count(library)) return;
        seen[library] = via + " -> " + library;
        queue.push_back(library);
    };
    // A header-only stand-in has no link libraries of its own, only an interface.
    for (const auto* own : {&graph.direct, &graph.interface})
        if (auto it = own->find(target); it != own->end())
            for (const auto& library : it->second) visit(library, target);
    while (!queue.empty()) {
        // Copied, because pop_front destroys the element.
        const std::string library = queue.front();
        queue.pop_front();
        // A library with no interface line is a leaf.
        if (auto it = graph.interface.find(library); it != graph.interface.end())
            for (const auto& next : it->second) visit(next, seen[library]);
    }
    return seen;
}

}  // namespace Layering
