#pragma once

#include <string>
#include <typeinfo>

namespace Engine::DI {

// The readable (demangled) name of a type, for error messages.
std::string Demangle(const char* mangledName);

template <typename T>
const std::string& TypeName() {
    static const std::string name = Demangle(typeid(T).name());
    return name;
}

}  // namespace Engine::DI
