#pragma once

#include <memory>
#include <utility>

namespace Engine {

// How long its owner lives, for callbacks that may outlive it (work queued for
// a later frame, completions handed to someone else). Keep one as a member:
// Guard(fn) answers a callable that runs `fn` while the owner lives and does
// nothing afterwards; Watch() answers a token for callers that decide
// themselves what to do once the owner has gone. Event handlers need none of
// this: their Connection (or an engine-object receiver) looks after them.
class Lifetime {
public:
    class Watcher {
    public:
        Watcher() = default;  // watches nothing: never alive
        bool Alive() const { return !m_token.expired(); }

    private:
        friend class Lifetime;
        explicit Watcher(std::weak_ptr<const char> token) : m_token(std::move(token)) {}
        std::weak_ptr<const char> m_token;
    };

    Lifetime() = default;
    // A copied or assigned owner is a new owner with its own life.
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    // Ends the life before the owner's destructor tears the rest down.
    void End() { m_token.reset(); }
    bool Ended() const { return !m_token; }

    Watcher Watch() const { return Watcher(m_token); }

    template <typename F>
    auto Guard(F fn) const {
        return [watcher = Watch(), fn = std::move(fn)](auto&&... args) mutable {
            if (watcher.Alive()) fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const char> m_token = std::make_shared<const char>(0);
};

}  // namespace Engine
