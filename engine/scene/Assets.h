#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/scene/Asset.h"
#include "engine/scene/AssetCatalogue.h"
#include "engine/scene/Fields.h"

namespace Engine {

class Assets;

// What a loader gets: where the asset is and where to put non-fatal problems
// (the asset is still usable, e.g. a configuration field of the wrong type
// that kept its default).
struct AssetLoadRequest {
    const AssetLocation& location;
    std::filesystem::path file;  // absolute
    Assets& assets;
    std::vector<std::string>& problems;
    std::vector<std::string>& warnings;
};

// Makes an asset from its file; null with `error` set when it cannot.
using AssetLoaderFn = std::function<std::shared_ptr<Asset>(const AssetLoadRequest& request, std::string& error)>;

// Loaders by asset kind. The engine registers "template", "config", "scene"
// and "text"; other modules add theirs (audio, sprite, material, ...):
//   AssetLoaders::Register("audio", LoadAudioClip, {".wav", ".ogg"});
// Extensions let built-in resources without a catalogue entry find their kind.
class AssetLoaders {
public:
    static void Register(std::string kind, AssetLoaderFn loader, std::vector<std::string> extensions = {});
    static const AssetLoaderFn* Find(std::string_view kind);
    // The kind registered for a file extension (".wav"), or empty.
    static std::string KindForExtension(std::string_view extension);
    static std::vector<std::string> Kinds();
};

namespace Detail {
struct AssetLoadOp {
    std::string cacheKey;  // path of the asset, empty when it never resolved
    std::string name;      // for messages
    bool done = false;
    bool ok = false;
    bool holdsReference = false;
    std::shared_ptr<Asset> asset;
    std::string error;
    Event<> completed;
    bool (*accepts)(const Asset*) = nullptr;
};
}  // namespace Detail

// The asynchronous result of a load. It completes on the main thread, never
// inside the call that started it; a failure completes it too, with an error
// naming the asset.
template <typename T>
class AssetHandle {
public:
    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<Detail::AssetLoadOp> op) : m_op(std::move(op)) {}

    bool IsValid() const { return m_op != nullptr; }
    bool IsDone() const { return m_op && m_op->done; }
    bool Succeeded() const { return m_op && m_op->done && m_op->ok; }
    std::shared_ptr<T> Result() const {
        return Succeeded() ? std::dynamic_pointer_cast<T>(m_op->asset) : std::shared_ptr<T>();
    }
    const std::string& Error() const {
        static const std::string none;
        return m_op ? m_op->error : none;
    }
    // Raised once, when the load completes.
    Event<>& Completed() { return m_op->completed; }
    // Runs `fn` when the load completes (at once when it already has).
    void OnCompleted(std::function<void(const AssetHandle&)> fn) const {
        if (!m_op) return;
        if (m_op->done) {
            fn(*this);
            return;
        }
        AssetHandle self = *this;
        m_op->completed.Add([self, fn = std::move(fn)] { fn(self); }).Release();  // as long as the load
    }
    const std::shared_ptr<Detail::AssetLoadOp>& Op() const { return m_op; }

private:
    std::shared_ptr<Detail::AssetLoadOp> m_op;
};

// Loads assets of one assets folder through its catalogue, and built-in
// resources under its resources/ folder. One Assets is current at a time (the
// most recently constructed live one).
//
// Each asynchronous load holds one reference to its asset until released;
// the asset stays cached while any reference is held and is dropped when the
// last one goes. Synchronous loads (LoadNow, resources) cache without
// counting; UnloadUnusedAssets drops what nothing references any more.
class Assets {
public:
    // `root` is the assets folder (holding catalogue.json). Completions are
    // posted to `loop`'s main-thread queue; without a loop they run at once.
    explicit Assets(std::filesystem::path root, FrameLoop* loop = FrameLoop::Current());
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    static Assets* Current();
    const std::filesystem::path& Root() const { return m_root; }
    const AssetCatalogue& Catalogue() const { return m_catalogue; }

    template <typename T>
    AssetHandle<T> LoadByGuid(std::string_view id) {
        return Load<T>(AssetKey{AssetKey::By::Id, std::string(id)});
    }
    template <typename T>
    AssetHandle<T> LoadByName(std::string_view address) {
        return Load<T>(AssetKey{AssetKey::By::Address, std::string(address)});
    }
    template <typename T>
    AssetHandle<T> Load(const AssetRef<T>& ref) {
        return Load<T>(ref.key);
    }
    template <typename T>
    AssetHandle<T> Load(const AssetKey& key) {
        return AssetHandle<T>(StartLoad(key, &Accepts<T>));
    }
    template <typename T>
    AssetHandle<T> Load(const AssetLocation& location) {
        return Load<T>(AssetKey{AssetKey::By::Id, location.id});
    }
    std::vector<const AssetLocation*> LocationsByLabel(std::string_view label) const {
        return m_catalogue.FindByLabel(label);
    }

    // Gives back the handle's reference (once; later calls do nothing).
    template <typename T>
    void Release(const AssetHandle<T>& handle) {
        ReleaseOp(handle.Op().get());
    }
    // References held on the asset the key names (0 when none or unknown).
    int ReferenceCount(const AssetKey& key) const;
    bool IsCached(const AssetKey& key) const;
    // Drops cached assets that no handle references and no one else holds.
    size_t UnloadUnusedAssets();

    // Loads now (cached, not counted). Null with `error` set on failure.
    std::shared_ptr<Asset> LoadNow(const AssetKey& key, std::string& error);
    template <typename T>
    std::shared_ptr<T> LoadNow(const AssetKey& key, std::string& error) {
        auto asset = LoadNow(key, error);
        if (!asset) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) error = WrongTypeMessage(*asset);
        return typed;
    }
    // A built-in resource by path under resources/ without extension
    // ("skins/default" -> resources/skins/default.json). Null (and an error
    // in the log) when it cannot be loaded.
    std::shared_ptr<Asset> LoadResource(std::string_view path, std::string& error);
    template <typename T>
    std::shared_ptr<T> LoadResource(std::string_view path) {
        std::string error;
        auto asset = LoadResource(path, error);
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (asset && !typed) error = WrongTypeMessage(*asset);
        if (!typed) Log::Error("{}", error);
        return typed;
    }

    // Loads a location afresh, bypassing the cache, and hands back the
    // non-fatal problems too (asset validation).
    std::shared_ptr<Asset> LoadFresh(const AssetLocation& location, std::vector<std::string>& problems,
                                     std::vector<std::string>& warnings, std::string& error);
    // Where a key points (catalogue entry, or a plain path inside the folder).
    bool Resolve(const AssetKey& key, AssetLocation& out, std::string& error) const;

private:
    struct Entry {
        AssetLocation location;
        std::shared_ptr<Asset> asset;
        int references = 0;
        bool loading = false;
        std::vector<std::shared_ptr<Detail::AssetLoadOp>> waiting;
    };

    template <typename T>
    static bool Accepts(const Asset* asset) {
        return dynamic_cast<const T*>(asset) != nullptr;
    }
    static std::string WrongTypeMessage(const Asset& asset);
    std::shared_ptr<Detail::AssetLoadOp> StartLoad(const AssetKey& key, bool (*accepts)(const Asset*));
    void RunLoad(const std::string& cacheKey);
    void Complete(const std::shared_ptr<Detail::AssetLoadOp>& op, std::shared_ptr<Asset> asset, std::string error);
    void Post(std::function<void()> task);
    void ReleaseOp(Detail::AssetLoadOp* op);
    std::shared_ptr<Asset> LoadLocation(const AssetLocation& location, std::vector<std::string>& problems,
                                        std::vector<std::string>& warnings, std::string& error);
    const Entry* FindEntry(const AssetKey& key) const;

    std::filesystem::path m_root;
    FrameLoop* m_loop;
    Assets* m_previous = nullptr;
    AssetCatalogue m_catalogue;
    std::unordered_map<std::string, Entry> m_entries;  // by path
    std::set<std::string> m_loadingNow;                // paths being loaded right now (cycle guard)
    Lifetime m_life;  // queued tasks check it
    // Loads whose completion is posted to the frame loop and has not run yet.
    std::vector<std::weak_ptr<Detail::AssetLoadOp>> m_posted;
};

// Built-in resources of the current Assets: Resources::Load<TemplateAsset>("skins/default").
struct Resources {
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path) {
        Assets* assets = Assets::Current();
        if (!assets) {
            Log::Error("Cannot load resource '{}': no assets folder is open", path);
            return nullptr;
        }
        return assets->LoadResource<T>(path);
    }
};

}  // namespace Engine
