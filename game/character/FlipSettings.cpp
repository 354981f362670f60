/*
 * Registers the jump tunables and their two ability decorators as configuration assets, and picks
 * which of them is in force. The controller takes all three from the container and hands one out
 * as IFlipSettings. A decorator answers from its own base pointer, not from the controller's, so
 * both must refer to the same asset if they are to agree.
 */
#include "game/character/FlipSettings.h"

#include "game/character/FlipSettingsController.h"
#include "game/character/FlipSettingsDecorator.h"

namespace Game::Character {

// Defined out of line so that, under the Itanium C++ ABI, each class's virtual table is emitted in
// this one place.
IFlipSettings::~IFlipSettings() = default;
FlipSettings::~FlipSettings() = default;
FlipSettingsDecorator::~FlipSettingsDecorator() = default;
JetpackSettingsDecorator::~JetpackSettingsDecorator() = default;
TrampolineSettingsDecorator::~TrampolineSettingsDecorator() = default;

// The two times marked Positive() are upper ends of ranges that start at 0 in FlipController::Map;
// zero would leave an empty range and jump straight to the curve's end. A negative speed limit
// would turn the hips' velocity round when clamped.
RAGFLIP_CONFIG(FlipSettings, "Game.Character.FlipSettings")
    .Field("baseForceCurve", &FlipSettings::baseForceCurve)
    .Field("baseUpForceCurve", &FlipSettings::baseUpForceCurve)
    .Field("addAngleForce", &FlipSettings::addAngleForce)
    .Field("forceHoldTime", &FlipSettings::forceHoldTime).Positive()
    .Field("maxVelocityMagnitude", &FlipSettings::maxVelocityMagnitude).NonNegative()
    .Field("baseTorqueForce", &FlipSettings::baseTorqueForce)
    .Field("toruqeVector", &FlipSettings::toruqeVector)
    .Field("magnetHipsLocalRotation", &FlipSettings::magnetHipsLocalRotation)
    .Field("magnetTorque", &FlipSettings::magnetTorque)
    .Field("airTorqueCurve", &FlipSettings::airTorqueCurve)
    .Field("airTimeThreshold", &FlipSettings::airTimeThreshold).NonNegative()
    .Field("torqueAccelerationTime", &FlipSettings::torqueAccelerationTime).Positive()
    .Field("startTimeForUseAirTorque", &FlipSettings::startTimeForUseAirTorque).NonNegative()
    .Field("airTorqueVector", &FlipSettings::airTorqueVector)
    .Field("accumulateForceAfterMagneted", &FlipSettings::accumulateForceAfterMagneted)
    .Field("landingOnLeg", &FlipSettings::landingOnLeg)
    .Field("angleForStibilize", &FlipSettings::angleForStibilize)
    .Field("canDoubleJump", &FlipSettings::canDoubleJump);

// The percentage is added to the base: 20 turns a jump strength of 5 into 6.
RAGFLIP_CONFIG(JetpackSettingsDecorator, "Game.Character.JetpackSettingsDecorator")
    .Field("flipSettings", &JetpackSettingsDecorator::flipSettings)
    .Field("increaseJumpForcePercent", &JetpackSettingsDecorator::increaseJumpForcePercent)
    .Field("levelToAvailable", &JetpackSettingsDecorator::levelToAvailable)
    .Field("addAngleForceToMain", &JetpackSettingsDecorator::addAngleForceToMain);

RAGFLIP_CONFIG(TrampolineSettingsDecorator, "Game.Character.TrampolineSettingsDecorator")
    .Field("flipSettings", &TrampolineSettingsDecorator::flipSettings)
    .Field("addAngleForceToMain", &TrampolineSettingsDecorator::addAngleForceToMain);

// Looked up on every getter call, so a base assigned later is used at once. The fallback is shared
// by all decorators and must stay unchanged, which is why it is const.
const FlipSettings& FlipSettingsDecorator::Base() const {
    static const FlipSettings fresh;
    return flipSettings ? *flipSettings : fresh;
}

// Overwrites all three pointers, including any set beforehand.
void FlipSettingsController::Inject(Engine::DI::Container& container) {
    flipSettings = container.TryResolve<FlipSettings>();
    jetpackSettingsDecorator = container.TryResolve<JetpackSettingsDecorator>();
    trampolineSettingsDecorator = container.TryResolve<TrampolineSettingsDecorator>();
}

// The result can be null when no base is bound; FlipController::Settings() covers that case with
// default values.
std::shared_ptr<IFlipSettings> FlipSettingsController::GetFlipSettings(EAbilityType abilityType) const {
    if (abilityType == EAbilityType::Trampoline && trampolineSettingsDecorator) return trampolineSettingsDecorator;
    if (abilityType == EAbilityType::Jetpack && jetpackSettingsDecorator) return jetpackSettingsDecorator;
    return flipSettings;
}

}  // namespace Game::Character
