#pragma once

#include <memory>
#include <string>

#include "engine/scene/Assets.h"

// Loaders of the kinds the scene module itself understands.
namespace Engine::Detail {
std::shared_ptr<Asset> LoadTemplateAsset(const AssetLoadRequest& request, std::string& error);
std::shared_ptr<Asset> LoadConfigAsset(const AssetLoadRequest& request, std::string& error);
std::shared_ptr<Asset> LoadSceneAsset(const AssetLoadRequest& request, std::string& error);
std::shared_ptr<Asset> LoadTextAsset(const AssetLoadRequest& request, std::string& error);
}  // namespace Engine::Detail
