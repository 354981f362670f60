#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

// Bounds for text that comes from outside the program (stored data, asset
// files, the network): how deep its JSON may nest before it is refused, and
// how much of it a message may quote.

// Deeper JSON is refused before it is parsed: every later step (copies,
// dumps, decoders, object trees) recurses once per level.
inline constexpr size_t kMaxJsonNesting = 256;
// What a message quotes of outside input at most.
inline constexpr size_t kMaxQuotedChars = 200;

// The deepest nesting of [ and { outside strings, counting stops past `stopAbove`.
size_t JsonNestingDepth(std::string_view text, size_t stopAbove = kMaxJsonNesting);

// The text itself when short, otherwise its first `maxChars` bytes (never a
// cut UTF-8 sequence) followed by "... (N bytes)".
std::string Excerpt(std::string_view text, size_t maxChars = kMaxQuotedChars);

}  // namespace Engine
