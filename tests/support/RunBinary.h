#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the built `ragflip` binary (RAGFLIP_BINARY, else the one of this build) with the arguments and
// collects its output. Extra environment entries are "NAME=value"; an entry
// "NAME=" removes NAME.
RunResult RunRagflip(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

}  // namespace TestSupport
