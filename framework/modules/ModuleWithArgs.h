#pragma once

#include <memory>

#include "engine/core/Log.h"
#include "framework/commands/ICommand.h"
#include "framework/modules/Module.h"

namespace Movra::Modules {

// A module shown with arguments of class T: Args holds them while shown.
template <typename T>
class ModuleWithArgs : public Module {
public:
    std::shared_ptr<T> Args;

protected:
    // The arguments a show without any uses.
    virtual std::shared_ptr<T> CreateDefaultModuleArgs() { return nullptr; }
    ArgsPtr CreateDefaultArgs() override { return CreateDefaultModuleArgs(); }

    void OnShow() override {
        Module::OnShow();
        Args = std::dynamic_pointer_cast<T>(BaseArgs);
        if (BaseArgs && !Args) {
            const AbstractArgs& given = *BaseArgs;
            Engine::Log::Error("Invalid cast: {} expects {} arguments, got {}", FullClassName(),
                               Movra::Core::Commands::DottedTypeName(typeid(T)),
                               Movra::Core::Commands::DottedTypeName(typeid(given)));
        }
    }
    void OnHide() override {
        Args.reset();
        Module::OnHide();
    }
};

}  // namespace Movra::Modules
