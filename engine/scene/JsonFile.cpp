/*
 * Turns a file into text and text into a JSON document, answering false with a short reason where
 * a check fails. Reading a JSON file chains both steps, so the size limit is applied first, then
 * the nesting limit, and the parser runs last.
 */
#include "engine/scene/JsonFile.h"

#include <fmt/format.h>

#include "engine/core/OutsideText.h"

#include <fstream>
#include <sstream>

namespace Engine {

namespace {
// A file of exactly 67,108,864 bytes still passes, since only larger ones are refused.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
}

bool ReadTextFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        error = ec ? "cannot read the file" : "the file is too large";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Assigned after the checks above, so a refused file leaves the caller's string as it was.
    out = ss.str();
    return true;
}

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    if (JsonNestingDepth(text) > kMaxJsonNesting) {
        error = fmt::format("JSON nested deeper than {} levels", kMaxJsonNesting);
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." -> keep from "at line"
        auto at = what.find("at line");
        // Without that marker the message is just "malformed JSON".
        error = "malformed JSON" + (at == std::string::npos ? std::string() : " " + Excerpt(what.substr(at)));
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1E999") is not a parse error to the parser.
        std::string what = e.what();
        // Drops the library's bracketed exception id: the useful text starts two characters after
        // the match.
        auto at = what.find("] ");
        error = "malformed JSON: " + Excerpt(at == std::string::npos ? what : what.substr(at + 2));
        return false;
    }
    return true;
}

bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!ReadTextFile(file, text, error)) return false;
    return ParseJsonText(text, out, error);
}

}  // namespace Engine
