#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Movra::Core::Analytics {

// Target services of an event (a bit set).
enum class AnalyticsType : int {
    None = 0,
    Facebook = 1,
    AppMetrica = 2,
    Firebase = 4,
    Appsflyer = 8,
    Amplitude = 16,
    UA = 12,
    Default = 18,
    All = 30,
};

// Consent to share data; Enabled and Awaiting both allow sending.
enum class AnalyticsStatus : int { Enabled = 0, Disabled = 1, Awaiting = 2 };

using AnalyticsValue = std::variant<bool, int32_t, int64_t, double, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;
// Takes a parameter dictionary, adds its keys and gives it back.
using AnalyticsParametersFiller = std::function<AnalyticsParameters(AnalyticsParameters)>;

// "5", "2.5", "true", the text itself.
std::string AnalyticsValueText(const AnalyticsValue& value);

// Where every part of the game reports what happens.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    // Run in order on a fresh dictionary for events that ask for the default parameters.
    virtual std::vector<AnalyticsParametersFiller>& ParametersFiller() = 0;
    virtual void CustomEvent(const std::string& eventName, const AnalyticsParameters* parameters,
                             AnalyticsType analyticsType = AnalyticsType::Default,
                             bool trackDefaultParams = true) = 0;
    virtual void OnShareAnalyticsDataValueSet(AnalyticsStatus status) = 0;
};

// What an offer's pop-up sends as it shows, is taken or is passed over
// (`eventName`: "offer_show_popup", "offer_accept_popup", "offer_skip_popup"),
// with the pop-up's name under "popup_name". Nothing without analytics.
inline void SendPopupEvent(IAnalytics* analytics, const char* eventName, const std::string& popupName) {
    if (!analytics) return;
    AnalyticsParameters parameters{{"popup_name", popupName}};
    analytics->CustomEvent(eventName, &parameters);
}

}  // namespace Movra::Core::Analytics
