#pragma once

#include <string>

#include "engine/scene/Fields.h"

namespace Movra::GameCore::Main {

enum class ResultScreenType { Undefined = 0, Result = 1, Module = 2, UiPanel = 3 };

// One result screen of the sequence after a level.
struct ResultScreenItem {
    ResultScreenType m_resultType = ResultScreenType::Undefined;
    std::string m_moduleName;                      // when Module
    Engine::AssetRef<Engine::Asset> m_panelReference;  // when UiPanel
    bool m_onDefeat = true;
    bool m_onWin = true;

    // "[ResultScreenItem m_resultType=Module m_moduleName=Shop]"
    std::string ToString() const;
};

const char* ToString(ResultScreenType type);

}  // namespace Movra::GameCore::Main
