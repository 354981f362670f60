#pragma once

#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/ConfigAsset.h"
#include "framework/commands/ICommand.h"
#include "framework/modules/BaseModule.h"

namespace Movra::Modules {

// Decides whether a module may be shown with given arguments (a
// configuration asset named by the module's entry).
class ModuleShowValidator : public Engine::ConfigAsset {
public:
    virtual bool CanShow(const BaseModule::ArgsPtr& args) = 0;
};

// A validator for arguments of class T. Null arguments reach CanShowArgs as
// null; arguments of another class are refused with an error.
template <typename T>
class ModuleShowValidatorArgs : public ModuleShowValidator {
public:
    bool CanShow(const BaseModule::ArgsPtr& args) final {
        auto typed = std::dynamic_pointer_cast<T>(args);
        if (args && !typed) {
            const BaseModule::AbstractArgs& given = *args;
            Engine::Log::Error("Invalid cast: {} expects {} arguments, got {}",
                               Movra::Core::Commands::DottedTypeName(typeid(*this)),
                               Movra::Core::Commands::DottedTypeName(typeid(T)),
                               Movra::Core::Commands::DottedTypeName(typeid(given)));
            return false;
        }
        return CanShowArgs(typed);
    }

protected:
    virtual bool CanShowArgs(const std::shared_ptr<T>& args) = 0;
};

}  // namespace Movra::Modules
