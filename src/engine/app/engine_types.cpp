/*
 * Fills the node type registry in one call: the registry's own engine types first, then the
 * drawing and physics nodes, then the widgets through Gui. Each string is the name scene files
 * use, so changing one breaks the scenes that contain it.
 */
#include "engine/app/engine_types.h"

#include "engine/physics/area_2d.h"
#include "engine/physics/kinematic_body_2d.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/sprite2d.h"
#include "engine/resource/node_type_registry.h"
#include "engine/ui/gui.h"

namespace kel {

void register_engine_types() {
    NodeTypeRegistry::ensure_engine_types();
    register_node_type<Sprite2D>("Sprite2D");
    register_node_type<AnimatedSprite2D>("AnimatedSprite2D");
    register_node_type<Camera2D>("Camera2D");
    register_node_type<CanvasLayer>("CanvasLayer");
    register_node_type<StaticBody2D>("StaticBody2D");
    register_node_type<KinematicBody2D>("KinematicBody2D");
    register_node_type<Area2D>("Area2D");
    Gui::register_types();
}

}  // namespace kel
