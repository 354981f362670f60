/*
 * Turns a panel asset id into a prefab that can be instantiated on demand. LoadPanel hands back a
 * PanelLoad, and the asset handle's completion callback finishes it with the template wrapped in a
 * TemplatePanelPrefab. The prefab works out its layer order once, on construction, and builds the
 * object tree only when Instantiate is called. Failures are passed on as text beside a null
 * result.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "framework/ui/PanelAssets.h"
#include "framework/ui/UIPanel.h"

namespace Movra::UI {

namespace {

// A panel asset that is a template whose root carries a UIPanel.
class TemplatePanelPrefab final : public IPanelPrefab {
public:
    explicit TemplatePanelPrefab(std::shared_ptr<Engine::TemplateAsset> asset) : m_asset(std::move(asset)) {
        m_order = ReadOrder();
    }
    int GetPanelOrder() const override { return m_order; }

    UIPanel* Instantiate(Engine::GameObject* parent, Engine::DI::Container& container, std::string& error) override {
        Engine::InstantiateOptions options;
        options.parent = parent;
        options.container = &container;
        Engine::InstantiateResult result = Engine::TryInstantiate(*m_asset, options);
        if (!result) {
            // Messages are appended to what the caller's string already holds, so "a" followed by
            // "b" reads "a; b".
            for (const auto& e : result.errors) error += (error.empty() ? "" : "; ") + e;
            return nullptr;
        }
        Engine::GameObject* root = result.Root();
        if (auto* panel = root->GetComponent<UIPanel>()) return panel;
        error = "the template " + m_asset->DisplayName() + " has no panel on its root";
        // The tree has already been built under the parent by now, so it has to be destroyed here
        // or an object without a panel would stay there.
        if (auto* world = Engine::World::Current()) world->DestroyImmediate(root);
        return nullptr;
    }

private:
    // The order authored on the root's panel, read without building the panel.
    int ReadOrder() const {
        const auto& components = m_asset->root.value("components", nlohmann::json::array());
        for (const auto& c : components) {
            const auto* entry = Engine::ComponentRegistry::Find(c.value("type", std::string()));
            if (!entry) continue;
            // The type name does not tell whether a component derives from UIPanel, so a throwaway
            // instance is made to ask. It also supplies the class's default order when the
            // template sets none.
            auto probe = entry->create();
            auto* panel = dynamic_cast<UIPanel*>(probe.get());
            if (!panel) continue;
            const auto& fields = c.value("fields", nlohmann::json::object());
            // Only a JSON integer counts: 3 is used, while 3.0 or "3" falls through to the class
            // default.
            if (fields.contains("m_layerOrder") && fields["m_layerOrder"].is_number_integer())
                return fields["m_layerOrder"].get<int>();
            return panel->m_layerOrder;
        }
        return 1;
    }
    std::shared_ptr<Engine::TemplateAsset> m_asset;
    int m_order = 1;
};

class TemplatePanelAssets final : public IPanelAssetProvider {
public:
    explicit TemplatePanelAssets(Engine::Assets* assets) : m_assets(assets) {}

    std::shared_ptr<PanelLoad> LoadPanel(const std::string& panelGuid) override {
        auto load = std::make_shared<PanelLoad>();
        // Looked up on each load, so a provider made with null follows whichever Assets is current
        // at that moment.
        Engine::Assets* assets = m_assets ? m_assets : Engine::Assets::Current();
        if (!assets) {
            load->done = true;
            load->error = "no assets folder is open";
            return load;
        }
        auto handle = assets->LoadByGuid<Engine::TemplateAsset>(panelGuid);
        // The callback shares ownership of the load, so it can still finish it after the caller
        // has dropped its own pointer.
        handle.OnCompleted([load](const Engine::AssetHandle<Engine::TemplateAsset>& h) {
            if (auto asset = h.Result()) load->Finish(std::make_shared<TemplatePanelPrefab>(asset));
            else load->Finish(nullptr, h.Error().empty() ? "the asset is not a template" : h.Error());
        });
        return load;
    }

private:
    Engine::Assets* m_assets;
};

}  // namespace

std::shared_ptr<IPanelAssetProvider> MakeTemplatePanelAssets(Engine::Assets* assets) {
    return std::make_shared<TemplatePanelAssets>(assets);
}

}  // namespace Movra::UI
