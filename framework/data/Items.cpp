/*
 * Registers the two currency classes under the tags stored as "$type", so IItem pointers can be
 * encoded and decoded; run it before either, and keep the tags stable.
 */
#include "framework/data/Items.h"

namespace Modules::Core::Modules::Scripts::Model::Item {

void RegisterItemTypes() {
    using Movra::Storage::RecordTypes;
    RecordTypes::Register<Currency::CoinsCurrency, IItem>("Modules.Core.Modules.Scripts.Model.Item.Currency.CoinsCurrency",
                                                          "Movra.Core.Modules");
    RecordTypes::Register<Currency::CrystalsCurrency, IItem>(
        "Modules.Core.Modules.Scripts.Model.Item.Currency.CrystalsCurrency", "Movra.Core.Modules");
}

}  // namespace Modules::Core::Modules::Scripts::Model::Item
