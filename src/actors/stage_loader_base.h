#pragma once
// StageLoaderBase: what the actors see of the stage builder at the root of a side-scrolling stage
// scene. The hero finds it as its nearest ancestor of this class and asks it for the stage's traversal
// obstacles and the arena planes; the HUD finds it as its parent and reads `player`.
//
// Decision: the builder itself (world, hero spawn, camera, stage_ready) is StageLoader in the stage
// runtime (src/stages/), which derives from this base and overrides the plane commands so they also
// move its plane bodies. The base lives here so that nothing in src/actors/ includes src/stages/, and
// so that the hero's own tests and the bare arena can stand a builder up without the stage runtime.
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/node2d.h"
#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace kel {

class PlayerController;
class StageDefinition;
class TraversalObstacleDefinition;

class StageLoaderBase : public Node2D {
public:
    using Node2D::Node2D;
    ~StageLoaderBase() override;

    // The stage's definition; the builder sets it before it spawns the hero.
    std::shared_ptr<const StageDefinition> definition_res;
    // The hero the builder spawned (set before stage_ready); null until then.
    Handle<PlayerController> player;

    PlayerController* get_player() const;

    // The definition's traversal obstacles, unchanged and possibly empty (no definition: empty).
    virtual std::vector<std::shared_ptr<const TraversalObstacleDefinition>> get_traversal_obstacles() const;

    // True while both plane x values are set (neither is NaN).
    bool are_arena_planes_active() const;
    // (min x, max x) of the planes' inner faces, (NaN, NaN) while cleared.
    Vector2 get_arena_planes_x() const;
    // Asserts min_x < max_x ("Arena planes must be ordered"); a refused pair changes nothing.
    virtual void set_arena_planes(double min_x, double max_x);
    virtual void clear_arena_planes();

private:
    double _arena_min_x = std::numeric_limits<double>::quiet_NaN();
    double _arena_max_x = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace kel
