#pragma once

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/scene/Fields.h"

namespace Movra::Core::Analytics {

// Marks a configuration field that a remote value can replace: the remote
// key and how its text is parsed. Parsing never changes the field itself; a
// text that does not parse leaves `convertedValue` untouched.
class RemoteField {
public:
    explicit RemoteField(std::string name) : m_name(std::move(name)) {}
    virtual ~RemoteField() = default;

    const std::string& Name() const { return m_name; }
    virtual bool TryParse(std::string_view stringValue, std::any& convertedValue) const = 0;

private:
    std::string m_name;
};

// "True" / "False", any case, surrounding blanks allowed. Gives a bool.
class RemoteBoolField : public RemoteField {
public:
    using RemoteField::RemoteField;
    bool TryParse(std::string_view stringValue, std::any& convertedValue) const override;
    static bool Parse(std::string_view text, bool& out);
};

// A 32-bit integer: blanks around, an optional sign, decimal digits. Gives an int32_t.
class RemoteIntField : public RemoteField {
public:
    using RemoteField::RemoteField;
    bool TryParse(std::string_view stringValue, std::any& convertedValue) const override;
    static bool Parse(std::string_view text, int32_t& out);
};

// A finite number with a decimal point ("."), whatever the process locale:
// blanks around, an optional sign, "," group separators in the whole part,
// an exponent. Gives a float.
class RemoteFloatField : public RemoteField {
public:
    using RemoteField::RemoteField;
    bool TryParse(std::string_view stringValue, std::any& convertedValue) const override;
    static bool Parse(std::string_view text, float& out);
};

// JSON text read into `ObjectType` with the type's declared fields (the same
// reading configuration assets use). Blank text, malformed JSON and values
// that do not fit the type fail; so does a value `Validate` refuses.
class RemoteJSONField : public RemoteField {
public:
    using Reader = std::function<bool(const nlohmann::json& value, std::any& out, std::string& error)>;

    explicit RemoteJSONField(std::string name) : RemoteField(std::move(name)) {}

    std::type_index ObjectType() const { return m_objectType; }
    bool TryParse(std::string_view stringValue, std::any& convertedValue) const override;
    // Why the last TryParse failed (for the log).
    const std::string& LastError() const { return m_lastError; }

    // Sets the type the text is read into (the declaration does, from the field).
    template <typename T>
    void SetObjectType() {
        m_objectType = typeid(T);
        m_reader = [](const nlohmann::json& value, std::any& out, std::string& error) {
            std::vector<std::string> errors, warnings;
            Engine::ReadContext context;
            context.file = "remote value";
            context.errors = &errors;
            context.warnings = &warnings;
            context.unknownFieldIsError = false;
            T parsed{};
            if (!Engine::ReadValue(parsed, value, context) || !errors.empty()) {
                error = errors.empty() ? "the value does not fit the field" : errors.front();
                return false;
            }
            out = std::move(parsed);
            return true;
        };
    }
    // An extra check of a parsed value (a level list needs entries); answers
    // an empty text when it is fine, else the reason.
    template <typename T>
    RemoteJSONField& Validate(std::function<std::string(const T&)> check) {
        m_validate = [check = std::move(check)](const std::any& value) { return check(std::any_cast<const T&>(value)); };
        return *this;
    }

private:
    std::type_index m_objectType = typeid(void);
    Reader m_reader;
    std::function<std::string(const std::any&)> m_validate;
    mutable std::string m_lastError;
};

}  // namespace Movra::Core::Analytics
