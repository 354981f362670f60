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
// Register a type once, in its library:
//
//   RAGFLIP_COMPONENT(Spinner, "Game.Spinner")
//       .Field("speed", &Spinner::speed).Positive()           // a public member, with its range
//       .Property("radius", &Spinner::Radius, &Spinner::SetRadius)  // through its own setter
//       .Field("target", &Spinner::target);   // Ref<GameObject>, Ref<SomeComponent>, AssetRef<T>, ...
//
// Registration runs during static initialisation. Nothing names such an
// object file, so its library is declared SELF_REGISTERING
// (ragflip_library in cmake/Ragflip.cmake) and is linked whole.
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
