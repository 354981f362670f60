#include "framework/data/Storage.h"

#include "engine/core/Log.h"
#include "framework/commands/ICommand.h"

namespace Movra::Storage {

std::string GetDefaultSaveKey(const IPersistence& persistence) {
    return Core::Commands::DottedTypeName(typeid(persistence));
}

bool Storage::HasProperty(const std::string& key) { return !m_store->GetString(key, "").empty(); }

std::string Storage::Encode(const IPersistence& object) { return object.EncodePersistence().dump(2); }

void Storage::Save(const IPersistence& savingObject, const std::string& key) {
    m_store->SetString(key, Encode(savingObject));
}

bool Storage::Load(IPersistence& loadingObject, const std::string& key) {
    const std::string text = m_store->GetString(key, "");
    std::string message;
    std::string trace;
    try {
        loadingObject.DecodePersistence(Json::parse(text));
        return true;
    } catch (const DecodeError& error) {
        message = error.what();
        trace = "   at " + error.Path();
    } catch (const nlohmann::json::exception& error) {
        message = error.what();
        trace = "   at $";
    }
    Engine::Log::Error("Error on load {} by key '{}': {}\r\n{}", Core::Commands::DottedTypeName(typeid(loadingObject)),
                       key, message, trace);
    return false;
}

}  // namespace Movra::Storage
