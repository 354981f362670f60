/*
 * Turns a mangled type name into readable text through the C++ ABI, handing the input back
 * unchanged when that fails.
 */
#include "engine/di/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine::DI {

std::string Demangle(const char* mangledName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                     std::free);
    if (status == 0 && readable) return readable.get();
    return mangledName;
}

}  // namespace Engine::DI
