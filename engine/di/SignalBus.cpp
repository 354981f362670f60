/*
 * Records subscriptions this bus placed on declarations it does not own, so that its destructor
 * can withdraw them; Track skips the bus's own declarations.
 */
#include "engine/di/SignalBus.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine::DI {

SignalBus::~SignalBus() {
    for (const Foreign& entry : m_foreign) {
        // A non-null object selects removal by object; otherwise the handle id identifies the
        // subscription. The declaration is dereferenced here, so it must still be alive.
        if (entry.object)
            entry.declaration->RemoveObject(entry.object);
        else
            entry.declaration->RemoveHandle(entry.handleId);
    }
}

bool SignalBus::OwnsDeclaration(const DeclarationBase* declaration) const {
    for (const auto& [type, owned] : m_declarations)
        if (owned.get() == declaration) return true;
    return false;
}

void SignalBus::Track(DeclarationBase* declaration, uint64_t handleId, const void* object) {
    if (OwnsDeclaration(declaration)) return;
    m_foreign.push_back(Foreign{declaration, handleId, object});
}

void SignalBus::Untrack(DeclarationBase* declaration, uint64_t handleId, const void* object) {
    auto it = std::find_if(m_foreign.begin(), m_foreign.end(), [&](const Foreign& entry) {
        return entry.declaration == declaration && entry.handleId == handleId && entry.object == object;
    });
    // Erases one matching record at most, so two identical Track calls need two Untrack calls.
    // Finding none is normal for an owned declaration.
    if (it != m_foreign.end()) m_foreign.erase(it);
}

void SignalBus::ReportUndeclared(const char* action, const std::string& typeName) {
    Log::Error("{} undeclared signal '{}': declare it with DeclareSignal first", action, typeName);
}

void SignalBus::ReportNoSubscriber(const std::string& typeName) {
    Log::Error("Fired signal '{}' with no subscriber, but its declaration requires one", typeName);
}

}  // namespace Engine::DI
