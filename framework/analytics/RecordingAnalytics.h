#pragma once

#include <string>
#include <vector>

#include "framework/analytics/IAnalytics.h"

namespace Movra::Core::Analytics {

// The analytics the game runs with until real services are wired: every event
// (with its default parameters when asked for) is kept in memory and written
// to the log at debug level.
class RecordingAnalytics final : public IAnalytics {
public:
    struct Record {
        std::string name;
        AnalyticsParameters parameters;
        AnalyticsType types = AnalyticsType::Default;
    };

    std::vector<AnalyticsParametersFiller>& ParametersFiller() override { return m_fillers; }
    void CustomEvent(const std::string& eventName, const AnalyticsParameters* parameters, AnalyticsType analyticsType,
                     bool trackDefaultParams) override;
    void OnShareAnalyticsDataValueSet(AnalyticsStatus status) override { m_status = status; }

    const std::vector<Record>& Events() const { return m_events; }
    AnalyticsStatus Status() const { return m_status; }
    void Clear() { m_events.clear(); }

private:
    std::vector<AnalyticsParametersFiller> m_fillers;
    std::vector<Record> m_events;
    AnalyticsStatus m_status = AnalyticsStatus::Enabled;
};

}  // namespace Movra::Core::Analytics
