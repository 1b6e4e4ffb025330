// kelvaro-bonusframes: headless review frames of the bonus token run on its packaged scene.
//
//   kelvaro-bonusframes [OUT_DIR]   (default docs/lanes)
//
// bonus_run_three_tiers_banking.png  the rider banking up a lane with a bronze, a silver and a gold
//                                    prize on the track
// bonus_gold_pickup_burst.png        a gold prize just taken: the burst on the board, "+%d" shown
// bonus_completion_banner.png        the run complete, its banner up and the rider riding out
// A small pilot steers toward the next gold prize in the middle or bottom lane.
#include <filesystem>
#include <set>
#include <string>

#include "../lane_frames.h"
#include "core/stage_lifecycle.h"
#include "engine/render/animated_sprite2d.h"
#include "lanes/bonus_run_model.h"
#include "stages/blackwater_bonus_run_01/bonus_lane_stage_director.h"

namespace {

using namespace kel;

constexpr const char* TOOL = "kelvaro-bonusframes";
constexpr int LIMIT = 60 * 180;

// The next gold prize still ahead of the rider off the top lane (whose rider passes under the HUD's
// status strip), or null.
const BonusTokenDefinition* next_gold(const BonusLaneStageDirector& d) {
    const BonusRunModel& run = *d.run();
    for (const auto& t : d.course->tokens)
        if (t && t->prize_tier == "gold" && t->lane_index > 0 && t->distance > run.distance() &&
            !run.is_token_collected(t->token_id))
            return t.get();
    return nullptr;
}

// One lane step a frame toward the next gold prize's lane.
void pilot(BonusLaneStageDirector& d) {
    const BonusTokenDefinition* gold = next_gold(d);
    const int lane = d.run()->target_lane_index();
    if (gold && gold->lane_index != lane) d.request_lane_step(gold->lane_index < lane ? -1 : 1);
}

// The tiers of the prizes on the track ahead of the rider.
std::set<std::string> tiers_ahead(const BonusLaneStageDirector& d) {
    std::set<std::string> tiers;
    for (const auto& t : d.course->tokens) {
        const AnimatedSprite2D* s = t ? d.prize_sprite(t->token_id) : nullptr;
        if (s && s->is_visible() && s->position().x > 260 && s->position().x < 620) tiers.insert(t->prize_tier);
    }
    return tiers;
}

int golds_taken(const BonusLaneStageDirector& d) {
    int n = 0;
    for (const auto& t : d.course->tokens)
        if (t && t->prize_tier == "gold" && d.run()->is_token_collected(t->token_id)) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/lanes";
    std::filesystem::create_directories(out_dir);
    const std::string user = lane_frames::prepare(TOOL);

    lane_frames::Session<BonusLaneStageDirector> ride;
    if (!ride.start(TOOL, "stages/blackwater_bonus_run_01/blackwater_bonus_run_01.scene.json")) return 1;
    BonusLaneStageDirector& d = *ride.director;
    const auto piloted = [&] { pilot(d); };
    // All three tiers ahead, the opening story banner gone, and a lane above to bank into; the shot
    // halfway into that lane.
    bool ok = ride.run_until([&] {
        return d.run()->elapsed() > 3.0 && tiers_ahead(d).size() == 3 && d.run()->target_lane_index() > 0;
    }, {}, LIMIT);
    ok = ok && d.request_lane_step(LaneStageDirector::UP);
    ok = ok && ride.run_until([&] {
             return d.run()->current_lane_position() < double(d.run()->target_lane_index()) + 0.6;
         }) && ride.save(out_dir, "bonus_run_three_tiers_banking.png");
    // A gold prize taken, the burst still open a moment after.
    const int golds = golds_taken(d);
    ok = ok && ride.run_until([&] { return golds_taken(d) > golds; }, piloted, LIMIT);
    if (ok) ride.run_frames(6);
    ok = ok && ride.save(out_dir, "bonus_gold_pickup_burst.png");
    // The end of the run: the completion banner up, the rider leaving.
    ok = ok && ride.run_until([&] { return d.is_exit_ride_active() && d.lifecycle()->is_completion_banner_visible(); },
                              piloted, LIMIT);
    if (ok) ride.run_frames(20);
    ok = ok && ride.save(out_dir, "bonus_completion_banner.png");
    std::filesystem::remove_all(user);
    return ok ? 0 : 1;
}
