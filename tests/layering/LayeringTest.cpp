/*
 * Checks the layering rules from two sides: the real source tree and link graph must show no
 * breach, and small made-up inputs with known answers prove that the checkers can find one.
 * Breaches in the real tree are added as failures one by one, so a single run lists them all. The
 * made-up tree lives in a temporary directory, the made-up graph in a string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layering/IncludeRules.h"
#include "tests/layering/LinkRules.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Layering, NoIncludeOfTheSourceTreeRunsUpALayerOrReachesForGlOrSdl) {
    // A wrong source path would give an empty scan and a pass, since absent layer folders are
    // skipped; this stops that.
    ASSERT_TRUE(std::filesystem::is_directory(TestSupport::SourceDir() / "engine/core"));
    for (const auto& violation : Layering::FindIncludeViolations(TestSupport::SourceDir()))
        ADD_FAILURE() << Layering::Describe(violation);
}

TEST(Layering, ABreakingIncludeIsNamedByFileAndLine) {
    TestSupport::TempDir root;
    auto write = [&](const std::string& relative, const std::string& text) {
        const auto path = root.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    write("engine/core/Up.h", "#pragma once\n#include <vector>\n#include \"framework/ui/UIManager.h\"\n");
    // Nothing here is reported: engine/render may use both system headers, and the last include
    // stays in its own layer.
    write("engine/render/Gl.cpp", "#include <epoxy/gl.h>\n#include <SDL.h>\n#include \"engine/core/Log.h\"\n");
    // The first line starts with '/', not '#', so only the spaced-out second one is parsed.
    write("framework/ui/Window.cpp", "// #include \"app/Application.h\" is only a comment\n  #  include <SDL2/SDL_video.h>\n");
    write("game/flow/Flow.h", "#include \"framework/ui/UIManager.h\"\n#include \"app/AppOptions.h\"\n");
    write("game/flow/Draw.cpp", "\n\n#include <epoxy/gl.h>\n");
    write("app/main.cpp", "#include \"game/flow/Flow.h\"\n#include <SDL.h>\n");

    std::vector<std::string> described;
    for (const auto& violation : Layering::FindIncludeViolations(root.Path()))
        described.push_back(Layering::Describe(violation));
    const std::string system = "GL and SDL headers belong to engine/render, engine/input, engine/platform and app";
    // Exact order matters: layers in table order, then sorted paths, so Draw.cpp precedes Flow.h
    // though it was written later.
    EXPECT_EQ(described, (std::vector<std::string>{
                             "engine/core/Up.h:3: includes \"framework/ui/UIManager.h\": engine may not include framework",
                             "framework/ui/Window.cpp:2: includes \"SDL2/SDL_video.h\": " + system,
                             "game/flow/Draw.cpp:3: includes \"epoxy/gl.h\": " + system,
                             "game/flow/Flow.h:2: includes \"app/AppOptions.h\": game may not include app",
                         }));
}

TEST(Layering, UsageClosureFollowsInterfacesButNotLinkOnlyLibraries) {
    const auto graph = Layering::ReadLinkGraph(
        "fw|direct|engine_ui;fmt\n"
        "engine_ui|interface|engine_input;engine_core\n"
        "engine_input|interface|engine_core;$<LINK_ONLY:PkgConfig::SDL2>\n"
        "engine_core|interface|fmt\n"
        "stand_in|interface|engine_core\n");
    const auto closure = Layering::UsageClosure(graph, "fw");
    EXPECT_EQ(closure.count("PkgConfig::SDL2"), 0u) << "private to engine_input";
    ASSERT_EQ(closure.count("engine_core"), 1u);
    // engine_input offers engine_core too, but engine_ui's list was handled first and the first
    // chain is kept.
    EXPECT_EQ(closure.at("engine_core"), "fw -> engine_ui -> engine_core");
    EXPECT_EQ(closure.size(), 4u);  // engine_ui, fmt, engine_input, engine_core
    // stand_in has no direct line, so its closure starts from its interface.
    EXPECT_EQ(Layering::UsageClosure(graph, "stand_in").count("fmt"), 1u);
}

TEST(Layering, NoFrameworkOrGameLibraryLinksTheGlBackendEpoxyOrSdl) {
    std::ifstream in(RAGFLIP_LINK_GRAPH_PATH);
    ASSERT_TRUE(in) << RAGFLIP_LINK_GRAPH_PATH;
    std::stringstream text;
    text << in.rdbuf();
    const auto graph = Layering::ReadLinkGraph(text.str());
    // Proves the graph is read: the renderer really carries what is forbidden above it.
    const auto render = Layering::UsageClosure(graph, "ragflip_engine_render");
    EXPECT_EQ(render.count("ragflip_engine_graphics"), 1u);
    // The loop below would pass on an empty map without checking anything, so one known target has
    // to be there.
    ASSERT_TRUE(graph.direct.count("ragflip_framework_ui"));

    const std::vector<std::string> forbidden = {"ragflip_engine_render", "PkgConfig::EPOXY", "PkgConfig::SDL2",
                                                "PkgConfig::SDL2_TTF", "PkgConfig::SDL2_IMAGE",
                                                "PkgConfig::SDL2_MIXER"};
    for (const auto& [target, libraries] : graph.direct) {
        // Only framework and game targets are held to the rule; others, such as the renderer
        // itself, are skipped by name prefix.
        if (target.rfind("ragflip_framework_", 0) != 0 && target.rfind("ragflip_game_", 0) != 0) continue;
        const auto closure = Layering::UsageClosure(graph, target);
        for (const auto& library : forbidden)
            if (auto it = closure.find(library); it != closure.end()) ADD_FAILURE() << target << " links " << it->second;
    }
}

}  // namespace
