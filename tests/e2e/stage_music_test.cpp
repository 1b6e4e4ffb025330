// Each packaged stage scene, opened with the game's services, tells the music service where the
// campaign stands: a lane stage gets its lane loop, stage 02 its traversal, the others the traverse
// loop. The order puts every stage after one whose music differs, where it can.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/actor_types.h"
#include "audio/combat_sfx_manager.h"
#include "audio/music_manager.h"
#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/app/engine_types.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/scene_tree.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "lanes/lane_types.h"
#include "stages/stage_types.h"
#include "support/process_state.h"
#include "ui/ui_types.h"

namespace kel::test {
namespace {

TEST(StageMusic, EachStageScenePlaysItsStagesMusic) {
    reset_process_state();
    register_engine_types();
    register_content_types();
    register_ui_types();
    register_actor_types();
    register_lane_types();
    register_stage_types();
    const std::vector<std::pair<std::string, std::string>> stages = {
        {"blackwater_bonus_run_01", "blackwater_bonus"}, {"swamp_walk_02", "stage02_traversal"},
        {"rootway_gauntlet_04", "rootway_gauntlet"},     {"mire_crossing_05", "traverse"},
        {"swamp_walk_01", "traverse"}};
    {
        SceneTree tree;
        install_scene_loader(tree);
        tree.add_service(std::make_unique<StageBus>());
        tree.add_service(std::make_unique<DevSettings>());
        tree.add_service(std::make_unique<CampaignFlow>());
        auto* music = tree.add_service(std::make_unique<MusicManager>());
        tree.add_service(std::make_unique<CombatSFXManager>());
        for (const auto& [stage_id, mode] : stages) {
            SCOPED_TRACE(stage_id);
            ASSERT_EQ(tree.switch_scene("stages/" + stage_id + "/" + stage_id + ".scene.json"), Error::OK);
            // The lane directors start their loop once their stage is announced; a second at most.
            tree.step_frame(1.0 / 60.0);
            for (int f = 0; f < 60 && music->get_playback_mode() != mode; ++f) tree.step_frame(1.0 / 60.0);
            EXPECT_EQ(music->get_playback_mode(), mode);
            EXPECT_TRUE(music->main_player()->is_sounding());
        }
    }
    ResourceLoader::clear_cache();
    SceneFile::clear_cache();
    reset_process_state();
}

}  // namespace
}  // namespace kel::test
