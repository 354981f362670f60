/*
 * Saves and loads a model under its default key and reports through OnCompleted. A load with
 * nothing stored runs a save command first and goes on in its Completed handler, so both paths end
 * in LoadStored unless that save fails.
 */
#include "framework/data/DataCommands.h"

namespace Movra::Storage {

void SaveDataCommand::Execute() {
    m_storage->Save(m_model, GetDefaultSaveKey(m_model));
    OnCompleted(true);
}

void LoadDataCommand::Execute() {
    const std::string key = GetDefaultSaveKey(m_model);
    if (m_storage->HasProperty(key)) {
        LoadStored(false);
        return;
    }
    // Nothing stored yet: store the defaults, then read them back.
    auto save = m_saves->Create(m_model);
    // Captured by the handler, so this command stays alive until the save reports.
    auto self = shared_from_this();
    // Shared because the handler is built before Add returns the handle it needs for removing
    // itself.
    auto handle = std::make_shared<Engine::EventHandle>();
    *handle = save->Completed.Add([this, self, save, handle](Core::Commands::ICommand&, bool success) {
        save->Completed.Remove(*handle);
        if (success) LoadStored(true);
        else OnCompleted(false);
    });
    save->Execute();
}

void LoadDataCommand::LoadStored(bool created) {
    const bool result = m_storage->Load(m_model, GetDefaultSaveKey(m_model));
    m_model.SetJustCreate(created);
    OnCompleted(result);
}

}  // namespace Movra::Storage
