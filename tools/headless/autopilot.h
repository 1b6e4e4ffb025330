#pragma once
// Autopilot: plays the packaged campaign as a player would, from the landing screen through the
// five stages and back, through input actions and touches only. Each kind of scene has a policy
// that reads the game's public state (where the hero stands, what is in reach, what lies ahead) to
// choose what to press; no policy calls the game's rules or changes its state. The automatic
// hand-offs between stages run on their own, and a run is never restarted.
//
// The driver calls before_frame() before each frame; the autopilot then presses and releases
// actions for that frame's tick. done() turns true once the campaign is back on the landing screen
// and that screen has settled.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace kel {

class Input;
class Node;
class SceneTree;

// What a policy may do in a frame: hold or let go of actions, tap them, touch the screen (logical
// pixels). A tap is pressed for one tick and let go before the next.
class PilotHands {
public:
    explicit PilotHands(Input& input) : _input(input) {}

    void hold(std::string_view action, bool down);
    bool holding(std::string_view action) const { return _held.count(std::string(action)) > 0; }
    void tap(std::string_view action);
    // A finger down now, lifted on the next frame.
    void touch(Vector2 point);
    // A finger down at from, dragged to to over the next frames, then lifted.
    void swipe(Vector2 from, Vector2 to, int frames = 4);
    bool swiping() const { return _swipe_frame >= 0; }
    // Lets go of everything held (a new scene starts with empty hands).
    void release_everything();

    // Called by the autopilot at the start of each frame: ends last frame's taps and touches and
    // moves a swipe on.
    void begin_frame();

private:
    Input& _input;
    std::set<std::string> _held;
    std::vector<std::string> _tapped;
    bool _touching = false;
    Vector2 _touch_point;
    Vector2 _swipe_from;
    Vector2 _swipe_to;
    int _swipe_frames = 0;
    int _swipe_frame = -1;
};

// One scene kind's way of playing. step() runs once a frame while its scene is current.
class ScenePolicy {
public:
    virtual ~ScenePolicy() = default;
    virtual void step(Node& scene, PilotHands& hands, uint64_t scene_ticks) = 0;
};

// What a stage cost the autopilot: the hits it took (each drop of the hero's health or of the lane
// rider's integrity) and the campaign lives it lost there.
struct StageTally {
    std::string stage;
    int hits = 0;
    int lives_lost = 0;
};

class Autopilot {
public:
    static constexpr const char* LANDING = "ui/landing_screen";
    // A scene's first screen: the frame after this many ticks in it (the fade-in is 15 ticks).
    static constexpr uint64_t FIRST_SCREEN_TICKS = 30;
    // Ticks the landing screen shows at the end before the autopilot calls the campaign done.
    static constexpr uint64_t SETTLE_TICKS = 40;

    // start_at: empty for PLAY (the whole campaign), or the stage whose landing-screen button it taps.
    explicit Autopilot(SceneTree& tree, std::string start_at = "");
    static bool is_stage_id(std::string_view id);
    ~Autopilot();
    // In the stage-02 boss fight the hero first stands still until it has lost a life (a review of
    // the boss retry); off by default.
    void set_lose_one_boss_life(bool on) { _lose_one_boss_life = on; }

    void before_frame();
    bool done() const { return _done; }
    // The scenes entered so far: LANDING or a stage id.
    const std::vector<std::string>& scenes() const { return _scenes; }
    // Frames stepped in the current scene so far.
    uint64_t scene_ticks() const { return _scene_ticks; }
    // Non-empty when the frame about to run shows a scene's first screen: the name to save it under
    // ("first_screen_swamp_walk_01", "landing_screen_end").
    const std::string& screen_due() const { return _screen_due; }
    // The landing screen's record line when the campaign was done.
    const std::string& record_line() const { return _record_line; }
    // One entry per stage entered, in order.
    const std::vector<StageTally>& tallies() const { return _tallies; }

private:
    std::string _identify(Node& scene) const;
    std::unique_ptr<ScenePolicy> _policy_for(Node& scene, const std::string& id) const;
    void _count_losses(Node& scene);

    SceneTree& _tree;
    PilotHands _hands;
    std::string _start_at;
    ObjectId _scene_id = 0;
    std::string _scene_name;
    std::unique_ptr<ScenePolicy> _policy;
    uint64_t _scene_ticks = 0;
    std::vector<std::string> _scenes;
    std::string _screen_due;
    std::string _record_line;
    std::vector<StageTally> _tallies;
    int _last_vitals = -1;  // health or integrity seen last frame; -1 when none
    int _last_lives = -1;
    bool _done = false;
    bool _lose_one_boss_life = false;
};

}  // namespace kel
