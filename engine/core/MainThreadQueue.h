#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// Continuations of asynchronous work. Any thread may Post; the frame loop
// drains the queue on the main thread once per frame, so callbacks of file
// loads, web requests and timers always run there. Work posted while draining
// runs in the next frame.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    void Post(Task task);
    // Runs every task posted before this call; answers how many ran.
    size_t Drain();
    size_t Pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Task> m_pending;
    std::vector<Task> m_running;  // kept between drains so a steady state reuses its capacity
    bool m_draining = false;      // main thread only
};

}  // namespace Engine
