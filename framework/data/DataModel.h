#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "framework/data/DataCommands.h"
#include "framework/data/IPersistence.h"

namespace Movra::Storage {

// Marker: a data model class registered with it is bound automatically.
class IAutoBindDataModel {
public:
    virtual ~IAutoBindDataModel() = default;
};

template <typename T = void>
class DataModel;

// A persistent record's owner: loads it from the settings store and writes it
// back on request. Registered in a container with BindData<T>, which injects
// the two command factories. `DataModel<>` is the base every model is also
// bound under; `DataModel<T>` owns a record of type T.
template <>
class DataModel<void> : public IPersistence, public Engine::DI::IInjectable {
public:
    bool JustCreate() const override { return m_justCreate; }
    void SetJustCreate(bool justCreate) override { m_justCreate = justCreate; }

    // Writes the record now and answers the completed command.
    std::shared_ptr<SaveDataCommand> Save();
    // Starts a load and answers the command, which the caller may watch.
    std::shared_ptr<LoadDataCommand> Load();
    // The load command, not started (the boot sequence runs it).
    std::shared_ptr<LoadDataCommand> GetLoader();

    void Inject(Engine::DI::Container& container) override;

    // Registers a new T under its own type and under DataModel (one shared
    // instance) and queues it for injection.
    template <typename T>
    static std::shared_ptr<T> BindData(Engine::DI::Container& container);
    // The same for a class known by its dotted full name at run time; false
    // when no such data model class is registered.
    static bool BindData(Engine::DI::Container& container, const std::string& typeName);

    // Makes a data model class known by its dotted full name, for the
    // run-time BindData and, when it is an IAutoBindDataModel, for
    // BindAutoBindDataModels. Registration is explicit (an installer calls it)
    // so no class is lost to the linker.
    template <typename T>
    static void RegisterType();
    // Binds every registered IAutoBindDataModel class, in registration order.
    static void BindAutoBindDataModels(Engine::DI::Container& container);

    struct TypeEntry {
        std::string name;
        std::function<void(Engine::DI::Container&)> bind;
        bool autoBind = false;
    };
    static std::vector<TypeEntry>& Types();

protected:
    DataModel() = default;

    std::shared_ptr<SaveDataCommandFactory> _saveDataCommandFactory;
    std::shared_ptr<LoadDataCommandFactory> _loadDataCommandFactory;

private:
    bool m_justCreate = false;
};

// A data model around one record of type T, created with T's defaults.
template <typename T>
class DataModel : public DataModel<> {
public:
    DataModel() : m_data(std::make_shared<T>()) {}

    T& Data() { return *m_data; }
    const T& Data() const { return *m_data; }
    // Replaces the record; models override OnPersistenceChanged to react.
    void SetData(std::shared_ptr<T> data) {
        if (!data) data = std::make_shared<T>();
        m_data = std::move(data);
        OnPersistenceChanged();
    }

    Json EncodePersistence() const override {
        Json out = Json::object();
        EncodeRecord(*m_data, out);
        return out;
    }
    void DecodePersistence(const Json& record) override {
        auto fresh = std::make_shared<T>();
        DecodeRecord(*fresh, record, "$");
        SetData(std::move(fresh));
    }

protected:
    virtual void OnPersistenceChanged() {}

private:
    std::shared_ptr<T> m_data;
};

template <typename T>
std::shared_ptr<T> DataModel<void>::BindData(Engine::DI::Container& container) {
    auto model = std::make_shared<T>();
    container.Bind<T, DataModel<>>().FromInstance(model);
    container.QueueForInject(model);
    return model;
}

template <typename T>
void DataModel<void>::RegisterType() {
    std::string name = Core::Commands::DottedTypeName(typeid(T));
    for (const auto& entry : Types())
        if (entry.name == name) return;
    Types().push_back(TypeEntry{std::move(name), [](Engine::DI::Container& c) { BindData<T>(c); },
                                std::is_base_of_v<IAutoBindDataModel, T>});
}

}  // namespace Movra::Storage

