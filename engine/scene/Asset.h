#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Base of every loaded asset (templates, configuration assets, texts, scenes,
// and the kinds other modules add). Assets are shared: whoever holds one keeps
// it alive, and the asset system drops its own hold on release.
class Asset {
public:
    virtual ~Asset() = default;
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    const std::string& Id() const { return m_id; }            // catalogue id, or empty
    const std::string& Address() const { return m_address; }  // catalogue address, or the resource path
    const std::string& Kind() const { return m_kind; }
    const std::string& Path() const { return m_path; }  // relative to the assets folder
    // The name messages use: the address, else the path.
    const std::string& DisplayName() const { return m_address.empty() ? m_path : m_address; }

    void SetIdentity(std::string id, std::string address, std::string kind, std::string path) {
        m_id = std::move(id);
        m_address = std::move(address);
        m_kind = std::move(kind);
        m_path = std::move(path);
    }

private:
    std::string m_id, m_address, m_kind, m_path;
};

// A plain text document (kind "text").
class TextAsset final : public Asset {
public:
    std::string text;
};

// Exactly 32 lowercase hexadecimal characters.
bool IsValidAssetId(std::string_view id);

// A path relative to the assets folder that stays inside it: not empty, not
// absolute, no "..", no backslashes or empty segments. False with a reason.
bool IsSafeAssetPath(std::string_view path, std::string& reason);

}  // namespace Engine
