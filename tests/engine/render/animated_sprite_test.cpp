// Animation sets and animated sprites: frame timing, looping and holding, play semantics.
#include <gtest/gtest.h>

#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/renderer.h"

using namespace kel;

namespace {

constexpr double FRAME = 1.0 / 16.0;  // binary-exact frame time

std::shared_ptr<AnimationSet> strip_set() {
    auto strip = Texture::from_pixels(128, 32, std::vector<uint32_t>(128 * 32, 0xff00ff00u), "strip");
    auto set = std::make_shared<AnimationSet>();
    set->add_animation("walk", 8.0, true);  // half a frame per 1/16 s
    set->add_strip_frames("walk", strip, {32, 32}, 4);
    set->add_animation("attack", 16.0, false);  // one frame per 1/16 s
    set->add_strip_frames("attack", strip, {32, 32}, 3);
    set->add_animation("empty", 10.0, true);
    return set;
}

struct SpriteScene : ::testing::Test {
    SceneTree tree;
    AnimatedSprite2D* sprite = nullptr;
    void SetUp() override {
        Node* scene = tree.set_current_scene(std::make_unique<Node2D>("Scene"));
        sprite = scene->add<AnimatedSprite2D>("Sprite");
        sprite->set_animation_set(strip_set());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(FRAME);
    }
};

}  // namespace

TEST(AnimationSet, StripFramesAreCellsLeftToRight) {
    auto set = strip_set();
    EXPECT_TRUE(set->has_animation("walk"));
    EXPECT_FALSE(set->has_animation("idle"));
    EXPECT_EQ(set->frame_count("walk"), 4);
    EXPECT_EQ(set->frame_count("idle"), 0);
    ASSERT_NE(set->frame("walk", 3), nullptr);
    EXPECT_EQ(set->frame("walk", 3)->region, Rect2(96, 0, 32, 32));
    EXPECT_EQ(set->frame("walk", 4), nullptr);
    EXPECT_FALSE(set->add_animation("walk", 1.0, false));  // a taken name changes nothing
    EXPECT_DOUBLE_EQ(set->fps("walk"), 8.0);
    EXPECT_EQ(set->animation_names(), (std::vector<std::string>{"walk", "attack", "empty"}));
}

TEST_F(SpriteScene, LoopingAnimationAdvancesAtItsRateAndWraps) {
    sprite->play("walk");
    // 8 fps at 1/16 s frames: one animation frame every two game frames, wrapping after four.
    const int expected[] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 1};
    for (int i = 0; i < 10; ++i) {
        frames(1);
        EXPECT_EQ(sprite->frame(), expected[i]) << "after game frame " << i + 1;
    }
    EXPECT_TRUE(sprite->is_playing());
}

// Rates that divide 60 turn on exact game frames at 60 a second, for as long as they run: 10 frames
// a second every 6th game frame (six sixths of a period add up a hair below one), 12 every 5th, 20
// every 3rd.
TEST_F(SpriteScene, ARateThatDividesTheFrameRateTurnsOnExactFrames) {
    for (const int fps : {10, 12, 20}) {
        SCOPED_TRACE(fps);
        auto set = std::make_shared<AnimationSet>();
        set->add_animation("spin", double(fps), true);
        set->add_strip_frames("spin", Texture::from_pixels(128, 32, std::vector<uint32_t>(128 * 32, ~0u), "spin"),
                              {32, 32}, 4);
        sprite->set_animation_set(set);
        sprite->play("spin");
        for (int k = 1; k <= 120; ++k) {
            tree.step_frame(1.0 / 60.0);
            ASSERT_EQ(sprite->frame(), k * fps / 60 % 4) << "after game frame " << k;
        }
    }
}

TEST_F(SpriteScene, OneShotHoldsItsLastFrameAndFinishesOnce) {
    int finished = 0;
    sprite->animation_finished.connect(sprite, [&] { ++finished; });
    sprite->play("attack");
    frames(2);
    EXPECT_EQ(sprite->frame(), 2);
    EXPECT_EQ(finished, 0);  // the last frame is still being shown
    frames(1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(sprite->is_playing());
    frames(5);
    EXPECT_EQ(sprite->frame(), 2);
    EXPECT_EQ(finished, 1);
}

TEST_F(SpriteScene, PlayingTheRunningAnimationLetsItRunOn) {
    sprite->play("walk");
    frames(5);  // frame 2, half way through it
    sprite->play("walk");
    EXPECT_EQ(sprite->frame(), 2);
    frames(1);
    EXPECT_EQ(sprite->frame(), 3);
    sprite->play("attack");  // another animation starts from its first frame
    EXPECT_EQ(sprite->frame(), 0);
    EXPECT_EQ(sprite->animation(), "attack");
}

TEST_F(SpriteScene, PlayOnAFinishedOneShotRestartsIt) {
    int finished = 0;
    sprite->animation_finished.connect(sprite, [&] { ++finished; });
    sprite->play("attack");
    frames(3);
    ASSERT_EQ(finished, 1);
    sprite->play("attack");
    EXPECT_EQ(sprite->frame(), 0);
    EXPECT_TRUE(sprite->is_playing());
    frames(3);
    EXPECT_EQ(finished, 2);
}

TEST_F(SpriteScene, PauseKeepsThePlaceAndStopRewinds) {
    sprite->play("walk");
    frames(3);  // frame 1 and a half
    sprite->pause();
    frames(4);
    EXPECT_EQ(sprite->frame(), 1);
    sprite->play();  // resumes where it stood
    frames(1);
    EXPECT_EQ(sprite->frame(), 2);
    sprite->stop();
    EXPECT_EQ(sprite->frame(), 0);
    EXPECT_FALSE(sprite->is_playing());
}

TEST_F(SpriteScene, PlaySpeedMultipliesTheRateAndZeroFreezes) {
    sprite->play("walk");
    sprite->set_play_speed(0.0);
    frames(8);
    EXPECT_EQ(sprite->frame(), 0);
    sprite->set_play_speed(2.0);
    frames(3);
    EXPECT_EQ(sprite->frame(), 3);
}

TEST_F(SpriteScene, SetFrameClampsAndAnEmptyAnimationDrawsNothing) {
    sprite->set_animation("walk");
    sprite->set_frame(9);
    EXPECT_EQ(sprite->frame(), 3);
    sprite->set_frame(-2);
    EXPECT_EQ(sprite->frame(), 0);

    Renderer& r = tree.ext<Renderer>();
    sprite->play("empty");
    sprite->set_frame(3);
    EXPECT_EQ(sprite->frame(), 0);
    EXPECT_EQ(sprite->current_frame(), nullptr);
    frames(1);
    EXPECT_TRUE(r.recorder().of_item(sprite->object_id()).empty());
}

TEST_F(SpriteScene, FrameChangesReachTheDrawing) {
    Renderer& r = tree.ext<Renderer>();
    sprite->play("walk");
    frames(3);  // frame 1
    auto recs = r.recorder().of_item(sprite->object_id());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]->command.source, Rect2(32, 0, 32, 32));
}

TEST_F(SpriteScene, PlayingAnUnknownAnimationIsABrokenContract) {
    EXPECT_THROW(sprite->play("idle"), ContractViolation);
    ContractModeScope lenient(ContractMode::CONTINUE);
    sprite->play("walk");
    sprite->play("idle");  // ignored: the running animation stays
    EXPECT_EQ(sprite->animation(), "walk");
}
