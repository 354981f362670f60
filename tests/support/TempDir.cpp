/*
 * Makes and removes uniquely named temporary folders, and finds the source root.
 */
#include "tests/support/TempDir.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace TestSupport {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device device;
    // The counter separates folders within one process, the process id those of tests running in
    // parallel.
    auto name = "ragflip-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(device());
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    // Takes the error instead of letting it throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("RAGFLIP_SOURCE_DIR"); dir && *dir) return dir;
    return RAGFLIP_SOURCE_DIR_PATH;
}

}  // namespace TestSupport
