#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace Engine {
class TemplateAsset;
class Transform;
}  // namespace Engine

namespace Game::Character::SkinModule {

// Marks the root of a skin asset: a whole hero, or a visuals-only preview.
class SkinView final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.Character.SkinModule.SkinView"; }

    // Makes a skin instance from its asset, every component injected; null
    // (with the reason in `error`) when it does not build or has no SkinView.
    class Factory {
    public:
        virtual ~Factory() = default;
        virtual SkinView* Create(const Engine::TemplateAsset& asset, std::string& error) = 0;
    };

    // The root takes the world position and rotation of `point`.
    void SetPoint(const Engine::Transform& point);
    // The root goes under `parent` at its origin, unturned (the shop preview).
    void SetParent(Engine::Transform* parent);
};

}  // namespace Game::Character::SkinModule
