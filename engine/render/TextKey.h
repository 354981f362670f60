#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

// Names one rendered text texture: the text, its pixel size and its
// horizontal alignment ('L', 'C' or 'R'; wrapped lines are aligned in the
// texture). The map looks entries up by a view, so drawing a text that is
// already cached copies nothing and allocates nothing.
struct TextKeyView {
    std::string_view text;
    int pixelSize = 0;
    char align = 'L';
};

struct TextKey {
    std::string text;
    int pixelSize = 0;
    char align = 'L';

    explicit TextKey(const TextKeyView& view) : text(view.text), pixelSize(view.pixelSize), align(view.align) {}
    operator TextKeyView() const { return {text, pixelSize, align}; }
};

struct TextKeyHash {
    using is_transparent = void;
    size_t operator()(const TextKeyView& key) const {
        const size_t h = std::hash<std::string_view>{}(key.text);
        const size_t extra = static_cast<size_t>(key.pixelSize) * 4u + static_cast<unsigned char>(key.align);
        return h ^ (extra + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
    size_t operator()(const TextKey& key) const { return (*this)(static_cast<TextKeyView>(key)); }
};

struct TextKeyEqual {
    using is_transparent = void;
    static bool Same(const TextKeyView& a, const TextKeyView& b) {
        return a.pixelSize == b.pixelSize && a.align == b.align && a.text == b.text;
    }
    bool operator()(const TextKey& a, const TextKey& b) const { return Same(a, b); }
    bool operator()(const TextKey& a, const TextKeyView& b) const { return Same(a, b); }
    bool operator()(const TextKeyView& a, const TextKey& b) const { return Same(a, b); }
    bool operator()(const TextKeyView& a, const TextKeyView& b) const { return Same(a, b); }
};

template <typename Value>
using TextMap = std::unordered_map<TextKey, Value, TextKeyHash, TextKeyEqual>;

}  // namespace Engine
