/*
 * Defines a one-field record, a win count starting at 0, and the data model that wraps it for
 * storage.
 */
#pragma once

#include <cstdint>

#include "framework/data/DataModel.h"

namespace PlayerData {

struct AdditionalUserDataModel {
    int32_t UserWinCount = 0;
    template <typename S>
    static void Describe(S& s) {
        s.Member("UserWinCount", &AdditionalUserDataModel::UserWinCount);
    }
};

// The win counter.
class AdditionalUserData final : public Movra::Storage::DataModel<AdditionalUserDataModel> {};

}  // namespace PlayerData

