/*
 * Builds a skin instance from its template and hands back the SkinView on its root, or null with a
 * reason. Only the root is searched, so a SkinView on a child does not count.
 */
#include "game/character/SkinFactory.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace Game::Character::SkinModule {

SkinView* SkinFactory::Create(const Engine::TemplateAsset& asset, std::string& error) {
    Engine::InstantiateOptions options;
    options.container = &m_container;
    Engine::InstantiateResult result = Engine::TryInstantiate(asset, options);
    if (!result) {
        // Only the first build error is passed on; the fixed text keeps the reason from being
        // blank when the build lists none.
        error = result.errors.empty() ? std::string("it does not build") : result.errors.front();
        return nullptr;
    }
    Engine::GameObject* root = result.Root();
    if (SkinView* view = root->GetComponent<SkinView>()) return view;
    error = "its root has no SkinView";
    if (Engine::World* world = Engine::World::Current()) {
        // Not one frame of it runs: no touch, step or delayed action.
        root->SetActive(false);
        world->Destroy(root);
    }
    return nullptr;
}

}  // namespace Game::Character::SkinModule
