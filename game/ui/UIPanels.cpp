/*
 * Ties panel class names to asset ids and hands the table to the framework's panel registry. The
 * ids are named constants, so a row reads as class against panel, and classes without a panel of
 * their own share one placeholder id. Register publishes the table under the name of this
 * registry.
 */
#include "game/ui/UIPanels.h"

namespace Game::UI {

namespace {
// Being constexpr, these pointers are ready before the map below is built during static
// initialisation.
constexpr const char* kLoading = "ff2bb62757073c44e4a0f644820a2dd1";
constexpr const char* kConfirm = "4949a4f2d867d0eb2dcf975d85488cc7";
constexpr const char* kDialogue = "d2e5c009703bf5ac27d6df969af659e1";
constexpr const char* kNotification = "efd548e07f240b06d76844830c6fcbb9";
constexpr const char* kMenu = "69db50b0555876a4f34cfcc66ffe9153";
constexpr const char* kGame = "edd85ceffb3e243588b4d9e28e09c333";
constexpr const char* kDefeat = "9e6305ab4bb8b2023ed6f1e7b5e30d63";
constexpr const char* kFold = "ea73678e95c28d5ae21a6302b183a42d";
constexpr const char* kCoins = "0cc9e6fcf6eec6135c3e5b58f8260d80";
constexpr const char* kGameCoins = "c54574a945b119fb838aadf511cda3dc";
constexpr const char* kResult = "e42d59493b71ba42a74f4c9f01f2b657";
constexpr const char* kLose = "afd0dff1c1565b8f05eff3a925017bf5";
constexpr const char* kRestart = "fff6099ac9d72f69022368ab3359bb2e";
// An alias of the header's constant, so the placeholder id is written in one place only.
constexpr const char* kPlaceholder = UIPanels::kPlaceholderPanel;
}  // namespace

// The keys are plain strings, so the compiler cannot catch a misspelt class name. To give a
// placeholder row its real panel, change its value and leave the key as it is.
const Movra::UI::PanelGuidMap UIPanels::Panels = {
    {"Game.UI.Panels.Menu.CustomMenuPanel", kMenu},
    {"Game.UI.Panels.Game.GamePanel", kGame},
    {"Game.UI.Panels.Defeat.DefeatPanel", kDefeat},
    {"Game.UI.Panels.WIn.WinPanel", kPlaceholder},
    {"Game.UI.Panels.Reward.RewardPanel", kPlaceholder},
    {"Game.UI.Panels.Fold.FoldPanel", kFold},
    {"Game.UI.Panels.Settings.CustomSettingsPanel", kPlaceholder},
    {"Game.UI.Panels.Shop.ShopPanel", kPlaceholder},
    {"Game.Tutorial.UI.TutorialPanel", kPlaceholder},
    {"UI.Panels.CustomCoinsPanel", kCoins},
    {"UI.Panels.CustomGameCoinsPanel", kGameCoins},
    {"Movra.ResultScreen.ResultPanel", kResult},
    {"Movra.ResultScreen.RestartPanel", kRestart},
    {"Movra.ResultScreen.LosePanel", kLose},
    {"Meta.UI.MessageBoards.LoadingPanel", kLoading},
    {"Movra.Modules.Core.UI.MessageBoards.ConfirmPopupPanel", kConfirm},
    {"Movra.Modules.Core.UI.MessageBoards.DialoguePopupPanel", kDialogue},
    {"Movra.Modules.Core.UI.MessageBoards.NotificationPopupPanel", kNotification},
};

// Passes the address of a static map, which stays valid until the program exits; a repeated call
// passes the same name and address.
void UIPanels::Register() { Movra::UI::UIPanelsGuidProviders::Register("Game.UI.UIPanels", &Panels); }

}  // namespace Game::UI
