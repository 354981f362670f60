#pragma once

#include "engine/scene/ConfigAsset.h"

namespace Movra::Modules::Core::Loading {

// Whether the publisher's splash, logo, game icon and game name are shown.
class LoadingLogoConfig final : public Engine::ConfigAsset {
public:
    bool m_useQuendixLoadings = false;
};

}  // namespace Movra::Modules::Core::Loading
