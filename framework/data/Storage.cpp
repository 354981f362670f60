/*
 * Stores objects as JSON text in a settings store and reads them back. Save encodes the object and
 * writes the text under its key. Load checks the nesting depth, parses the text, then hands the
 * result to the object's own decoder. When one of these steps fails, the text is copied to a side
 * key and the error is logged, so a later Save under the original key cannot destroy it.
 */
#include "framework/data/Storage.h"

#include "engine/core/Log.h"
#include "engine/core/OutsideText.h"
#include "framework/commands/ICommand.h"

namespace Movra::Storage {

std::string GetDefaultSaveKey(const IPersistence& persistence) {
    // The key comes from the object's runtime type, so objects of one class share a default key.
    return Core::Commands::DottedTypeName(typeid(persistence));
}

bool Storage::HasProperty(const std::string& key) { return !m_store->GetString(key, "").empty(); }

std::string Storage::Encode(const IPersistence& object) { return object.EncodePersistence().dump(2); }

void Storage::Save(const IPersistence& savingObject, const std::string& key) {
    m_store->SetString(key, Encode(savingObject));
}

std::string Storage::UnreadableKey(const std::string& key) { return key + ".unreadable"; }

std::string Storage::KeepUnreadable(const std::string& key, const std::string& text) {
    // An earlier copy holding other text is not replaced: the first one kept
    // is the one most likely to hold what the player lost.
    std::string side = UnreadableKey(key);
    // Stops at a free key or one already holding this exact text, so repeated failures on the same
    // text reuse one copy. If "save.unreadable" holds other text, "save.unreadable.2" is tried
    // next.
    for (int n = 2; m_store->HasKey(side) && m_store->GetString(side) != text; ++n)
        side = UnreadableKey(key) + "." + std::to_string(n);
    m_store->SetString(side, text);
    return side;
}

bool Storage::Load(IPersistence& loadingObject, const std::string& key) {
    const std::string text = m_store->GetString(key, "");
    std::string message;
    std::string trace = "   at $";
    try {
        // Depth is measured on the raw text, so overly nested input never reaches the parser or
        // the decoder.
        const size_t depth = Engine::JsonNestingDepth(text);
        if (depth > Engine::kMaxJsonNesting) {
            message = "the stored text nests deeper than " + std::to_string(Engine::kMaxJsonNesting) + " levels";
        } else {
            loadingObject.DecodePersistence(Json::parse(text));
            return true;
        }
    } catch (const DecodeError& error) {
        message = Engine::Excerpt(error.what());
        trace = "   at " + Engine::Excerpt(error.Path());
    } catch (const nlohmann::json::exception& error) {
        // A parse error quotes the token it stopped at, which may be huge.
        message = Engine::Excerpt(error.what());
    }
    // Reached only on failure. The copy comes before the log line because that line names the side
    // key.
    const std::string side = KeepUnreadable(key, text);
    Engine::Log::Error("Error on load {} by key '{}': {}\r\n{}\r\nThe stored text ({} bytes) is kept under '{}'; "
                       "the defaults are used.",
                       Core::Commands::DottedTypeName(typeid(loadingObject)), key, message, trace, text.size(), side);
    return false;
}

}  // namespace Movra::Storage
