/*
 * Holds the table of registered record classes and reports JSON values of the wrong kind. Encoding
 * finds an entry by C++ type, decoding by its "$type" tag.
 */
#include "framework/data/RecordCodec.h"

#include "engine/core/OutsideText.h"

namespace Movra::Storage {

std::vector<RecordTypes::Entry>& RecordTypes::Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// The result points into the vector, so a later Register may invalidate it; null means
// unregistered.
const RecordTypes::Entry* RecordTypes::FindByType(std::type_index type) {
    for (const auto& entry : Entries())
        if (entry.type == type) return &entry;
    return nullptr;
}

const RecordTypes::Entry* RecordTypes::FindByTag(const std::string& tag) {
    for (const auto& entry : Entries())
        if (entry.tag == tag) return &entry;
    return nullptr;
}

// Containers show only their size and strings an excerpt; the path travels separately in the
// DecodeError.
void ThrowWrongKind(const Json& in, const char* expected, const std::string& path) {
    // Never dump a whole structured value: it may be huge or deeply nested.
    std::string shown;
    if (in.is_object()) shown = "{... " + std::to_string(in.size()) + " member(s)}";
    else if (in.is_array()) shown = "[... " + std::to_string(in.size()) + " item(s)]";
    else if (in.is_string()) shown = Json(Engine::Excerpt(in.get_ref<const std::string&>(), 40)).dump();
    else shown = in.dump();
    throw DecodeError(std::string("Error converting value ") + shown + ": expected " + expected, path);
}

}  // namespace Movra::Storage
