#pragma once

#include "game/character/SkinView.h"

namespace Engine::DI {
class Container;
}

namespace Game::Character::SkinModule {

// Instantiates skin assets through the container it was made in, so every
// component of the hero receives the level scope's services.
class SkinFactory final : public SkinView::Factory {
public:
    explicit SkinFactory(Engine::DI::Container& container) : m_container(container) {}

    // A failed or SkinView-less instance is destroyed before this returns.
    SkinView* Create(const Engine::TemplateAsset& asset, std::string& error) override;

private:
    Engine::DI::Container& m_container;
};

}  // namespace Game::Character::SkinModule
