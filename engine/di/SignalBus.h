#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/TypeName.h"

namespace Engine::DI {

// Whether firing a declared signal with nobody listening is allowed.
enum class SignalSubscribers { Required, Optional };

// Typed signals between services. A signal type must be declared before it is
// subscribed to or fired; handlers are keyed by the exact signal type. A
// sub-container's bus sees (and subscribes to) the declarations of its
// parents. Handlers added during a fire run from the next one; one removed
// during a fire is not called again. Handlers receive the
// signal by reference and may write into it (fillers of a session record).
// Misuse (undeclared signal, no subscriber where one is required) is logged as
// an error and reported by a false result; nothing throws.
class SignalBus {
public:
    explicit SignalBus(SignalBus* parent = nullptr) : m_parent(parent) {}
    ~SignalBus();
    SignalBus(const SignalBus&) = delete;
    SignalBus& operator=(const SignalBus&) = delete;

    template <typename T>
    void DeclareSignal(SignalSubscribers subscribers = SignalSubscribers::Required) {
        auto& slot = m_declarations[std::type_index(typeid(T))];
        if (slot) {
            slot->subscribers = subscribers;
            return;
        }
        slot = std::make_unique<Declaration<T>>(subscribers);
    }

    template <typename T>
    bool IsDeclared() const {
        return Find<T>() != nullptr;
    }

    // The handler stays while the answered connection is kept; an empty one
    // (and an error logged) when T is not declared.
    template <typename T>
    [[nodiscard]] Connection Subscribe(std::function<void(T&)> handler) {
        auto* declaration = FindForUse<T>("Subscribed to");
        if (!declaration) return {};
        Connection connection = declaration->event.Add(std::move(handler));
        Track(declaration, connection.Id(), nullptr);
        return connection;
    }

    // (object, member) handlers have identity: unsubscribe with the same pair.
    template <typename T, typename Object>
    bool Subscribe(Object* object, void (Object::*member)(T&)) {
        auto* declaration = FindForUse<T>("Subscribed to");
        if (!declaration) return false;
        declaration->event.Add(object, member);
        Track(declaration, 0, static_cast<const void*>(object));
        return true;
    }

    template <typename T>
    void Unsubscribe(Connection& connection) {
        if (auto* declaration = Find<T>()) Untrack(declaration, connection.Id(), nullptr);
        connection.Disconnect();
    }

    template <typename T, typename Object>
    void Unsubscribe(Object* object, void (Object::*member)(T&)) {
        if (auto* declaration = Find<T>()) {
            declaration->event.Remove(object, member);
            Untrack(declaration, 0, static_cast<const void*>(object));
        }
    }

    template <typename T>
    size_t SubscriberCount() const {
        auto* declaration = Find<T>();
        return declaration ? declaration->event.Count() : 0;
    }

    // Runs every handler of T with `signal`. False (with an error logged) when
    // T is not declared, or nobody listens and the declaration requires a
    // subscriber.
    template <typename T>
    bool Fire(T& signal) {
        auto* declaration = FindForUse<T>("Fired");
        if (!declaration) return false;
        if (declaration->event.Empty()) {
            if (declaration->subscribers == SignalSubscribers::Optional) return true;
            ReportNoSubscriber(TypeName<T>());
            return false;
        }
        declaration->event.Invoke(signal);
        return true;
    }

    template <typename T>
        requires(!std::is_lvalue_reference_v<T>)
    bool Fire(T&& signal) {
        T local(std::move(signal));
        return Fire<T>(local);
    }

    template <typename T>
    bool Fire() {
        T local{};
        return Fire<T>(local);
    }

private:
    struct DeclarationBase {
        explicit DeclarationBase(SignalSubscribers s) : subscribers(s) {}
        virtual ~DeclarationBase() = default;
        virtual void RemoveHandle(uint64_t id) = 0;
        virtual void RemoveObject(const void* object) = 0;
        SignalSubscribers subscribers;
    };
    template <typename T>
    struct Declaration : DeclarationBase {
        using DeclarationBase::DeclarationBase;
        void RemoveHandle(uint64_t id) override { event.RemoveId(id); }
        void RemoveObject(const void* object) override { event.RemoveAllOf(object); }
        Event<T&> event;
    };
    // A subscription made through this bus on a parent's declaration; removed
    // when this bus goes away so a parent never calls into a dead scope.
    struct Foreign {
        DeclarationBase* declaration;
        uint64_t handleId;
        const void* object;
    };

    template <typename T>
    Declaration<T>* Find() const {
        for (const SignalBus* bus = this; bus; bus = bus->m_parent) {
            auto it = bus->m_declarations.find(std::type_index(typeid(T)));
            if (it != bus->m_declarations.end()) return static_cast<Declaration<T>*>(it->second.get());
        }
        return nullptr;
    }

    template <typename T>
    Declaration<T>* FindForUse(const char* action) {
        auto* declaration = Find<T>();
        if (!declaration) ReportUndeclared(action, TypeName<T>());
        return declaration;
    }

    bool OwnsDeclaration(const DeclarationBase* declaration) const;
    void Track(DeclarationBase* declaration, uint64_t handleId, const void* object);
    void Untrack(DeclarationBase* declaration, uint64_t handleId, const void* object);
    static void ReportUndeclared(const char* action, const std::string& typeName);
    static void ReportNoSubscriber(const std::string& typeName);

    SignalBus* m_parent;
    std::unordered_map<std::type_index, std::unique_ptr<DeclarationBase>> m_declarations;
    std::vector<Foreign> m_foreign;
};

}  // namespace Engine::DI
