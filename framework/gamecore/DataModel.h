#pragma once

#include <memory>

#include "framework/data/DataModel.h"
#include "framework/gamecore/SessionArgs.h"

namespace Movra::GameCore::Main {

// The game core's persistent record: empty, so nothing of it is stored.
struct Data {
    template <typename S>
    static void Describe(S&) {}
};

// Holds the session record shared by the states, the result screen and the
// fillers that write widget data into it.
class DataModel final : public Storage::DataModel<Data> {
public:
    // Created with the model, never replaced.
    const std::shared_ptr<Gameplay::SessionArgs>& LastSessionData() const { return m_lastSessionData; }

private:
    std::shared_ptr<Gameplay::SessionArgs> m_lastSessionData = std::make_shared<Gameplay::SessionArgs>();
};

}  // namespace Movra::GameCore::Main
