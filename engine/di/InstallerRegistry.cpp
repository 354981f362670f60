/*
 * Keeps one process-wide table from installer name to factory; Create runs the stored factory on
 * every call, so the table itself holds no installers.
 */
#include "engine/di/InstallerRegistry.h"

#include <algorithm>
#include <map>

namespace Engine::DI {

namespace {

// A function-local table: registrations run during static initialisation,
// in whatever order the linker chose.
std::map<std::string, InstallerRegistry::Factory, std::less<>>& Table() {
    static std::map<std::string, InstallerRegistry::Factory, std::less<>> table;
    return table;
}

}  // namespace

void InstallerRegistry::Register(std::string name, Factory factory) { Table()[std::move(name)] = std::move(factory); }

std::shared_ptr<Installer> InstallerRegistry::Create(std::string_view name) {
    // The transparent comparator std::less<> lets find take the string_view directly, without
    // building a temporary std::string.
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second();
}

bool InstallerRegistry::Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> InstallerRegistry::Names() {
    std::vector<std::string> names;
    // Walking a std::map yields the names in ascending order, whatever order they were registered
    // in.
    for (const auto& [name, factory] : Table()) names.push_back(name);
    return names;
}

}  // namespace Engine::DI
