#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/ConfigAsset.h"

namespace Movra::GameCore::Gameplay {

// Base of per-level configuration assets (levels given as a configuration
// rather than a template are shown on the scene's fixed level object).
class LevelConfig : public Engine::ConfigAsset {};

// The root component of a shown level; the level view derives from it.
class LevelInfo : public Engine::Component {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.LevelInfo"; }

    const std::shared_ptr<LevelConfig>& BaseLevelConfig() const { return m_baseLevelConfig; }

    // Called by the level loader when the level is shown (config: none for templates).
    virtual void Initialize(std::shared_ptr<LevelConfig> config) { m_baseLevelConfig = std::move(config); }
    // Called when a shown template level is hidden.
    virtual void DeInitialize() { m_baseLevelConfig.reset(); }
    virtual void Tick() {}

private:
    std::shared_ptr<LevelConfig> m_baseLevelConfig;
};

}  // namespace Movra::GameCore::Gameplay
