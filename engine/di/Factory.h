#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/di/Container.h"

namespace Engine::DI {

// Makes new T objects from arguments: "a factory of level loaders keyed by
// level id" is IFactory<LevelResourceLoader, std::string>, "a factory of skin
// views from a skin asset" is IFactory<SkinView, const SkinAsset&>. A custom
// factory class implements this interface and is bound under it.
template <typename T, typename... Args>
class IFactory {
public:
    virtual ~IFactory() = default;
    virtual std::shared_ptr<T> Create(Args... args) = 0;
};

// The stock factory: by default constructs T with (Container&, args...) or
// (args...) in the container that owns the factory; or runs a given method.
// The caller owns what it creates.
template <typename T, typename... Args>
class Factory : public IFactory<T, Args...> {
public:
    using Method = std::function<std::shared_ptr<T>(Container&, Args...)>;

    explicit Factory(Container& container, Method method = {})
        : m_container(container), m_method(std::move(method)) {}

    std::shared_ptr<T> Create(Args... args) override {
        if (m_method) return m_method(m_container, std::forward<Args>(args)...);
        if constexpr (!std::is_abstract_v<T> && (std::is_constructible_v<T, Container&, Args...> ||
                                                 std::is_constructible_v<T, Args...>)) {
            return m_container.template Instantiate<T>(std::forward<Args>(args)...);
        } else {
            throw DIException("The factory of '" + TypeName<T>() + "' has no method and cannot construct it");
        }
    }

private:
    Container& m_container;
    Method m_method;
};

// Binds one shared Factory<T, Args...> under its own type and IFactory<T, Args...>.
template <typename T, typename... Args>
BindingBuilder<IFactory<T, Args...>, Factory<T, Args...>> BindFactory(
    Container& container, typename Factory<T, Args...>::Method method = {}) {
    auto builder = container.Bind<IFactory<T, Args...>, Factory<T, Args...>>();
    builder.FromMethod([method = std::move(method)](Container& owner) {
        return std::make_shared<Factory<T, Args...>>(owner, method);
    });
    builder.AsSingle();
    return builder;
}

}  // namespace Engine::DI
