#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/di/Installer.h"

namespace Engine::DI {

// Installers that data can name ("Game.Character.HeroInstaller"): name ->
// factory. A context authored in a template lists installers by these names.
// Register once, next to the installer's definition:
//
//   RAGFLIP_INSTALLER(HeroInstaller, "Game.Character.HeroInstaller");
//
// The same linking rule as for components holds: a library whose installers
// are reached only through data must be linked whole.
class InstallerRegistry {
public:
    using Factory = std::function<std::shared_ptr<Installer>()>;

    // Registers (or replaces) a name.
    static void Register(std::string name, Factory factory);
    // A new installer, or null when the name is unknown.
    static std::shared_ptr<Installer> Create(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
};

template <typename T>
struct InstallerDeclaration {
    explicit InstallerDeclaration(std::string name) {
        InstallerRegistry::Register(std::move(name), [] { return std::shared_ptr<Installer>(std::make_shared<T>()); });
    }
};

}  // namespace Engine::DI

#define RAGFLIP_INSTALLER_CONCAT_INNER(a, b) a##b
#define RAGFLIP_INSTALLER_CONCAT(a, b) RAGFLIP_INSTALLER_CONCAT_INNER(a, b)
#define RAGFLIP_INSTALLER(Type, Name)                                                        \
    static const ::Engine::DI::InstallerDeclaration<Type> RAGFLIP_INSTALLER_CONCAT(ragflipInstaller_, \
                                                                                   __LINE__)(Name)
