/*
 * Runs a model's save and load through commands made by two injected factories, and keeps the
 * registry that binds model classes by name. Inject must run before Save or Load; until then they
 * log an error and return null. Save executes its command before returning it, while GetLoader
 * hands it over unstarted.
 */
#include "framework/data/DataModel.h"

#include "engine/core/Log.h"

namespace Movra::Storage {

void DataModel<void>::Inject(Engine::DI::Container& container) {
    _saveDataCommandFactory = container.Resolve<SaveDataCommandFactory>();
    _loadDataCommandFactory = container.Resolve<LoadDataCommandFactory>();
}

std::shared_ptr<SaveDataCommand> DataModel<void>::Save() {
    if (!_saveDataCommandFactory) {
        Engine::Log::Error("Data model {} was saved before it was injected", GetDefaultSaveKey(*this));
        return nullptr;
    }
    auto command = _saveDataCommandFactory->Create(*this);
    command->Execute();
    return command;
}

std::shared_ptr<LoadDataCommand> DataModel<void>::Load() {
    auto command = GetLoader();
    if (command) command->Execute();
    return command;
}

std::shared_ptr<LoadDataCommand> DataModel<void>::GetLoader() {
    if (!_loadDataCommandFactory) {
        Engine::Log::Error("Data model {} was loaded before it was injected", GetDefaultSaveKey(*this));
        return nullptr;
    }
    return _loadDataCommandFactory->Create(*this);
}

// Being a function-local static, the list exists on first use, whatever order other statics
// initialise in.
std::vector<DataModel<void>::TypeEntry>& DataModel<void>::Types() {
    static std::vector<TypeEntry> types;
    return types;
}

bool DataModel<void>::BindData(Engine::DI::Container& container, const std::string& typeName) {
    for (const auto& entry : Types()) {
        if (entry.name == typeName) {
            entry.bind(container);
            return true;
        }
    }
    Engine::Log::Error("Unknown data model type '{}'", typeName);
    return false;
}

void DataModel<void>::BindAutoBindDataModels(Engine::DI::Container& container) {
    // Binding must not register types: growing the vector mid-loop would invalidate the iteration.
    for (const auto& entry : Types())
        if (entry.autoBind) entry.bind(container);
}

}  // namespace Movra::Storage
