#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Game::Autoplay {

// One way to jump from a stand: seconds to wait before pressing, to hold the
// press (the charge), and to hold a second press once airborne (the flip; 0:
// none).
struct JumpChoice {
    float wait = 0.0f;
    float hold = 0.0f;
    float airHold = 0.0f;
    bool operator==(const JumpChoice&) const = default;
};

// The bot's memory of a course: a seeded list of jump choices shared by every
// platform, and per platform the choice it tries next. A choice that moved
// the hero on is kept for that platform; a fall or a jump that got nowhere
// moves that platform on to the next choice (wrapping round).
class StandSearch {
public:
    explicit StandSearch(uint32_t seed, int randomChoices = 12);

    const std::vector<JumpChoice>& Choices() const { return m_choices; }
    // The choice for a stand on `platform`.
    const JumpChoice& Choose(const std::string& platform);
    // How the last choice made on `platform` went.
    void Report(const std::string& platform, bool movedOn);
    // Index of the choice `platform` would get now.
    int Current(const std::string& platform) const;

private:
    std::vector<JumpChoice> m_choices;
    std::map<std::string, int> m_next;
};

}  // namespace Game::Autoplay
