// The message boards as authored: modal to the eye (the scene behind them is
// dimmed) and every label readable (WCAG contrast of at least 4.5:1 against
// what is drawn behind it).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/AuthoredPanel.h"
#include "tests/support/ColourContrast.h"

namespace {

using nlohmann::json;
using TestSupport::ColourOf;
using TestSupport::Component;
using TestSupport::Contrast;
using TestSupport::Over;
using TestSupport::ParseColour;
using TestSupport::ReadPanel;
using TestSupport::Rgba;

struct Label {
    std::string path;
    Rgba text;
    std::vector<Rgba> behind;  // image colours from the nearest outwards
};

void CollectLabels(const json& node, const std::string& path, std::vector<Rgba> behind, std::vector<Label>& out) {
    const std::string here = path.empty() ? node.value("name", "?") : path + "/" + node.value("name", "?");
    if (const json* image = Component(node, "Image")) behind.insert(behind.begin(), ParseColour(ColourOf(*image)));
    if (const json* text = Component(node, "Text")) out.push_back({here, ParseColour(ColourOf(*text)), behind});
    if (node.contains("children"))
        for (const auto& child : node["children"]) CollectLabels(child, here, behind, out);
}

}  // namespace

TEST(MessageBoardLook, EveryLabelReachesAContrastOfFourAndAHalfToOne) {
    // Whatever the scene behind shows: each label is checked over black and over white.
    const Rgba scenes[] = {{0, 0, 0, 1}, {1, 1, 1, 1}};
    for (const char* panel : {"ConfirmPopupPanel", "DialoguePopupPanel", "NotificationPopupPanel"}) {
        std::vector<Label> labels;
        CollectLabels(ReadPanel(panel), "", {}, labels);
        ASSERT_FALSE(labels.empty()) << panel;
        for (const Label& label : labels) {
            for (const Rgba& scene : scenes) {
                Rgba background = scene;
                for (auto it = label.behind.rbegin(); it != label.behind.rend(); ++it) background = Over(*it, background);
                const double ratio = Contrast(Over(label.text, background), background);
                EXPECT_GE(ratio, 4.5) << label.path << " over a " << (scene[0] > 0 ? "white" : "black") << " scene";
            }
        }
    }
    // The check itself: white on the old orange was about 2.1:1.
    EXPECT_NEAR(Contrast(ParseColour("#ffffff"), ParseColour("#f2a23a")), 2.1, 0.05);
}

TEST(MessageBoardLook, ModalBoardsDimTheWholeSceneBehindThem) {
    for (const char* panel : {"ConfirmPopupPanel", "DialoguePopupPanel"}) {
        SCOPED_TRACE(panel);
        const json root = ReadPanel(panel);
        const json* blocker = nullptr;
        for (const auto& child : root["children"])
            if (child.value("name", "") == "Blocker") blocker = &child;
        ASSERT_NE(blocker, nullptr);
        const json* rect = Component(*blocker, "RectTransform");
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ((*rect)["fields"]["anchorMin"], json::array({0, 0}));
        EXPECT_EQ((*rect)["fields"]["anchorMax"], json::array({1, 1}));
        const json* image = Component(*blocker, "Image");
        ASSERT_NE(image, nullptr);
        const Rgba dim = ParseColour(ColourOf(*image));
        EXPECT_GE(dim[3], 0.4) << "the scene shows through at most 60 %";
        EXPECT_LE(std::max({dim[0], dim[1], dim[2]}), 0.1) << "dark, so it dims rather than tints";
        // The blocker is drawn first, under the board.
        EXPECT_EQ(root["children"][0].value("name", ""), "Blocker");
    }
}
