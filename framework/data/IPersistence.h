#pragma once

#include <string>

#include "framework/data/RecordCodec.h"

namespace Movra::Storage {

// Something that owns one record kept in the settings store.
class IPersistence {
public:
    virtual ~IPersistence() = default;

    // True when the last load found no record and stored the defaults first.
    virtual bool JustCreate() const = 0;
    virtual void SetJustCreate(bool justCreate) = 0;

    // The record as stored text would hold it.
    virtual Json EncodePersistence() const = 0;
    // Replaces the record with one decoded from `record`. Throws DecodeError
    // and keeps the current record when it cannot be decoded.
    virtual void DecodePersistence(const Json& record) = 0;
};

// The full type name of the persistence object's own class, dotted
// ("Modules.Core.Modules.Scripts.Model.User.User").
std::string GetDefaultSaveKey(const IPersistence& persistence);

}  // namespace Movra::Storage
