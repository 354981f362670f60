#pragma once

namespace Movra::ResultScreen {

// Declares the result screen's components, records and configurations for
// templates and configuration assets, and its data model (idempotent).
void RegisterResultScreenTypes();

}  // namespace Movra::ResultScreen
