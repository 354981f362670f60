/*
 * Turns an id, address or path into a loaded asset, with one cache entry per asset path, so
 * different keys for the same asset share it. Synchronous and asynchronous loads both go through
 * Resolve and then LoadLocation, which runs the loader registered for the kind. An asynchronous
 * load first takes a reference and joins the entry's waiting list; RunLoad then loads once and
 * Complete finishes each waiter. Loaders may call back into the same Assets, so entries are looked
 * up again after a load instead of reusing an iterator.
 */
#include "engine/scene/Assets.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/scene/BuiltInLoaders.h"
#include "engine/scene/JsonFile.h"

namespace Engine {

// ---- loader registry --------------------------------------------------------

namespace {

// Both lists keep registration order, and LoadResource tries extensions in that order. The
// built-in kinds are entered on construction, so a later Register of the same kind replaces them.
struct LoaderRegistry {
    std::vector<std::pair<std::string, AssetLoaderFn>> loaders;
    std::vector<std::pair<std::string, std::string>> extensions;  // ".json" handled apart
    LoaderRegistry() {
        loaders.emplace_back("template", &Detail::LoadTemplateAsset);
        loaders.emplace_back("config", &Detail::LoadConfigAsset);
        loaders.emplace_back("scene", &Detail::LoadSceneAsset);
        loaders.emplace_back("text", &Detail::LoadTextAsset);
        extensions.emplace_back(".txt", "text");
    }
};

// Built on first use, so static initializers in other source files can register loaders whatever
// order they run in.
LoaderRegistry& Registry() {
    static LoaderRegistry registry;
    return registry;
}

Assets* g_currentAssets = nullptr;

}  // namespace

// Registering a kind or extension again replaces the earlier entry. The extensions are handled
// first because they copy the kind, which the last step moves away.
void AssetLoaders::Register(std::string kind, AssetLoaderFn loader, std::vector<std::string> extensions) {
    auto& r = Registry();
    for (const auto& ext : extensions) {
        auto it = std::find_if(r.extensions.begin(), r.extensions.end(), [&](const auto& e) { return e.first == ext; });
        if (it != r.extensions.end()) it->second = kind;
        else r.extensions.emplace_back(ext, kind);
    }
    auto it = std::find_if(r.loaders.begin(), r.loaders.end(), [&](const auto& l) { return l.first == kind; });
    if (it != r.loaders.end()) it->second = std::move(loader);
    else r.loaders.emplace_back(std::move(kind), std::move(loader));
}

// The pointer leads into the registry's vector, so a later Register that adds a kind can
// invalidate it; use it at once.
const AssetLoaderFn* AssetLoaders::Find(std::string_view kind) {
    for (const auto& [name, loader] : Registry().loaders)
        if (name == kind) return &loader;
    return nullptr;
}

// The match is exact, dot and case included: ".txt" gives "text", while "txt" and ".TXT" give
// nothing.
std::string AssetLoaders::KindForExtension(std::string_view extension) {
    for (const auto& [ext, kind] : Registry().extensions)
        if (ext == extension) return kind;
    return {};
}

std::vector<std::string> AssetLoaders::Kinds() {
    std::vector<std::string> out;
    for (const auto& [name, loader] : Registry().loaders) out.push_back(name);
    return out;
}

// ---- Assets -------------------------------------------------------------------

Assets::Assets(std::filesystem::path root, FrameLoop* loop)
    : m_root(std::move(root)), m_loop(loop), m_previous(g_currentAssets) {
    g_currentAssets = this;
    std::error_code ec;
    auto file = m_root / "catalogue.json";
    // A missing catalogue is no error: ids and addresses then fail to resolve, but plain paths
    // still work.
    if (std::filesystem::exists(file, ec)) (void)m_catalogue.LoadFile(file);  // its problems are logged below
    for (const auto& problem : m_catalogue.Problems()) Log::Error("{}", problem);
}

Assets::~Assets() {
    // Comes first, so that tasks still in the loop's queue find the lifetime ended before the
    // members go away.
    m_life.End();
    // Nothing hangs: loads still waiting complete with an error.
    for (auto& [key, entry] : m_entries) {
        auto waiting = std::move(entry.waiting);
        for (auto& op : waiting) {
            op->done = true;
            op->ok = false;
            // Cleared before the handlers run, so releasing the handle from one of them finds
            // nothing to give back.
            op->holdsReference = false;
            op->error = fmt::format("Cannot load asset '{}': the asset system was shut down", op->name);
            op->completed.Invoke();
            op->completed.Clear();
        }
    }
    // So do loads whose completion was posted to a loop that will not run it
    // (their handlers hold their handles: left alone, both would leak).
    auto posted = std::move(m_posted);
    for (auto& weak : posted) {
        auto op = weak.lock();
        if (!op || op->done) continue;
        op->done = true;
        op->ok = false;
        op->holdsReference = false;
        op->asset.reset();
        op->error = fmt::format("Cannot load asset '{}': the asset system was shut down", op->name);
        op->completed.Invoke();
        op->completed.Clear();
    }
    // When a newer Assets is current, destroying this one leaves it in place.
    if (g_currentAssets == this) g_currentAssets = m_previous;
}

Assets* Assets::Current() { return g_currentAssets; }

std::string Assets::WrongTypeMessage(const Asset& asset) {
    return fmt::format("Asset '{}' ({}) is a {} asset, not of the requested type", asset.DisplayName(), asset.Path(),
                       asset.Kind());
}

namespace {

// For JSON the top-level keys decide, and "config" is tested before "roots", so a document with
// both counts as a config. Other extensions go by the registry and may yield an empty kind.
std::string InferKind(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (ext != ".json") return AssetLoaders::KindForExtension(ext);
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(file, doc, error) || !doc.is_object()) return "template";  // the loader reports it
    if (doc.contains("config")) return "config";
    if (doc.contains("roots")) return "scene";
    return "template";
}

}  // namespace

// Rely on `out` only when the answer is true; a path of unknown kind fails after `out` has been
// partly filled.
bool Assets::Resolve(const AssetKey& key, AssetLocation& out, std::string& error) const {
    switch (key.by) {
        case AssetKey::By::None:
            error = "no asset is referenced";
            return false;
        case AssetKey::By::Id: {
            if (!IsValidAssetId(key.value)) {
                error = fmt::format("'{}' is not a valid asset id (32 lowercase hexadecimal characters)", key.value);
                return false;
            }
            const AssetLocation* found = m_catalogue.FindById(key.value);
            if (!found) {
                error = fmt::format("no asset with id '{}' in the catalogue", key.value);
                return false;
            }
            out = *found;
            return true;
        }
        case AssetKey::By::Address: {
            const AssetLocation* found = m_catalogue.FindByAddress(key.value);
            if (!found) {
                error = fmt::format("no asset with address '{}' in the catalogue", key.value);
                return false;
            }
            out = *found;
            return true;
        }
        case AssetKey::By::Path: {
            std::string reason;
            if (!IsSafeAssetPath(key.value, reason)) {
                error = reason;
                return false;
            }
            // The catalogue is asked first so that a listed file keeps its id, address and
            // declared kind. Otherwise a location is made up with an empty id and the path as its
            // address.
            if (const AssetLocation* found = m_catalogue.FindByPath(key.value)) {
                out = *found;
                return true;
            }
            out = AssetLocation{};
            out.address = key.value;
            out.path = key.value;
            out.kind = InferKind(m_root / key.value);
            if (out.kind.empty()) {
                error = fmt::format("no asset kind is known for '{}'", key.value);
                return false;
            }
            return true;
        }
    }
    return false;
}

// Does the actual load without touching the cache; storing the result is up to the caller.
std::shared_ptr<Asset> Assets::LoadLocation(const AssetLocation& location, std::vector<std::string>& problems,
                                            std::vector<std::string>& warnings, std::string& error) {
    auto fail = [&](std::string_view reason) {
        error = fmt::format("Cannot load asset '{}' ({}): {}", location.address, location.path, reason);
        return nullptr;
    };
    std::string reason;
    if (!IsSafeAssetPath(location.path, reason)) return fail(reason);
    std::error_code ec;
    std::filesystem::path file = m_root / location.path;
    // A symbolic link must not lead out of the folder either.
    auto canonicalRoot = std::filesystem::weakly_canonical(m_root, ec);
    auto canonicalFile = std::filesystem::weakly_canonical(file, ec);
    auto rel = canonicalFile.lexically_relative(canonicalRoot);
    // With root /g/assets, a link resolving to /g/other/x.json gives ../other/x.json, whose first
    // part is "..", so it is refused. An empty result means no relative path could be formed.
    if (ec || rel.empty() || *rel.begin() == "..") return fail("the file lies outside the assets folder");
    const AssetLoaderFn* loader = AssetLoaders::Find(location.kind);
    if (!loader) return fail(fmt::format("no loader for asset kind '{}'", location.kind));
    // If A's loader loads B and B's loader asks for A again, A's path is still in the set, so the
    // inner load fails instead of recursing forever.
    if (m_loadingNow.count(location.path)) return fail("it refers back to itself");
    m_loadingNow.insert(location.path);
    std::string loaderError;
    std::shared_ptr<Asset> asset;
    AssetLoadRequest request{location, file, *this, problems, warnings};
    // A standard exception becomes an ordinary load error, so control still reaches the erase
    // below; a path left in the set would make later loads of it look circular.
    try {
        asset = (*loader)(request, loaderError);
    } catch (const std::exception& e) {
        loaderError = e.what();
        asset = nullptr;
    }
    m_loadingNow.erase(location.path);
    if (!asset) return fail(loaderError.empty() ? "the loader failed" : loaderError);
    asset->SetIdentity(location.id, location.address, location.kind, location.path);
    return asset;
}

// Only the named asset bypasses the cache; assets its loader requests through LoadNow can still
// come from there.
std::shared_ptr<Asset> Assets::LoadFresh(const AssetLocation& location, std::vector<std::string>& problems,
                                         std::vector<std::string>& warnings, std::string& error) {
    return LoadLocation(location, problems, warnings, error);
}

std::shared_ptr<Asset> Assets::LoadNow(const AssetKey& key, std::string& error) {
    AssetLocation location;
    if (!Resolve(key, location, error)) return nullptr;
    auto it = m_entries.find(location.path);
    // An entry can exist without an asset while an asynchronous load is pending, so finding the
    // entry is not enough.
    if (it != m_entries.end() && it->second.asset) return it->second.asset;
    std::vector<std::string> problems, warnings;
    auto asset = LoadLocation(location, problems, warnings, error);
    for (const auto& p : problems) Log::Error("{}", p);
    for (const auto& w : warnings) Log::Warning("{}", w);
    if (!asset) return nullptr;
    // Looked up anew because nested loads may have changed the map. References and waiters already
    // on the entry stay as they are.
    Entry& entry = m_entries[location.path];
    entry.location = location;
    entry.asset = asset;
    return asset;
}

// The first existing candidate decides; if it fails to load, the later ones are not tried.
// "skins/default" tries resources/skins/default.json, then default.txt and the other registered
// extensions, while "notes.txt" tries that very name first.
std::shared_ptr<Asset> Assets::LoadResource(std::string_view path, std::string& error) {
    std::string reason;
    if (!IsSafeAssetPath(path, reason)) {
        error = fmt::format("Cannot load resource '{}': {}", path, reason);
        return nullptr;
    }
    std::vector<std::string> candidates;
    std::string base = "resources/" + std::string(path);
    if (std::filesystem::path(base).has_extension()) candidates.push_back(base);
    candidates.push_back(base + ".json");
    for (const auto& [ext, kind] : Registry().extensions) candidates.push_back(base + ext);
    std::error_code ec;
    for (const auto& candidate : candidates) {
        if (!std::filesystem::is_regular_file(m_root / candidate, ec)) continue;
        std::string loadError;
        auto asset = LoadNow(AssetKey{AssetKey::By::Path, candidate}, loadError);
        if (!asset) error = loadError;
        return asset;
    }
    error = fmt::format("Cannot load resource '{}': no such resource under {}", path, (m_root / "resources").string());
    return nullptr;
}

// ---- asynchronous loads -------------------------------------------------------

void Assets::Post(std::function<void()> task) {
    // Without a loop the task runs inside this call, so callers must have their state complete
    // before posting.
    if (!m_loop) {
        task();
        return;
    }
    m_loop->Queue().Post(m_life.Guard(std::move(task)));
}

std::shared_ptr<Detail::AssetLoadOp> Assets::StartLoad(const AssetKey& key, bool (*accepts)(const Asset*)) {
    auto op = std::make_shared<Detail::AssetLoadOp>();
    op->accepts = accepts;
    op->name = key.value;
    AssetLocation location;
    std::string error;
    if (!Resolve(key, location, error)) {
        std::string message = fmt::format("Cannot load asset '{}': {}", key.value, error);
        // Recorded before posting, since Complete removes it and may run immediately.
        m_posted.push_back(op);
        Post([this, op, message] { Complete(op, nullptr, message); });
        return op;
    }
    op->name = location.address;
    op->cacheKey = location.path;
    // The reference counts from the request, not from completion, so a release while loading is
    // already balanced.
    op->holdsReference = true;
    Entry& entry = m_entries[location.path];
    entry.location = location;
    ++entry.references;
    if (entry.asset) {
        m_posted.push_back(op);
        // The task holds the asset itself, so it is still delivered if the cache drops it before
        // the task runs.
        Post([this, op, asset = entry.asset] { Complete(op, asset, {}); });
        return op;
    }
    entry.waiting.push_back(op);
    // Only the first request posts a load. Three requests made before the queue runs give three
    // references, three waiters and one RunLoad.
    if (!entry.loading) {
        entry.loading = true;
        Post([this, path = location.path] { RunLoad(path); });
    }
    return op;
}

void Assets::RunLoad(const std::string& cacheKey) {
    auto it = m_entries.find(cacheKey);
    if (it == m_entries.end()) return;
    AssetLocation location = it->second.location;
    std::vector<std::string> problems, warnings;
    std::string error;
    auto asset = LoadLocation(location, problems, warnings, error);
    for (const auto& p : problems) Log::Error("{}", p);
    for (const auto& w : warnings) Log::Warning("{}", w);
    it = m_entries.find(cacheKey);  // loaders may have loaded other assets
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    entry.loading = false;
    // The waiters are moved to a local list because Complete can run handlers that start new loads
    // or erase this entry.
    auto waiting = std::move(entry.waiting);
    entry.waiting.clear();
    // If every handle was released meanwhile, the asset is not cached, though the waiters still
    // receive it.
    if (asset && entry.references > 0) entry.asset = asset;
    for (auto& op : waiting) Complete(op, asset, error);
    // ReleaseOp leaves an entry in place while it is loading, so one that ended up without
    // references or asset is removed here.
    it = m_entries.find(cacheKey);
    if (it != m_entries.end() && !it->second.asset && !it->second.loading && it->second.references <= 0)
        m_entries.erase(it);
}

void Assets::Complete(const std::shared_ptr<Detail::AssetLoadOp>& op, std::shared_ptr<Asset> asset,
                      std::string error) {
    std::erase_if(m_posted, [&](const std::weak_ptr<Detail::AssetLoadOp>& w) {
        auto locked = w.lock();
        return !locked || locked == op;
    });
    // A second completion is ignored, so handlers run once.
    if (op->done) return;
    op->done = true;
    op->asset = std::move(asset);
    op->ok = op->asset != nullptr;
    op->error = std::move(error);
    // A wrong type fails just this request; the asset can stay cached for others that asked for
    // the right one.
    if (op->ok && op->accepts && !op->accepts(op->asset.get())) {
        op->ok = false;
        op->error = "Cannot load asset '" + op->name + "': " + WrongTypeMessage(*op->asset);
        op->asset.reset();
    }
    if (!op->ok) {
        Log::Error("{}", op->error);
        ReleaseOp(op.get());  // a failed load holds nothing
    }
    op->completed.Invoke();
    op->completed.Clear();  // handlers may hold the handle: break the cycle
}

// Clearing the flag makes repeated releases harmless to the count. At zero the cache lets go even
// of an asset LoadNow stored, which lives on only through other owners.
void Assets::ReleaseOp(Detail::AssetLoadOp* op) {
    if (!op || !op->holdsReference) return;
    op->holdsReference = false;
    auto it = m_entries.find(op->cacheKey);
    if (it == m_entries.end()) return;
    Entry& entry = it->second;
    if (--entry.references > 0) return;
    entry.references = 0;
    entry.asset.reset();
    // A loading entry must remain, because RunLoad finds its location and waiters there.
    if (!entry.loading) m_entries.erase(it);
}

const Assets::Entry* Assets::FindEntry(const AssetKey& key) const {
    AssetLocation location;
    std::string error;
    if (!Resolve(key, location, error)) return nullptr;
    auto it = m_entries.find(location.path);
    return it == m_entries.end() ? nullptr : &it->second;
}

int Assets::ReferenceCount(const AssetKey& key) const {
    const Entry* entry = FindEntry(key);
    return entry ? entry->references : 0;
}

bool Assets::IsCached(const AssetKey& key) const {
    const Entry* entry = FindEntry(key);
    return entry && entry->asset;
}

size_t Assets::UnloadUnusedAssets() {
    size_t dropped = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& e = it->second;
        // A use count of 1 means the cache is the sole owner. An asset held by another cached
        // asset can survive this pass if it is visited before its holder goes.
        if (e.references <= 0 && !e.loading && (!e.asset || e.asset.use_count() == 1)) {
            // Entries without an asset are erased too, but not counted.
            if (e.asset) ++dropped;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace Engine
