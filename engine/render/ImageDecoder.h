#pragma once

namespace Engine {

// Installs the SDL_image decoder behind Texture2D::Load (PNG, JPEG). The
// renderer installs it when it opens; headless tools call it themselves.
void InstallImageDecoder();

}  // namespace Engine
