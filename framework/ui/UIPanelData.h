#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "framework/commands/ICommand.h"

namespace Movra::UI {

// Base of the data records panels and widgets are shown with.
class UIPanelData {
public:
    virtual ~UIPanelData() = default;
};
using PanelDataPtr = std::shared_ptr<UIPanelData>;

// `data` as a T: null stays null; a record of another class is an invalid
// cast, logged with `owner` and answered as null so the panel carries on.
template <typename T>
std::shared_ptr<T> CastPanelData(const PanelDataPtr& data, const std::string& owner) {
    if (!data) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(data);
    if (!typed) {
        const UIPanelData& record = *data;
        Engine::Log::Error("Invalid cast: {} expects {} data, got {}", owner,
                           Movra::Core::Commands::DottedTypeName(typeid(T)),
                           Movra::Core::Commands::DottedTypeName(typeid(record)));
    }
    return typed;
}

}  // namespace Movra::UI
