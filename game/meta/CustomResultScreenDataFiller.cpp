/*
 * Makes sure the args of every SessionArgs signal hold a LeaderBoardWidgetData record.
 */
#include "game/meta/CustomResultScreenDataFiller.h"

#include "engine/di/Container.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/WidgetData.h"

namespace Game::Meta {

CustomResultScreenDataFiller::CustomResultScreenDataFiller(Engine::DI::Container& container)
    : m_session(container.Signals().Subscribe<Movra::GameCore::Gameplay::SessionArgs>(
          [](Movra::GameCore::Gameplay::SessionArgs& args) { Fill(args); })) {}

// The returned record is dropped on purpose: creating it is the whole effect, and one already
// there is kept.
void CustomResultScreenDataFiller::Fill(Movra::GameCore::Gameplay::SessionArgs& args) {
    (void)args.GetOrCreateWidgetArgs<Movra::ResultScreen::LeaderBoardWidgetData>();
}

}  // namespace Game::Meta
