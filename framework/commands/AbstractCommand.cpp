#include "framework/commands/AbstractCommand.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace Movra::Core::Commands {

std::string DottedTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    std::string dotted;
    dotted.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

std::string ICommand::FullName() const { return DottedTypeName(typeid(*this)); }

void AbstractCommand::OnCompleted(bool result) {
    // A listener may release the last owner of this command (a sequence moving
    // on); stay alive until the dispatch is over.
    std::shared_ptr<AbstractCommand> keepAlive = weak_from_this().lock();
    m_isCompleted = true;
    if (!Completed.Empty()) Completed.Invoke(*this, result);
}

}  // namespace Movra::Core::Commands
