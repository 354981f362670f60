#include "framework/data/DataModelsLoader.h"

#include "framework/commands/ActionCommand.h"
#include "framework/data/DataModel.h"

namespace Movra::Storage {

size_t DataModelsLoader::AddLoadSteps(Engine::DI::Container& container, Core::Commands::SequenceCommand& sequence,
                                      std::function<void()> afterEach) {
    size_t count = 0;
    for (const auto& model : container.ResolveAll<DataModel<>>()) {
        auto loader = model->GetLoader();
        if (!loader) continue;
        // A model that cannot load keeps its defaults (its stored text kept
        // aside) and never stops the others: stopping would leave them on
        // defaults too, and the next save would overwrite their records.
        auto step = std::make_shared<Core::Commands::ActionCommand>([loader, afterEach](auto done) {
            loader->Completed.Add([done, afterEach](Core::Commands::ICommand&, bool) {
                if (afterEach) afterEach();
                done(true);
            });
            loader->Execute();
        });
        sequence.Add(step);
        ++count;
    }
    return count;
}

std::shared_ptr<Core::Commands::AbstractCommand> DataModelsLoader::GetLoader() {
    auto sequence = std::make_shared<Core::Commands::SequenceCommand>();
    if (!m_container) return sequence;
    auto done = std::make_shared<size_t>(0);
    auto total = std::make_shared<size_t>(0);
    *total = AddLoadSteps(*m_container, *sequence, [this, done, total] {
        ++*done;
        m_progress.SetValue(*total ? static_cast<float>(*done) / static_cast<float>(*total) : 1.0f);
    });
    if (*total == 0) m_progress.SetValue(1.0f);
    return sequence;
}

}  // namespace Movra::Storage
