#pragma once

namespace App {

// What the window shows until the game's own scenes take over: lit
// primitives on a ground plane, a wobbling procedural mesh, a fountain of
// particles, fog and a sky, and a UI panel with a title, an image of an
// off-screen preview camera and a button. Built in the World's active scene.
void BuildDemoScene();

}  // namespace App
