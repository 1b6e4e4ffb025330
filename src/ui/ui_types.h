#pragma once
// Registers the interface's scene node types (landing screen, HUD, touch controls, story presenter) and the HUD
// profile record, so scene and data files can name them. Idempotent.
namespace kel {

void register_ui_types();

}  // namespace kel
