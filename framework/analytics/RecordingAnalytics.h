#pragma once

#include <string>
#include <vector>

#include <memory>

#include "engine/di/Lifecycle.h"
#include "framework/analytics/IAnalytics.h"

namespace Engine {
class RunReport;
}

namespace Movra::Core::Analytics {

// The analytics the game runs with until real services are wired: every event
// (with its default parameters when asked for) is kept in memory and written
// to the log at debug level, and listed under "events" in the run report
// when the container has one ({"name", "parameters"}).
class RecordingAnalytics final : public IAnalytics, public Engine::DI::IInjectable {
public:
    void Inject(Engine::DI::Container& container) override;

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
    // The events' names, in the order they were sent.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const Record& e : m_events) names.push_back(e.name);
        return names;
    }
    AnalyticsStatus Status() const { return m_status; }
    void Clear() { m_events.clear(); }

private:
    std::vector<AnalyticsParametersFiller> m_fillers;
    std::vector<Record> m_events;
    AnalyticsStatus m_status = AnalyticsStatus::Enabled;
    std::shared_ptr<Engine::RunReport> m_report;
};

}  // namespace Movra::Core::Analytics
