#pragma once
// VisibilityReview: how much of what the player must see the touch controls hide, measured over the
// autopilot's campaign. After every frame it takes the screen silhouette of the hero (the rider in
// the lane stages) and of every threat (enemies, spiders, the boss, its root waves and mire mark,
// pits, spore vents, lane hazards, the warden and its shots) and measures with TouchSafeZone the
// share of it left visible outside the touch controls' rectangles: the stick and the two right
// buttons of the side-scrolling stages at each of their size presets (the buttons scale about their
// centres, the stick does not), and the gauntlet's Jump and Shoot buttons, which have no presets.
//
// A silhouette is the bounding box of the opaque pixels of a sprite's current frame, placed as the
// renderer draws it and cut to the screen; a pit is its marker's box over the gap (the marker's rim
// ticks down into the water's top). What is kept, per stage:
//  - the hero's least visible share in play, and apart from it during the scripted entry walk (its
//    start and end are pinned: the walk starts at the art's left edge and ends at the spawn root);
//  - for each threat with a tell (regular enemies, the boss, the spore vents) the share at the start
//    of each tell, the worst of them reported; for every threat the share at the first frame it stands
//    wholly on screen (for root waves and shots: their first frame shown);
//  - in the lane stages also the rider's and the prizes' least share outside the HUD's plates.
//
// Frames: with a folder given it saves the moments the review cares about (the boss retry, a spider
// half sunk in the mud, the mire's spider gauntlet, a lane hazard entering, the rider jumping from
// the top lane), each once.
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/rect2.h"

namespace kel {

struct AtlasRegion;
class CanvasItem;
class LaneStageDirector;
class Node;
class Renderer;
class SceneTree;

class VisibilityReview {
public:
    // Size presets of the side-scrolling controls, small, default and large.
    static constexpr int PRESETS = 3;
    static constexpr int DEFAULT_PRESET = 1;
    using Shares = std::array<double, PRESETS>;

    VisibilityReview(SceneTree& tree, std::string frames_dir);

    // After each frame: the scene the autopilot calls it (a stage id or the landing screen) and the
    // ticks it has spent in it.
    void observe(const std::string& scene_name, uint64_t scene_ticks);
    // The table, as Markdown rows, in the order the stages were played.
    void print(std::FILE* out) const;
    // Frames written so far.
    const std::vector<std::string>& frames_written() const { return _frames_written; }

    // One measured moment of one subject.
    struct Row {
        std::string subject;
        std::string moment;   // "least in play", "tell (worst of 3)", "first wholly on screen", ...
        std::string against;  // "touch" or "HUD"
        uint64_t tick = 0;    // ticks into the stage of the reported moment
        Shares shares{1.0, 1.0, 1.0};
        bool presets = true;  // false: the controls have no size presets (one value for all)
        int count = 0;        // moments taken (the worst one is reported)
        std::string key;
        bool measured = true;  // false: every moment of it fell off screen
        int off_screen = 0;    // tells that began with the threat wholly off screen
    };
    // The rows of a stage, in the order the subjects first showed.
    std::vector<Row> rows_for(const std::string& stage) const;

private:
    struct Stage {
        std::string name;
        std::vector<Row> rows;
        std::map<std::string, size_t> index;  // key -> row
    };
    // Per-object state kept between frames.
    struct Seen {
        bool on_screen_done = false;
        bool was_visible = false;
        std::string last_state;
    };

    Stage& _stage(const std::string& name);
    // Takes a moment for a row: the least of the moments taken (each preset on its own when least is
    // set, else the whole moment whose default share is the least).
    void _take(Stage& stage, const std::string& key, const std::string& subject, const std::string& moment,
               const std::string& against, const Shares& shares, bool presets, bool per_preset_least);
    // A tell that began with its threat wholly off screen: hidden by the screen's edge, not a control.
    void _take_off_screen(Stage& stage, const std::string& key, const std::string& subject);
    Shares _measure(const Rect2& subject) const;
    double _outside(const Rect2& subject, const std::vector<Rect2>& exclusions) const;

    // The screen rectangles: the touch controls per preset, and the HUD's plates shown now.
    void _read_controls(Node& scene);
    void _read_hud(Node& scene);

    std::optional<Rect2> _silhouette(const CanvasItem& item) const;
    Rect2 _opaque_bounds(const AtlasRegion& region) const;
    std::optional<Rect2> _screen_box(const CanvasItem& item, const Rect2& local) const;
    static std::optional<Rect2> _on_screen(const Rect2& r);
    static bool _wholly_on_screen(const Rect2& r);

    void _observe_side(Node& scene, Stage& stage);
    void _observe_gauntlet(Node& scene, Stage& stage);
    void _observe_bonus(Node& scene, Stage& stage);
    // The rider (in play) and the prizes of a lane stage; true when the rider was on screen.
    bool _observe_rider_and_prizes(LaneStageDirector& d, Stage& stage);
    void _threat(Stage& stage, const CanvasItem& item, ObjectId id, const std::string& subject,
                 const std::string& group_key, bool tell_started);
    void _save_frame(const std::string& name);

    SceneTree& _tree;
    Renderer& _renderer;
    std::string _frames_dir;
    std::vector<Stage> _stages;
    std::string _scene_name;
    uint64_t _tick = 0;
    std::array<std::vector<Rect2>, PRESETS> _controls;
    bool _controls_have_presets = true;
    std::vector<Rect2> _hud;
    // Per object and part (0 the object itself; the boss's root waves and mire mark, a vent's state).
    std::map<std::pair<ObjectId, int>, Seen> _seen;
    std::map<std::string, int> _numbering;  // subject kind -> instances numbered so far in the stage
    std::map<ObjectId, std::string> _names;
    mutable std::map<std::tuple<uint64_t, int, int, int, int>, Rect2> _opaque_cache;
    // The boss retry frame: a life lost in the boss fight, then a boss again.
    int _boss_lives = -1;
    ObjectId _lost_boss_id = 0;
    int _retry_frame_countdown = -1;
    static constexpr int RETRY_WINDOW_TICKS = 180;
    int _retry_ticks_left = 0;
    int _gauntlet_frame_countdown = -1;
    std::vector<std::string> _frames_written;
    std::map<std::string, bool> _frame_taken;
};

}  // namespace kel
