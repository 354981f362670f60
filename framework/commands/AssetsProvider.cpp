/*
 * Starts the labelled preloads, counts them down to a single completion event, and builds the
 * failed operations that the load templates return. A load that cannot even start still gives the
 * caller an operation with an error text, so failure arrives the same way as for a real load.
 */
#include "framework/commands/AssetsProvider.h"

#include "engine/core/FrameLoop.h"

namespace Movra::Core::Commands {

bool AssetsProvider::IsPreloadKind(std::string_view kind) {
    return kind == "template" || kind == "audio" || kind == "atlas" || kind == "sprite" || kind == "text";
}

Engine::Assets* AssetsProvider::Target() const {
    Engine::Assets* assets = m_assets ? m_assets : Engine::Assets::Current();
    if (!assets) Engine::Log::Error("AssetsProvider has no assets folder to load from.");
    return assets;
}

std::shared_ptr<Engine::Detail::AssetLoadOp> AssetsProvider::FailedOp(std::string_view name,
                                                                       std::string_view reason) {
    auto op = std::make_shared<Engine::Detail::AssetLoadOp>();
    op->name = std::string(name);
    op->error = fmt::format("Cannot load asset '{}': {}", name, reason);
    // Completed on the next frame like every other load.
    auto finish = [op] {
        op->done = true;
        op->completed.Invoke();
    };
    // Posting gives the caller time to attach a listener before completed is raised. Without a
    // frame loop there is no queue, so the operation is finished on return.
    if (Engine::FrameLoop* loop = Engine::FrameLoop::Current())
        loop->Queue().Post(finish);
    else
        finish();
    return op;
}

void AssetsProvider::PreloadAssets() {
    Engine::Assets* assets = Target();
    std::vector<Engine::AssetHandle<Engine::Asset>> started;
    if (assets) {
        for (const Engine::AssetLocation* location : assets->LocationsByLabel(PRELOAD_LABEL)) {
            if (!IsPreloadKind(location->kind)) continue;
            started.push_back(assets->Load<Engine::Asset>(*location));
        }
    }
    if (started.empty()) {
        // With nothing to start, the event is raised right here, unless an earlier preload is
        // still counting down; its last load raises it then.
        if (m_pending == 0) PreloadCompleted.Invoke();
        return;
    }
    // The whole batch is counted before a handler is attached, so an early finish can't bring the
    // count to zero while others are outstanding. Three loads go 3, 2, 1, 0 and raise the event
    // once; overlapping calls share the count.
    m_pending += static_cast<int>(started.size());
    for (auto& handle : started) {
        m_preloaded.push_back(handle);
        // A failed load counts as finished too.
        // A provider gone before its loads finish (the program shutting down
        // mid-boot) is not called back.
        handle.OnCompleted([this, alive = m_life.Watch()](const Engine::AssetHandle<Engine::Asset>&) {
            if (alive.Alive()) OnPreloadFinished();
        });
    }
}

void AssetsProvider::OnPreloadFinished() {
    // A surplus call is ignored, which keeps the count from going negative.
    if (m_pending <= 0) return;
    if (--m_pending == 0) PreloadCompleted.Invoke();
}

}  // namespace Movra::Core::Commands
