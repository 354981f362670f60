#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// Reads and parses a JSON file. False with a short reason ("no such file",
// "malformed JSON at line 3, column 7: ...") when it cannot. Files over 64 MiB are refused.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);
// Parses JSON text with the same checks and messages (also nesting deeper
// than kMaxJsonNesting is refused, before parsing).
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);
// Reads a whole file as text (same limits).
bool ReadTextFile(const std::filesystem::path& file, std::string& out, std::string& error);

}  // namespace Engine
