/*
 * Runs the program in a child process with both output streams sent to files, then reads them once
 * it has ended. ReportOf searches such output from the end for the JSON report.
 */
#include "tests/support/RunBinary.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace TestSupport {

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

RunResult RunRagflip(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    const char* binary = std::getenv("RAGFLIP_BINARY");
    if (!binary || !*binary) binary = RAGFLIP_BINARY_PATH;
    RunResult result;
    // Has to live until both files are read, since its destructor deletes them.
    TempDir dir;
    std::string outPath = dir / "out.txt";
    std::string errPath = dir / "err.txt";

    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& entry : env) {
            // An entry without "=" is taken whole as the name and, having no value, removes it.
            auto eq = entry.find('=');
            std::string name = entry.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : entry.substr(eq + 1);
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr)) ::_exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal maps to 128 plus its number, so signal 11 gives 139. A failed redirect or exec
    // gives 127.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    return result;
}

nlohmann::json ReportOf(const std::string& out) {
    size_t end = out.size();
    while (end > 0) {
        // With `{}` and a newline, the first pass sees an empty line and the second starts at 0
        // and parses `{}`.
        size_t start = out.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        // With exceptions off, unparsable text gives a discarded value, which is no object, so the
        // search moves up a line.
        auto doc = nlohmann::json::parse(out.substr(start, end - start), nullptr, false);
        if (doc.is_object()) return doc;
        if (start == 0) break;
        end = start - 1;
    }
    return {};
}

}  // namespace TestSupport
