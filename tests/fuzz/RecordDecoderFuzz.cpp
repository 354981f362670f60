// libFuzzer target: any stored text, decoded as the user profile record, either
// decodes or fails with a DecodeError or a JSON error: never a crash, a leak or
// undefined behaviour. What decodes must encode and decode again to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/data/RecordCodec.h"
#include "framework/data/UserModel.h"

namespace {

using Modules::Core::Modules::Scripts::Model::User::UserModel;
using Movra::Storage::DecodeError;
using Movra::Storage::Json;

bool Decode(const Json& json, UserModel& record) {
    try {
        Movra::Storage::DecodeRecord(record, json, "$");
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        Modules::Core::Modules::Scripts::Model::Item::RegisterItemTypes();
        return true;
    }();
    (void)registered;

    Json json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    UserModel first;
    if (!Decode(json, first)) return 0;

    Json encoded = Json::object();
    Movra::Storage::EncodeRecord(first, encoded);
    UserModel second;
    if (!Decode(encoded, second)) __builtin_trap();
    Json again = Json::object();
    Movra::Storage::EncodeRecord(second, again);
    if (again.dump() != encoded.dump()) __builtin_trap();
    return 0;
}
