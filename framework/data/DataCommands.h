#pragma once

#include <memory>

#include "framework/commands/AbstractCommand.h"
#include "framework/data/Storage.h"

namespace Movra::Storage {

// Writes a model's record under its default key; always succeeds.
class SaveDataCommand final : public Core::Commands::AbstractCommand {
public:
    SaveDataCommand(std::shared_ptr<IStorage> storage, IPersistence& model) : m_storage(std::move(storage)), m_model(model) {}
    void Execute() override;

private:
    std::shared_ptr<IStorage> m_storage;
    IPersistence& m_model;
};

class SaveDataCommandFactory {
public:
    explicit SaveDataCommandFactory(std::shared_ptr<IStorage> storage) : m_storage(std::move(storage)) {}
    std::shared_ptr<SaveDataCommand> Create(IPersistence& model) const {
        return std::make_shared<SaveDataCommand>(m_storage, model);
    }

private:
    std::shared_ptr<IStorage> m_storage;
};

// Reads a model's record; a first run stores the defaults first, so the
// model's data is always the decoded copy of what is stored.
class LoadDataCommand final : public Core::Commands::AbstractCommand {
public:
    LoadDataCommand(std::shared_ptr<IStorage> storage, IPersistence& model, std::shared_ptr<SaveDataCommandFactory> saves)
        : m_storage(std::move(storage)), m_model(model), m_saves(std::move(saves)) {}
    void Execute() override;

private:
    void LoadStored(bool created);

    std::shared_ptr<IStorage> m_storage;
    IPersistence& m_model;
    std::shared_ptr<SaveDataCommandFactory> m_saves;
};

class LoadDataCommandFactory {
public:
    LoadDataCommandFactory(std::shared_ptr<IStorage> storage, std::shared_ptr<SaveDataCommandFactory> saves)
        : m_storage(std::move(storage)), m_saves(std::move(saves)) {}
    std::shared_ptr<LoadDataCommand> Create(IPersistence& model) const {
        return std::make_shared<LoadDataCommand>(m_storage, model, m_saves);
    }

private:
    std::shared_ptr<IStorage> m_storage;
    std::shared_ptr<SaveDataCommandFactory> m_saves;
};

}  // namespace Movra::Storage
