#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/di/Container.h"
#include "framework/commands/ICommand.h"

namespace Movra::Modules {

class BaseModule;

// C++ keeps no class chain at run time, so every module part states its own:
// the classes from its own class up to the framework class it is registered
// under (its BaseClass), each with the interfaces it adds. The registration
// walk of BaseModule::InstallBindings reads it.
struct ChainInterface {
    std::string name;  // dotted full name
    void (*bind)(Engine::DI::Container& container, BaseModule& part) = nullptr;
};

struct ChainClass {
    std::type_index type = typeid(void);
    std::string name;  // dotted full name ("Game.Meta.RateUs.RateUsModule")
    bool isAbstract = false;
    std::vector<ChainInterface> interfaces;
    // Binds the part as this class (under `id`, empty for none).
    void (*bind)(Engine::DI::Container& container, BaseModule& part, const std::string& id) = nullptr;
};

// One class of a chain and the interfaces it implements:
//   ClassChain::Make<ChainOf<RateUsModule, IModuleLoadingWaiter>, ChainOf<Module>>()
template <typename T, typename... Interfaces>
struct ChainOf {
    using Type = T;
    static ChainClass Describe();
};

// The classes of a part, its own class first, its BaseClass last.
class ClassChain {
public:
    template <typename... Links>
    static ClassChain Make();

    const std::vector<ChainClass>& Classes() const { return m_classes; }
    const ChainClass& Own() const { return m_classes.front(); }
    const ChainClass& Base() const { return m_classes.back(); }

private:
    std::vector<ChainClass> m_classes;
};

namespace Detail {

template <typename Target>
Target* As(BaseModule& part) {
    return dynamic_cast<Target*>(&part);
}

template <typename Target>
void BindAs(Engine::DI::Container& container, BaseModule& part, const std::string& id) {
    Target* typed = As<Target>(part);
    if (!typed) return;
    auto binding = container.Bind<Target>();
    binding.FromInstance(*typed);
    if (!id.empty()) binding.WithId(id);
}

template <typename Interface>
void BindInterface(Engine::DI::Container& container, BaseModule& part) {
    BindAs<Interface>(container, part, {});
}

template <typename First, typename Second, typename... Rest>
constexpr bool EachDerivesFromNext() {
    if constexpr (!std::is_base_of_v<typename Second::Type, typename First::Type>) return false;
    else if constexpr (sizeof...(Rest) == 0) return true;
    else return EachDerivesFromNext<Second, Rest...>();
}

}  // namespace Detail

template <typename T, typename... Interfaces>
ChainClass ChainOf<T, Interfaces...>::Describe() {
    static_assert((std::is_base_of_v<Interfaces, T> && ...), "a class implements the interfaces listed with it");
    ChainClass out;
    out.type = typeid(T);
    out.name = Movra::Core::Commands::DottedTypeName(typeid(T));
    out.isAbstract = std::is_abstract_v<T>;
    out.bind = &Detail::BindAs<T>;
    (out.interfaces.push_back(
         ChainInterface{Movra::Core::Commands::DottedTypeName(typeid(Interfaces)), &Detail::BindInterface<Interfaces>}),
     ...);
    return out;
}

template <typename... Links>
ClassChain ClassChain::Make() {
    static_assert(sizeof...(Links) > 0, "a chain names at least the part's base class");
    if constexpr (sizeof...(Links) > 1)
        static_assert(Detail::EachDerivesFromNext<Links...>(), "each class of a chain derives from the next one");
    ClassChain chain;
    (chain.m_classes.push_back(Links::Describe()), ...);
    return chain;
}

}  // namespace Movra::Modules
