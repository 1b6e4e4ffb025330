// Art kept as blocks draws exactly what the plain whole decode draws: every packaged stage played for
// four seconds with scripted input (the hero running, jumping, ducking and attacking; lane steps,
// jumps and shots on the lane stages), each frame rasterised and compared byte for byte (by its
// SHA-256) with the same run whose textures are kept whole. Both runs are made by this build, each
// in a process of its own (the hero's animation set lives for a whole run), so the art may change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/sha256.h"
#include "engine/io/project_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/software_backend.h"
#include "engine/render/textures.h"
#include "engine/resource/scene_file.h"
#include "support/process_state.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

constexpr int LAST_TICK = 240;
constexpr int SHOT_EVERY = 20;

struct Press {
    int tick;
    const char* action;
    bool pressed;
};

// The same moves on every stage; a stage ignores the actions it does not define.
const Press SCRIPT[] = {
    {0, "move_right", true},    {30, "attack", true},     {32, "attack", false},  {50, "jump", true},
    {54, "jump", false},        {60, "lane_up", true},    {61, "lane_up", false}, {70, "duck", true},
    {76, "attack", true},       {78, "attack", false},    {80, "duck", false},    {100, "runner_jump", true},
    {101, "runner_jump", false}, {110, "lane_down", true}, {111, "lane_down", false}, {130, "runner_shoot", true},
    {131, "runner_shoot", false}, {150, "attack", true},  {152, "attack", false}, {170, "jump", true},
    {200, "jump", false},       {210, "move_right", false},
};

const char* const STAGES[] = {"swamp_walk_01", "swamp_walk_02", "blackwater_bonus_run_01", "rootway_gauntlet_04",
                               "mire_crossing_05"};

// Plays one stage; answers a line for each frame drawn after ticks 0, SHOT_EVERY, ... (its SHA-256)
// and, last, how many of the stage's textures were decoded as blocks.
std::string play(const std::string& stage) {
    std::ostringstream out;
    SceneTree tree;
    boot_game(tree);
    Renderer& renderer = tree.ext<Renderer>();
    renderer.use_software_surface();
    renderer.set_frame_drawing(false);  // only the frames compared are drawn
    Input& input = tree.ext<Input>();
    EXPECT_EQ(tree.switch_scene("stages/" + stage + "/" + stage + ".scene.json"), Error::OK);
    tree.step_frame(0.0);
    std::string px(size_t(Renderer::LOGICAL_WIDTH) * Renderer::LOGICAL_HEIGHT * 4, '\0');
    for (int tick = 0; tick <= LAST_TICK; ++tick) {
        for (const Press& p : SCRIPT)
            if (p.tick == tick && input.defines(p.action)) input.inject(p.action, p.pressed);
        tree.step_frame(SceneTree::TICK_SECONDS);
        if (tick % SHOT_EVERY != 0) continue;
        renderer.draw_frame();
        for (int y = 0, i = 0; y < Renderer::LOGICAL_HEIGHT; ++y)
            for (int x = 0; x < Renderer::LOGICAL_WIDTH; ++x, i += 4) {
                const uint32_t w = renderer.pixel_word(x, y);
                for (int b = 0; b < 4; ++b) px[size_t(i + b)] = char(w >> (8 * b));
            }
        out << stage << " tick " << tick << " " << sha256_hex(px) << "\n";
    }
    Textures::wait_for_decode_ahead();
    int blocks = 0;
    for (const auto& t : Textures::live_textures()) blocks += t->is_decoded() && t->has_blocks();
    out << stage << " blocks " << blocks << "\n";
    return out.str();
}

// One run of every stage, recorded into the file named by KELVARO_STAGE_FRAMES (textures whole when
// KELVARO_STAGE_FRAMES_WHOLE is 1). Started by the test below in a process of its own.
TEST(StageFramesRun, Record) {
    const char* file = std::getenv("KELVARO_STAGE_FRAMES");
    if (!file) GTEST_SKIP() << "started by StageFrames.ArtKeptAsBlocksDrawsEveryStageAsTheWholeDecodeDoes";
    const char* whole = std::getenv("KELVARO_STAGE_FRAMES_WHOLE");
    reset_process_state();
    ASSERT_EQ(load_project_settings(), Error::OK);
    Textures::set_whole_decoding(whole && std::string(whole) == "1");
    std::ofstream out(file);
    for (const char* stage : STAGES) out << play(stage);
    Textures::set_whole_decoding(false);
    reset_process_state();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StageFrames, ArtKeptAsBlocksDrawsEveryStageAsTheWholeDecodeDoes) {
    TempFolder dir;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto record = [&](bool whole) {
        const std::string file = dir.file(whole ? "whole.txt" : "blocks.txt");
        const CommandResult r = run_command(
            std::string("KELVARO_STAGE_FRAMES='") + file + "' KELVARO_STAGE_FRAMES_WHOLE=" + (whole ? "1" : "0") +
            " '" + self + "' --gtest_filter=StageFramesRun.Record");
        EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
        return lines_of(TempFolder::read_file(file));
    };
    const auto whole = record(true), blocks = record(false);
    const size_t per_stage = LAST_TICK / SHOT_EVERY + 2;
    ASSERT_EQ(whole.size(), std::size(STAGES) * per_stage);
    ASSERT_EQ(blocks.size(), whole.size());
    for (size_t s = 0; s < std::size(STAGES); ++s) {
        SCOPED_TRACE(STAGES[s]);
        const size_t first = s * per_stage, last = first + per_stage - 1;
        for (size_t i = first; i < last; ++i) EXPECT_EQ(blocks[i], whole[i]);
        // The stage moved (frames differ), and each run kept its art as it was asked to.
        EXPECT_NE(whole[first].substr(whole[first].rfind(' ')), whole[last - 1].substr(whole[last - 1].rfind(' ')));
        EXPECT_EQ(whole[last], std::string(STAGES[s]) + " blocks 0");
        EXPECT_NE(blocks[last], std::string(STAGES[s]) + " blocks 0");
    }
}

}  // namespace
}  // namespace kel::test
