#pragma once
// Registration of the stage runtime's scene node types (StageLoader, StageDirector), so that stage
// scene files can name them. The game boot calls it once; calling it again is harmless.
namespace kel {

void register_stage_types();

}  // namespace kel
