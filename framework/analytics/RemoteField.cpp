/*
 * Turns remote text into typed values: bool, int32_t, float or a JSON-backed object. The scalar
 * fields share one pattern: a static Parse trims blanks, checks the whole text and writes its
 * output only on success, and TryParse wraps the result in a std::any of exactly that type. The
 * JSON field instead runs its text through a reader and an optional check, both set beforehand,
 * and keeps the reason of a failure in m_lastError.
 */
#include "framework/analytics/RemoteField.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Movra::Core::Analytics {

namespace {

// Spelled out instead of using std::isspace, so the set does not depend on the locale; it also
// takes in the null character.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is required: std::tolower is undefined for negative char values
    // other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool RemoteBoolField::Parse(std::string_view text, bool& out) {
    text = Trim(text);
    if (EqualsIgnoreCase(text, "true")) {
        out = true;
        return true;
    }
    if (EqualsIgnoreCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

bool RemoteBoolField::TryParse(std::string_view stringValue, std::any& convertedValue) const {
    bool value = false;
    if (!Parse(stringValue, value)) return false;
    convertedValue = value;
    return true;
}

bool RemoteIntField::Parse(std::string_view text, int32_t& out) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a minus sign itself, so without this digit check "+-5" would pass as -5.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return false;
    // Read as 64 bits so that the lowest value fits: "-2147483648" gives the magnitude 2147483648,
    // one above the int32_t maximum, and is negated before the range check. Text too long even for
    // 64 bits fails through ec.
    int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Requiring the end of the text refuses trailing characters, as in "12px" or "1.5".
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool RemoteIntField::TryParse(std::string_view stringValue, std::any& convertedValue) const {
    int32_t value = 0;
    if (!Parse(stringValue, value)) return false;
    convertedValue = value;
    return true;
}

bool RemoteFloatField::Parse(std::string_view text, float& out) {
    text = Trim(text);
    // A cleaned copy is built because from_chars accepts neither a leading plus nor group
    // separators.
    std::string plain;
    plain.reserve(text.size());
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain.push_back('-');
        ++i;
    }
    // Group separators only between digits of the whole part ("1,000.5").
    bool digitBefore = false, inWholePart = true;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // "1,000.5" becomes "1000.5". A comma that does not qualify, as in "1,,000" or "0.1,5", is
        // copied, and from_chars then stops at it, so the text is refused. Group length is not
        // checked: "1,2" reads as 12.
        if (c == ',' && inWholePart && digitBefore && i + 1 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])))
            continue;
        if (c == '.' || c == 'e' || c == 'E') inWholePart = false;
        digitBefore = std::isdigit(static_cast<unsigned char>(c)) != 0;
        plain.push_back(c);
    }
    size_t digitsStart = (!plain.empty() && plain.front() == '-') ? 1 : 0;
    if (digitsStart >= plain.size()) return false;
    char first = plain[digitsStart];
    // A leading point is let through, so ".5" reads as 0.5.
    if (!std::isdigit(static_cast<unsigned char>(first)) && first != '.') return false;  // no "inf", "nan"
    // from_chars reads the C locale's form whatever the process locale is.
    double value = 0.0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != plain.data() + plain.size()) return false;
    // Parsed as double and compared with the float range before narrowing: "1e39" is a valid
    // double but is refused here instead of overflowing the cast.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(value);
    return true;
}

bool RemoteFloatField::TryParse(std::string_view stringValue, std::any& convertedValue) const {
    float value = 0.0f;
    if (!Parse(stringValue, value)) return false;
    convertedValue = value;
    return true;
}

bool RemoteJSONField::TryParse(std::string_view stringValue, std::any& convertedValue) const {
    // Cleared first, so after a success LastError() is empty and after a failure it belongs to
    // this call.
    m_lastError.clear();
    if (Trim(stringValue).empty()) {
        m_lastError = "the text is empty";
        return false;
    }
    if (!m_reader) {
        m_lastError = "the field has no object type";
        return false;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(stringValue);
    } catch (const nlohmann::json::parse_error& e) {
        m_lastError = "malformed JSON at byte " + std::to_string(e.byte);
        return false;
    }
    // The reader fills a local value, so convertedValue stays untouched if the reader or the check
    // below refuses it.
    std::any parsed;
    if (!m_reader(json, parsed, m_lastError)) return false;
    // The check casts the std::any to the type given to Validate, which must be the type given to
    // SetObjectType; a mismatch throws std::bad_any_cast.
    if (m_validate) {
        std::string reason = m_validate(parsed);
        if (!reason.empty()) {
            m_lastError = std::move(reason);
            return false;
        }
    }
    convertedValue = std::move(parsed);
    return true;
}

}  // namespace Movra::Core::Analytics
