#pragma once
// Registers the interface's scene node types (the landing screen and the stand-in stages) so
// scene files can name them. Idempotent.
namespace kel {

void register_ui_types();

}  // namespace kel
