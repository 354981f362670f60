#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

// Reading the shipped panel templates (assets/ui/NAME.json) as authored.
namespace TestSupport {

inline nlohmann::json ReadPanel(const std::string& name) {
    std::ifstream in(SourceDir() / "assets" / "ui" / (name + ".json"));
    return nlohmann::json::parse(in);
}

// The node's first component of `type`, or null.
inline const nlohmann::json* Component(const nlohmann::json& node, const std::string& type) {
    if (!node.contains("components")) return nullptr;
    for (const auto& c : node["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// An Image's or Text's authored colour (white when left out).
inline std::string ColourOf(const nlohmann::json& component) {
    return component.contains("fields") ? component["fields"].value("color", "#ffffffff") : "#ffffffff";
}

}  // namespace TestSupport
