#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Layering {

// One #include that breaks a layering rule, with where it stands.
struct IncludeViolation {
    std::string file;  // relative to the scanned root
    int line = 0;
    std::string include;
    std::string reason;
};

// Reads every #include under root's engine/, framework/, game/ and app/ and
// answers those that run up a layer (app -> game -> framework -> engine) or
// name a GL/SDL header outside engine/render, engine/input, engine/platform
// and app/.
std::vector<IncludeViolation> FindIncludeViolations(const std::filesystem::path& root);

std::string Describe(const IncludeViolation& violation);

}  // namespace Layering
