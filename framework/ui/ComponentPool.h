#pragma once

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Engine::UI {
class Image;
}

namespace Movra::UI {

// Copies of one prototype, switched on when rented and off when returned, so
// repeated effects make no new objects once enough copies are idle. The
// prototype is a template; copies go under `m_parent`.
template <typename T>
class ComponentPool {
public:
    // ---- editor data ----
    std::shared_ptr<Engine::TemplateAsset> m_proto;
    Engine::Ref<Engine::GameObject> m_parent;

    // An idle copy or a new one, switched on; null (with an error) without a usable prototype.
    T* Rent() {
        auto& idle = m_state->idle;
        while (!idle.empty()) {
            Engine::Ref<T> item = idle.back();
            idle.pop_back();
            if (T* live = item.Get()) {
                live->GetGameObject()->SetActive(true);
                return live;
            }
        }
        if (!m_proto) {
            Engine::Log::Error("The pool has no prototype to copy");
            return nullptr;
        }
        Engine::GameObject* made = Engine::Instantiate(*m_proto, m_parent.Get());
        T* item = made ? made->GetComponent<T>() : nullptr;
        if (!item) {
            Engine::Log::Error("The pool's prototype {} made no {}", m_proto->DisplayName(), "component of its kind");
            return nullptr;
        }
        ++m_state->created;
        made->SetActive(true);
        return item;
    }
    // Switches the copy off and keeps it for the next Rent.
    void Return(T* item) { Return(m_state, item); }

    // Returns to the pool that `state` came from, if it still exists.
    struct State {
        std::vector<Engine::Ref<T>> idle;
        size_t created = 0;
    };
    std::weak_ptr<State> Handle() const { return m_state; }
    static void Return(const std::weak_ptr<State>& handle, T* item) {
        auto state = handle.lock();
        if (!state || !item) return;
        for (const auto& idle : state->idle)
            if (idle.Get() == item) return;  // already back
        item->GetGameObject()->SetActive(false);
        state->idle.emplace_back(item);
    }

    size_t IdleCount() const { return m_state->idle.size(); }
    size_t CreatedCount() const { return m_state->created; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

using TransformPool = ComponentPool<Engine::Transform>;
using ImagePool = ComponentPool<Engine::UI::Image>;

}  // namespace Movra::UI
