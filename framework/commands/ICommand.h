#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Event.h"

namespace Movra::Core::Commands {

// One piece of asynchronous work: created, executed once, and later reports
// completion with a success flag through Completed(command, result).
class ICommand {
public:
    virtual ~ICommand() = default;

    Engine::Event<ICommand&, bool> Completed;

    virtual void Execute() = 0;

    // The class's full name as log messages give it: namespaces and class
    // joined by dots ("Movra.Core.Commands.ActionCommand"). By default taken
    // from the run-time type; a class may answer its own.
    virtual std::string FullName() const;
};

using CommandPtr = std::shared_ptr<ICommand>;

// The dotted full name ("A.B.C") of a C++ type name ("A::B::C").
std::string DottedTypeName(const std::type_info& type);

}  // namespace Movra::Core::Commands
