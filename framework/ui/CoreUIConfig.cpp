/*
 * Keeps one shared config for the whole process in a function-local static, null until
 * SetApplication stores one.
 */
#include "framework/ui/CoreUIConfig.h"

namespace Movra::UI {

namespace {
std::shared_ptr<CoreUIConfig>& Slot() {
    static std::shared_ptr<CoreUIConfig> config;
    return config;
}
}  // namespace

std::shared_ptr<CoreUIConfig> CoreUIConfig::Application() { return Slot(); }
void CoreUIConfig::SetApplication(std::shared_ptr<CoreUIConfig> config) { Slot() = std::move(config); }

}  // namespace Movra::UI
