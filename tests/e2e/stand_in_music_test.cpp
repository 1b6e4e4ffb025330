// The stand-in stages tell the music service where the campaign stands, as the real stages will:
// a lane stage gets its lane loop, stage 02 its traversal, the others the traverse loop.
#include <gtest/gtest.h>

#include <memory>

#include "audio/combat_sfx_manager.h"
#include "audio/music_manager.h"
#include "core/stage_bus.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/scene_tree.h"
#include "support/process_state.h"
#include "ui/placeholder_stage.h"

namespace kel::test {
namespace {

TEST(StandInMusic, EachStandInStagePlaysItsStagesMusic) {
    reset_process_state();
    const std::vector<std::pair<const char*, const char*>> stages = {
        {"blackwater_bonus_run_01", "blackwater_bonus"}, {"swamp_walk_02", "stage02_traversal"},
        {"rootway_gauntlet_04", "rootway_gauntlet"},     {"mire_crossing_05", "traverse"},
        {"swamp_walk_01", "traverse"}};
    SceneTree tree;
    tree.add_service(std::make_unique<StageBus>());
    auto* music = tree.add_service(std::make_unique<MusicManager>());
    tree.add_service(std::make_unique<CombatSFXManager>());
    for (const auto& [stage_id, mode] : stages) {
        auto scene = std::make_unique<PlaceholderStage>(stage_id);
        scene->set_prop("stage_id", Value(stage_id));
        tree.set_current_scene(std::move(scene));
        EXPECT_EQ(music->get_playback_mode(), mode) << stage_id;
        EXPECT_TRUE(music->main_player()->is_sounding()) << stage_id;
        tree.step_frame(1.0 / 60.0);
    }
    reset_process_state();
}

}  // namespace
}  // namespace kel::test
