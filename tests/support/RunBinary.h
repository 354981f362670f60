#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The run report: the last line of standard output that parses as a JSON
// object (null when there is none).
nlohmann::json ReportOf(const std::string& out);

}  // namespace TestSupport
