/*
 * Looks up the session's widget records by run-time type and resets the record between sessions.
 */
#include "framework/gamecore/SessionArgs.h"

namespace Movra::GameCore::Gameplay {

UI::PanelDataPtr SessionArgs::GetWidgetArgs(std::type_index type) const {
    for (const auto& record : m_widgetArgs)
        if (record && std::type_index(typeid(*record)) == type) return record;
    return nullptr;
}

void SessionArgs::Clear() {
    RestartsCount = 0;
    IsWin = false;
    m_widgetArgs.clear();
}

}  // namespace Movra::GameCore::Gameplay
