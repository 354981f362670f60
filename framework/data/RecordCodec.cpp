#include "framework/data/RecordCodec.h"

namespace Movra::Storage {

std::vector<RecordTypes::Entry>& RecordTypes::Entries() {
    static std::vector<Entry> entries;
    return entries;
}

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

void ThrowWrongKind(const Json& in, const char* expected, const std::string& path) {
    std::string shown = in.dump();
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    throw DecodeError(std::string("Error converting value ") + shown + ": expected " + expected, path);
}

}  // namespace Movra::Storage
