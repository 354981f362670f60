#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/modules/BaseModule.h"
#include "framework/ui/UIPanelData.h"

namespace Movra::GameCore::Gameplay {

// The record of one play session, reused for every level: the result, the
// automatic restarts left and the result screen's widget data (at most one
// record per concrete type, in the order they were added).
class SessionArgs : public Movra::Modules::BaseModule::AbstractArgs {
public:
    bool IsWin = false;
    int RestartsCount = 0;

    const std::vector<UI::PanelDataPtr>& WidgetArgs() const { return m_widgetArgs; }

    // The record of exactly that type, or null.
    UI::PanelDataPtr GetWidgetArgs(std::type_index type) const;
    template <typename T>
    std::shared_ptr<T> GetWidgetArgs() const {
        return std::static_pointer_cast<T>(GetWidgetArgs(typeid(T)));
    }
    // The stored T, or a new default T appended and answered.
    template <typename T>
    std::shared_ptr<T> GetOrCreateWidgetArgs() {
        if (auto existing = GetWidgetArgs<T>()) return existing;
        auto made = std::make_shared<T>();
        m_widgetArgs.push_back(made);
        return made;
    }
    // RestartsCount 0, IsWin false, no widget data.
    void Clear();

private:
    std::vector<UI::PanelDataPtr> m_widgetArgs;
};

}  // namespace Movra::GameCore::Gameplay
