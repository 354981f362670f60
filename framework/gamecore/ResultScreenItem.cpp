/*
 * Formats result screen items as one-line text, adding the detail that belongs to the item's type.
 */
#include "framework/gamecore/ResultScreenItem.h"

namespace Movra::GameCore::Main {

const char* ToString(ResultScreenType type) {
    switch (type) {
        case ResultScreenType::Undefined: return "Undefined";
        case ResultScreenType::Result: return "Result";
        case ResultScreenType::Module: return "Module";
        case ResultScreenType::UiPanel: return "UiPanel";
    }
    // Reached by a value outside the enumerators, such as an integer cast to the type, since the
    // switch has no default.
    return "Undefined";
}

std::string ResultScreenItem::ToString() const {
    // The Main:: prefix is needed because the plain name would find this member function, which
    // takes no argument.
    std::string text = std::string("[ResultScreenItem m_resultType=") + Main::ToString(m_resultType);
    if (m_resultType == ResultScreenType::Module) text += " m_moduleName=" + m_moduleName;
    else if (m_resultType == ResultScreenType::UiPanel) text += " m_panelReference=" + (m_panelReference.IsSet() ? m_panelReference.key.value : std::string("null"));
    return text + "]";
}

}  // namespace Movra::GameCore::Main
