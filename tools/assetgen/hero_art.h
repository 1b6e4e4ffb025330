#pragma once
// Hero art: the hooded reed-warrior's atlases and the two manifests the game builds its animation
// set from, with the atlas digests.
//   assets/animations/<name>.png            idle, run, jump, fall, landing, hurt, defeat (manifest.json)
//   assets/animations/{jab,tackle,duck_jab,duck}.png   attack and stance atlases (player-attacks.json)
//   assets/animations/manifest.json, player-attacks.json, character_runtime.json
// Every atlas is one row of 512 x 320 cells with the root (feet) at (190, 296). The attack frame
// counts and rates come from the packaged attack data (content/attacks/), so the art cannot drift
// from the timelines that drive it. A review sheet of every animation goes to docs/hero_animations.png
// (next to the data root) when writing the repository's own data, else into <out>/preview/.
#include "asset_writer.h"
#include "image.h"

namespace kel::assetgen {

// One drawn pose of the hero, also used by other art that shows him (the lane rider). Angles in
// degrees: a limb at 0 points straight down, +90 toward the front (+x); the torso's lean tips its
// top toward the front.
struct HeroPose {
    float hip_x = 0.0f;
    float hip_y = -46.0f;   // used only when not grounded
    float grounded = 1.0f;  // above 0.5: the lower foot stands on the root's line
    float lean = 0.0f;
    float head = 0.0f;  // extra tilt of the head
    float thigh_f = 0.0f, knee_f = 0.0f, thigh_b = 0.0f, knee_b = 0.0f;
    float arm_f = 0.0f, elbow_f = 0.0f, arm_b = 0.0f, elbow_b = 0.0f;
    float blade = 60.0f;  // blade direction relative to the front forearm
    float cloak = 0.0f;   // 0 hanging .. 1 streaming back
    float scarf = 0.0f;   // flutter phase of the scarf tail, degrees
    float smear = 0.0f;   // 0..1 strength of a strike streak along the blade
    float speed = 0.0f;   // 0..1 strength of speed lines behind the body
};

// The hero in `pose` on a 512 x 320 cell with the root at (190, 296), as his own atlases draw him.
Image draw_hero_figure(const HeroPose& pose);
// Where the soles of the front and back boot rest in that cell.
struct HeroFeet {
    Vector2 front, back;
};
HeroFeet hero_feet(const HeroPose& pose);

void generate_hero_art(AssetWriter& out);

}  // namespace kel::assetgen
