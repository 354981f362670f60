#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Engine {
class GameObject;
class Assets;
namespace DI {
class Container;
}
}  // namespace Engine

namespace Movra::UI {

class UIPanel;

// A loaded panel asset: it knows its panel's layer order and builds
// instances of itself.
class IPanelPrefab {
public:
    virtual ~IPanelPrefab() = default;
    virtual int GetPanelOrder() const = 0;
    // A new instance under `parent`, every component injected from `container`;
    // null with `error` set when it cannot be built.
    virtual UIPanel* Instantiate(Engine::GameObject* parent, Engine::DI::Container& container, std::string& error) = 0;
};

// The result of one asynchronous panel-asset load; completes on the main thread.
struct PanelLoad {
    bool done = false;
    bool ok = false;
    std::shared_ptr<IPanelPrefab> prefab;
    std::string error;
    Engine::Event<> completed;

    void Finish(std::shared_ptr<IPanelPrefab> result, std::string failure = {}) {
        done = true;
        ok = result != nullptr;
        prefab = std::move(result);
        error = std::move(failure);
        completed.Invoke();
    }
};

// Where the panel manager loads panel assets from, by asset id.
class IPanelAssetProvider {
public:
    virtual ~IPanelAssetProvider() = default;
    virtual std::shared_ptr<PanelLoad> LoadPanel(const std::string& panelGuid) = 0;
};

// Panel assets that are templates of the asset catalogue.
std::shared_ptr<IPanelAssetProvider> MakeTemplatePanelAssets(Engine::Assets* assets);

}  // namespace Movra::UI
