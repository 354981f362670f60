#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class Object;

// Shared between an object and every handle to it; `alive` drops to false the
// moment the object is really destroyed (end of frame, or DestroyImmediate).
struct ObjectLife {
    Object* object = nullptr;
    bool alive = true;
};

// Base of scene objects and components: a name, an id, and a life that
// handles can observe.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int64_t InstanceId() const { return m_id; }
    // True between Destroy() and the actual destruction at the end of the frame.
    bool IsDestroyRequested() const { return m_destroyRequested; }

    const std::shared_ptr<ObjectLife>& Life() const { return m_life; }

protected:
    explicit Object(std::string name);

private:
    friend class World;
    std::string m_name;
    int64_t m_id;
    std::shared_ptr<ObjectLife> m_life;
    bool m_destroyRequested = false;
};

// A non-owning handle that reads as null once its object has been destroyed.
// Copying a handle does not allocate.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_ptr(object) {
        if (object) m_life = static_cast<const Object*>(object)->Life();
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return m_life && m_life->alive ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    std::shared_ptr<ObjectLife> m_life;
    T* m_ptr = nullptr;
};

}  // namespace Engine
