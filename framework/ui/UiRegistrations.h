#pragma once

namespace Movra::UI {

// Registers the UI framework's component, record and configuration types
// with the template registry and the panel clip properties. Idempotent; call
// before loading panel templates (the linker keeps a static library's
// registrations only when something calls into it).
void RegisterUiFramework();

}  // namespace Movra::UI
