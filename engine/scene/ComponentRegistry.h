#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

namespace Engine {

// Component types templates can name: type name -> factory and fields.
//
// Register a type once, next to its definition (in its .cpp, which is linked
// whenever the type is used):
//
//   RAGFLIP_COMPONENT(Spinner, "Game.Spinner")
//       .Field("speed", &Spinner::speed)
//       .Field("target", &Spinner::target);   // Ref<GameObject>, Ref<SomeComponent>, AssetRef<T>, ...
//
// Registration runs during static initialisation. A library whose component
// types are reached only through templates must be linked whole
// (target_link_libraries(app PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,lib>")) or
// expose a function the program calls, or the linker drops the registration.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        const RecordInfo* fields = nullptr;
    };

    static const Entry* Find(std::string_view name);
    static std::vector<std::string> Names();
    // Registers (or replaces) a type.
    static void Register(Entry entry);
};

template <typename T>
    requires std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>
class ComponentDeclaration : public RecordDeclaration<T, ComponentDeclaration<T>> {
public:
    explicit ComponentDeclaration(std::string name) : RecordDeclaration<T, ComponentDeclaration<T>>(name) {
        ComponentRegistry::Register(ComponentRegistry::Entry{
            std::move(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); }, this->m_info});
    }
};

}  // namespace Engine

#define RAGFLIP_COMPONENT(Type, Name) \
    static const auto RAGFLIP_CONCAT(ragflipComponent_, __LINE__) = ::Engine::ComponentDeclaration<Type>(Name)
