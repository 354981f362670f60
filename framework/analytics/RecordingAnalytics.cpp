/*
 * Turns each event into a Record, merging in default parameters, then sends it three ways: a debug
 * log line, the run report's "events" list and m_events.
 */
#include "framework/analytics/RecordingAnalytics.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/di/Container.h"

namespace Movra::Core::Analytics {

std::string AnalyticsValueText(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) return v;
            else if constexpr (std::is_same_v<V, bool>) return v ? "true" : "false";
            else return fmt::format("{}", v);
        },
        value);
}

// Without a report in the container m_report becomes null, and events are only logged and kept.
void RecordingAnalytics::Inject(Engine::DI::Container& container) { m_report = container.TryResolve<Engine::RunReport>(); }

void RecordingAnalytics::CustomEvent(const std::string& eventName, const AnalyticsParameters* parameters,
                                     AnalyticsType analyticsType, bool trackDefaultParams) {
    // Null parameters count as none.
    Record record{eventName, parameters ? *parameters : AnalyticsParameters{}, analyticsType};
    if (trackDefaultParams && !m_fillers.empty()) {
        AnalyticsParameters defaults;
        for (const auto& filler : m_fillers)
            if (filler) defaults = filler(std::move(defaults));
        // try_emplace keeps the event's own values: an event with level 5 and defaults of level 1
        // and day 2 ends up with level 5 and day 2.
        for (auto& [key, value] : defaults) record.parameters.try_emplace(key, std::move(value));
    }
    std::string text = record.name + " (";
    for (const auto& [key, value] : record.parameters) text += fmt::format("\"{}\": \"{}\", ", key, AnalyticsValueText(value));
    // Drops the last ", ". Without the check, an event with no parameters would lose its " ("
    // instead of reading "start ()".
    if (!record.parameters.empty()) text.resize(text.size() - 2);
    text += ")";
    Engine::Log::Debug("[event] {}", text);
    if (m_report) {
        nlohmann::json values = nlohmann::json::object();
        for (const auto& [key, value] : record.parameters)
            std::visit([&values, &key](const auto& v) { values[key] = v; }, value);
        m_report->Append("events", nlohmann::json{{"name", record.name}, {"parameters", std::move(values)}});
    }
    // Comes last because it empties record.
    m_events.push_back(std::move(record));
}

}  // namespace Movra::Core::Analytics
