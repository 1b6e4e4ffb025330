#pragma once
// Registers every engine node type that scene files may name (sprites, cameras, layers, bodies,
// areas, widgets) and the engine's resource classes. Idempotent.
namespace kel {

void register_engine_types();

}  // namespace kel
