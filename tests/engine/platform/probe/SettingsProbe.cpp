// Opens the settings store of a data folder the way the game does and says
// what it saw, so tests can run it as another (unprivileged) user:
//   settings_probe <data folder>
// prints "coins=<int>", "name=<string>", then sets coins to 99 and prints
// "save=<0|1>" and "after=<int>". The store's own log goes to stderr.
#include <cstdio>

#include "engine/platform/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_probe <data folder>\n");
        return 2;
    }
    auto store = Engine::Platform::OpenSettingsStore(argv[1]);
    std::printf("coins=%d\n", store->GetInt("coins", -1));
    std::printf("name=%s\n", store->GetString("name", "<none>").c_str());
    store->SetInt("coins", 99);
    const bool saved = store->Save();
    std::printf("save=%d\n", saved ? 1 : 0);
    std::printf("after=%d\n", store->GetInt("coins", -1));
    std::fflush(stdout);
    return 0;
}
