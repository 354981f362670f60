#pragma once

#include <memory>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "framework/data/IPersistence.h"

namespace Movra::Storage {

// Records as JSON text under string keys of the settings store. Answers are
// immediate: the store is in memory until it flushes.
class IStorage {
public:
    virtual ~IStorage() = default;
    // True when a non-empty string is stored under the key.
    virtual bool HasProperty(const std::string& key) = 0;
    // Decodes the stored text into a new record for the object; false when it
    // cannot: the object's record is untouched, the stored text is copied
    // under "<key>.unreadable" (before any save can overwrite it) and one
    // error line says so.
    virtual bool Load(IPersistence& loadingObject, const std::string& key) = 0;
    // Encodes the object's record under the key. Does not flush the store.
    virtual void Save(const IPersistence& savingObject, const std::string& key) = 0;
};

class Storage final : public IStorage {
public:
    explicit Storage(std::shared_ptr<Engine::Platform::ISettingsStore> store) : m_store(std::move(store)) {}

    bool HasProperty(const std::string& key) override;
    bool Load(IPersistence& loadingObject, const std::string& key) override;
    void Save(const IPersistence& savingObject, const std::string& key) override;

    // The text a record is stored as (indented JSON).
    static std::string Encode(const IPersistence& object);
    static std::string UnreadableKey(const std::string& key);

private:
    // Answers the key the text now lives under as well.
    std::string KeepUnreadable(const std::string& key, const std::string& text);

    std::shared_ptr<Engine::Platform::ISettingsStore> m_store;
};

}  // namespace Movra::Storage
