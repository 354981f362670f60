/*
 * Defines the configuration asset's defaulted destructor outside the class.
 */
#include "game/level/TrampolineConfig.h"

namespace Test {

TrampolineConfig::~TrampolineConfig() = default;

}  // namespace Test
