/*
 * Scans text byte by byte, without parsing it, to measure how deep its brackets nest and to
 * shorten it for quoting.
 */
#include "engine/core/OutsideText.h"

namespace Engine {

size_t JsonNestingDepth(std::string_view text, size_t stopAbove) {
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                // The answer is then stopAbove + 1, not the full depth.
                if (deepest > stopAbove) return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers are ignored; the unsigned depth would otherwise wrap.
            --depth;
        }
    }
    return deepest;
}

std::string Excerpt(std::string_view text, size_t maxChars) {
    if (text.size() <= maxChars) return std::string(text);
    size_t cut = maxChars;
    // Back off continuation bytes so the excerpt stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace Engine
