#pragma once

#include <memory>

#include "engine/scene/ConfigAsset.h"

namespace Movra::UI {

// UI settings of the framework (a configuration asset bound as an instance).
class CoreUIConfig : public Engine::ConfigAsset {
public:
    float NotificationLifeTimeSeconds = 2.0f;

    // The instance the application-wide container holds (set by the UI
    // installer); records created outside any container read it. Null: none yet.
    static std::shared_ptr<CoreUIConfig> Application();
    static void SetApplication(std::shared_ptr<CoreUIConfig> config);
};

}  // namespace Movra::UI
