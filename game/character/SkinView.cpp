/*
 * Places a skin's root, either at a world pose or under a parent.
 */
#include "game/character/SkinView.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace Game::Character::SkinModule {

RAGFLIP_COMPONENT(SkinView, "Game.Character.SkinModule.SkinView");

void SkinView::SetPoint(const Engine::Transform& point) {
    GetTransform()->SetPositionAndRotation(point.Position(), point.Rotation());
}

void SkinView::SetParent(Engine::Transform* parent) {
    Engine::Transform* root = GetTransform();
    root->SetParent(parent, false);
    // The local pose is set after the parent, because it is relative to that parent; scale is not
    // set here.
    root->SetLocalPosition(Engine::Vector3(0.0f));
    root->SetLocalRotation(Engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace Game::Character::SkinModule
