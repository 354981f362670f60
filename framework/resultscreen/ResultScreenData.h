#pragma once

#include <cstdint>

#include "framework/data/DataModel.h"
#include "framework/data/RecordCodec.h"

namespace Movra::ResultScreen {

struct ResultScreenDataModel {
    int32_t ProfitMultiplierTryIndex = 0;  // multiplier offers declined in a row

    template <typename S>
    static void Describe(S& s) {
        s.Member("ProfitMultiplierTryIndex", &ResultScreenDataModel::ProfitMultiplierTryIndex);
    }
};

// The result screen's persistent record.
class ResultScreenData final : public Storage::DataModel<ResultScreenDataModel> {
public:
    // A stored negative index (a broken record) reads as 0.
    int32_t ProfitMultiplierTryIndex() const {
        return Data().ProfitMultiplierTryIndex < 0 ? 0 : Data().ProfitMultiplierTryIndex;
    }
    void SetProfitMultiplierTryIndex(int32_t index) { Data().ProfitMultiplierTryIndex = index < 0 ? 0 : index; }
};

}  // namespace Movra::ResultScreen
