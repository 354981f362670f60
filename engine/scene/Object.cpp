/*
 * Numbers objects from 1 upwards and marks the shared life record dead on destruction.
 */
#include "engine/scene/Object.h"

namespace Engine {

namespace {
int64_t g_nextId = 0;
}

Object::Object(std::string name) : m_name(std::move(name)), m_id(++g_nextId), m_life(std::make_shared<ObjectLife>()) {
    m_life->object = this;
}

Object::~Object() {
    m_life->alive = false;
    m_life->object = nullptr;
}

}  // namespace Engine
