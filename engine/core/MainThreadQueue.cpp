#include "engine/core/MainThreadQueue.h"

namespace Engine {

void MainThreadQueue::Post(Task task) {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
    // A task that drains again would swap the list being run: its work waits for the next frame instead.
    if (m_draining) return 0;
    m_draining = true;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty()) {
            m_draining = false;
            return 0;
        }
        m_running.swap(m_pending);
    }
    size_t count = m_running.size();
    for (auto& task : m_running) task();
    m_running.clear();
    m_draining = false;
    return count;
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

}  // namespace Engine
