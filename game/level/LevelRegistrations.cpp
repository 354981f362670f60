// The level's component and configuration types, as templates and assets name them.

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ConfigAsset.h"
#include "engine/scene/Template.h"
#include "game/level/Coins/CoinItem.h"
#include "game/level/Coins/CoinsController.h"
#include "game/level/CustomLevelView.h"
#include "game/level/LevelTriggers.h"
#include "game/level/Obstacles/FireRingObstacle.h"
#include "game/level/Obstacles/FireRingSuccessTrigger.h"
#include "game/level/Obstacles/ObstacleCollisionEffectHandler.h"
#include "game/level/Obstacles/ObstacleRotation.h"
#include "game/level/Obstacles/ObstacleTrajectoryMovement.h"
#include "game/level/Obstacles/ObstaclesController.h"
#include "game/level/Obstacles/PushCollider.h"
#include "game/level/ReviveLogic/ObstacleTrigger.h"
#include "game/level/ReviveLogic/RevivePoint.h"
#include "game/level/ReviveLogic/RevivePointsController.h"
#include "game/level/TrampolineConfig.h"

namespace Movra::GameCore::Gameplay {

namespace {

using namespace Obstacles;
using namespace Coins;
using namespace ReviveLogic;
using Engine::ForceMode;

// The strings are the spellings that data uses, paired by hand with the values. Renaming an
// enumerator in C++ leaves existing data valid as long as its string stays the same.
RAGFLIP_ENUM(ForceMode, {"Force", ForceMode::Force}, {"Acceleration", ForceMode::Acceleration},
             {"Impulse", ForceMode::Impulse}, {"VelocityChange", ForceMode::VelocityChange});
// A new effect type needs its own pair here before data can name it.
RAGFLIP_ENUM(Effects::VfxType, {"BarrelExplosion", Effects::VfxType::BarrelExplosion},
             {"BoxExplosion", Effects::VfxType::BoxExplosion}, {"CollisionDust", Effects::VfxType::CollisionDust},
             {"CollisionObstacle", Effects::VfxType::CollisionObstacle},
             {"CollisionFireRing", Effects::VfxType::CollisionFireRing});

// The four timings may be 0, which means no wait or blend, but maxCountJump starts at 1, so a
// finale with 0 jumps is outside the allowed range.
RAGFLIP_CONFIG(Test::TrampolineConfig, "Test.TrampolineConfig")
    .Field("delayAfterStartJump", &Test::TrampolineConfig::delayAfterStartJump).NonNegative()
    .Field("maxCountJump", &Test::TrampolineConfig::maxCountJump).AtLeast(1)
    .Field("cameraBlendDuration", &Test::TrampolineConfig::cameraBlendDuration).NonNegative()
    .Field("trampolineActivateDelay", &Test::TrampolineConfig::trampolineActivateDelay).NonNegative()
    .Field("preparePlayerDelay", &Test::TrampolineConfig::preparePlayerDelay).NonNegative();

// Only the authored references are bound. The controllers, the subscribed hero and the delay id
// are runtime state and stay out of the data. Validate can fill the two triggers and the component
// list from the level's children. A level without a finale leaves trampolineAbility empty. The
// type string has to equal what TypeName() returns, so change both together.
RAGFLIP_COMPONENT(CustomLevelView, "Movra.GameCore.Gameplay.CustomLevelView")
    .Field("levelComponents", &CustomLevelView::levelComponents)
    .Field("deathTrigger", &CustomLevelView::deathTrigger)
    .Field("finishTrigger", &CustomLevelView::finishTrigger)
    .Field("startPlayerPoint", &CustomLevelView::startPlayerPoint)
    .Field("finishPoint", &CustomLevelView::finishPoint)
    .Field("trampolineAbility", &CustomLevelView::trampolineAbility);
// Neither trigger has data of its own: listeners attach to OnTriggered at run time. BaseTrigger
// gets no entry because it only serves as their common base.
RAGFLIP_COMPONENT(DeathTrigger, "Movra.GameCore.Gameplay.DeathTrigger");
RAGFLIP_COMPONENT(FinishTrigger, "Movra.GameCore.Gameplay.FinishTrigger");

// Registered in its own right, so a plain obstacle needs no subclass. With obstacleMovement left
// empty, Init() does nothing.
RAGFLIP_COMPONENT(BaseObstacle, "Movra.GameCore.Gameplay.Obstacles.BaseObstacle")
    .Field("obstacleMovement", &BaseObstacle::obstacleMovement);
// A zero vector has no direction to turn about, hence the extra rule on direction. Speed may be 0
// but not negative, so a reversed turn cannot be written as speed -90.
RAGFLIP_COMPONENT(ObstacleRotation, "Movra.GameCore.Gameplay.Obstacles.ObstacleRotation")
    .Field("rotateRoot", &ObstacleRotation::rotateRoot)
    .Field("direction", &ObstacleRotation::direction).NonZeroVector()
    .Field("speed", &ObstacleRotation::speed).NonNegative();
// Only speed carries a range rule. Nothing in this entry demands a moveRoot or a path, so code
// that uses them cannot rely on it for their presence.
RAGFLIP_COMPONENT(ObstacleTrajectoryMovement, "Movra.GameCore.Gameplay.Obstacles.ObstacleTrajectoryMovement")
    .Field("moveRoot", &ObstacleTrajectoryMovement::moveRoot)
    .Field("path", &ObstacleTrajectoryMovement::path)
    .Field("speed", &ObstacleTrajectoryMovement::speed).NonNegative();
RAGFLIP_COMPONENT(ObstaclesController, "Movra.GameCore.Gameplay.Obstacles.ObstaclesController")
    .Field("allObstacles", &ObstaclesController::allObstacles);
// obstacleMovement uses the same key as in the BaseObstacle entry, so both kinds of obstacle are
// authored alike. pushForce cannot be negative, which leaves the sign of the push to
// forceDirection. Unlike the direction of ObstacleRotation, forceDirection has no non-zero rule.
RAGFLIP_COMPONENT(FireRingObstacle, "Movra.GameCore.Gameplay.Obstacles.FireRingObstacle")
    .Field("obstacleMovement", &FireRingObstacle::obstacleMovement)
    .Field("pushForce", &FireRingObstacle::pushForce).NonNegative()
    .Field("forceMode", &FireRingObstacle::forceMode)
    .Field("forceDirection", &FireRingObstacle::forceDirection)
    .Field("fireRingSuccessTrigger", &FireRingObstacle::fireRingSuccessTrigger)
    .Field("successParticle", &FireRingObstacle::successParticle)
    .Field("playerTorchEffect", &FireRingObstacle::playerTorchEffect);
// A cooldown of 0 is allowed.
RAGFLIP_COMPONENT(FireRingSuccessTrigger, "Movra.GameCore.Gameplay.Obstacles.FireRingSuccessTrigger")
    .Field("cooldown", &FireRingSuccessTrigger::cooldown).NonNegative();
// No direction is authored here, unlike on the fire ring; data sets just the strength and one of
// the four force modes named above.
RAGFLIP_COMPONENT(PushCollider, "Movra.GameCore.Gameplay.Obstacles.PushCollider")
    .Field("pushForce", &PushCollider::pushForce).NonNegative()
    .Field("forceMode", &PushCollider::forceMode);
RAGFLIP_COMPONENT(ObstacleCollisionEffectHandler, "Movra.GameCore.Gameplay.Obstacles.ObstacleCollisionEffectHandler")
    .Field("cooldown", &ObstacleCollisionEffectHandler::cooldown).NonNegative()
    .Field("vfxType", &ObstacleCollisionEffectHandler::vfxType);

// coinsCount may be 0, so a coin that adds nothing is valid data; a negative count, which would
// take coins away, is not.
RAGFLIP_COMPONENT(CoinItem, "Movra.GameCore.Gameplay.Coins.CoinItem")
    .Field("pickUpTrigger", &CoinItem::pickUpTrigger)
    .Field("coinsCount", &CoinItem::coinsCount).NonNegative()
    .Field("renderers", &CoinItem::renderers)
    .Field("colliders", &CoinItem::colliders)
    .Field("animator", &CoinItem::animator)
    .Field("pickupParticle", &CoinItem::pickupParticle)
    .Field("idleParticle", &CoinItem::idleParticle);
RAGFLIP_COMPONENT(CoinsController, "Movra.GameCore.Gameplay.Coins.CoinsController")
    .Field("coinItems", &CoinsController::coinItems);

// Has no fields because a revive needs just the point's pose, which comes from its place in the
// level.
RAGFLIP_COMPONENT(RevivePoint, "Movra.GameCore.Gameplay.ReviveLogic.RevivePoint");
// Links the trigger to a revive point by reference, so moving the point in the level needs no
// change here.
RAGFLIP_COMPONENT(ObstacleTrigger, "Movra.GameCore.Gameplay.ReviveLogic.ObstacleTrigger")
    .Field("targetPoint", &ObstacleTrigger::targetPoint);
RAGFLIP_COMPONENT(RevivePointsController, "Movra.GameCore.Gameplay.ReviveLogic.RevivePointsController")
    .Field("obstacleTriggers", &RevivePointsController::obstacleTriggers);

}  // namespace

}  // namespace Movra::GameCore::Gameplay
