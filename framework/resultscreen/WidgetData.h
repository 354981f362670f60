#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/ui/UIPanelData.h"

namespace Movra::GameCore::Gameplay {
class SessionArgs;
}

namespace Movra::ResultScreen {

class TimerWidget;

// The records the session fillers write and the result widgets are shown with
// (at most one of each class per session).
struct ResultTitleWidgetData : UI::UIPanelData {
    bool IsWin = false;
};

struct ResultLevelWidgetData : UI::UIPanelData {
    int LevelNumber = 0;
};

struct LeaderBoardWidgetData : UI::UIPanelData {};

struct TimerWidgetData : UI::UIPanelData {
    float Seconds = 0.0f;
    std::function<void(TimerWidget&)> EventTimerFinished;
};

struct MoneyProfitData : UI::UIPanelData {
    bool IsWin = false;
    int32_t Multiplier = 1;
    double SoftMoneyProfit = 0.0;  // the framework widget's amount; this game leaves it 0
    bool HasMultiplier() const { return Multiplier > 1; }
};

struct ResultPanelData : UI::UIPanelData {
    std::shared_ptr<GameCore::Gameplay::SessionArgs> Args;
};

}  // namespace Movra::ResultScreen
