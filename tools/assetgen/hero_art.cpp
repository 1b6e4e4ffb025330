/*
 * Draws the hero frame by frame from joint angles and writes the animation atlases along with the
 * JSON that describes them. A pose function turns a frame index into a Pose, draw_hero() has
 * solve() turn that into joint positions and paints the body parts back to front into one cell,
 * and strip() lays the cells side by side. State animations and the duck have their frame counts
 * set here; attacks take theirs from their data files and sample keyframes at a position worked
 * out from the attack's timing. generate_hero_art() drives it all and keeps the finished atlases
 * for a review sheet. Poses are in degrees, and y grows downward.
 */
#include "hero_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/attack_definition.h"
#include "content/content_types.h"
#include "engine/core/value.h"
#include "engine/io/json_value.h"
#include "engine/math/math_util.h"
#include "engine/render/png_file.h"
#include "engine/resource/resource_loader.h"
#include "review_sheet.h"
#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Fixed geometry of every hero atlas (the game's sprite builder checks the same numbers).
constexpr int CELL_W = 512;
constexpr int CELL_H = 320;
constexpr float PIVOT_X = 190.0f;
// The ground line. 24 rows of the cell lie below it, and draw_hero() clears them from row 298 on,
// so only rows 296 and 297 can hold a sole's lower edge and its outline.
constexpr float PIVOT_Y = 296.0f;
// Shared by the strip, the review row and the stance record in player-attacks.json, which must
// agree on the count.
constexpr int DUCK_FRAMES = 4;
constexpr const char* FOLDER = "assets/animations/";

// Colours: the swamp palette, plus the hero's one bright accent (an ember-orange scarf and sash) so
// the silhouette reads against dark water and moss.
constexpr Color ACCENT = Color::hex(0xe8742c);
constexpr Color ACCENT_DARK = Color::hex(0xa8481c);
constexpr Color SKIN = Color::hex(0xc9a878);  // reed-tan leather gloves

// The far arm and leg are painted with 0.4 and 0.35, the near ones with 0, which is what separates
// the two sides of the body.
Color shade(Color c, double toward_dark) { return mix(c, swamp::DEEP_WATER, toward_dark); }
Color lighten(Color c, double t) { return mix(c, swamp::FOG, t); }

// Body proportions in pixels: a figure about 104 px tall from sole to hood peak, inside the
// movement body of 44 x 96 px.
constexpr float THIGH = 22.0f;
constexpr float SHIN = 21.0f;
constexpr float SOLE = 3.0f;  // ankle height above the ground
constexpr float TORSO = 32.0f;
constexpr float HEAD_OFFSET = 11.0f;
// With straight legs and no lean the hood peak stands 3 + 21 + 22 + 32 + 11 + (10 + 6) = 105 px
// above the ground; the last 6 come from the peak drawn in paint_head().
constexpr float HEAD_R = 10.0f;
constexpr float UPPER_ARM = 16.0f;
constexpr float FOREARM = 15.0f;
// Measured from the hand to the tip. The hilt reaches another 6 px behind the hand.
constexpr float BLADE = 28.0f;

constexpr float DEG = float(PI / 180.0);

// Direction of a limb from its joint: 0 degrees points straight down, +90 toward the front (+x).
Vector2 limb_dir(float degrees) { return {std::sin(degrees * DEG), std::cos(degrees * DEG)}; }

using Pose = HeroPose;

// Blends each field on its own, so a field added to HeroPose has to be added here too or it is
// lost between keyframes. Angles are blended as plain numbers with no wrap at 360: an arm going
// from 170 to 200 passes through 185, and one going from 170 to -160 would swing the long way
// round.
Pose lerp_pose(const Pose& a, const Pose& b, float t) {
    auto l = [t](float x, float y) { return x + (y - x) * t; };
    Pose p;
    p.hip_x = l(a.hip_x, b.hip_x);
    p.hip_y = l(a.hip_y, b.hip_y);
    // Blended like the rest, but solve() only tests it against 0.5, so between a grounded and an
    // airborne key the hip changes from one height rule to the other at the midpoint instead of
    // gliding.
    p.grounded = l(a.grounded, b.grounded);
    p.lean = l(a.lean, b.lean);
    p.head = l(a.head, b.head);
    p.thigh_f = l(a.thigh_f, b.thigh_f);
    p.knee_f = l(a.knee_f, b.knee_f);
    p.thigh_b = l(a.thigh_b, b.thigh_b);
    p.knee_b = l(a.knee_b, b.knee_b);
    p.arm_f = l(a.arm_f, b.arm_f);
    p.elbow_f = l(a.elbow_f, b.elbow_f);
    p.arm_b = l(a.arm_b, b.arm_b);
    p.elbow_b = l(a.elbow_b, b.elbow_b);
    p.blade = l(a.blade, b.blade);
    p.cloak = l(a.cloak, b.cloak);
    p.scarf = l(a.scarf, b.scarf);
    p.smear = l(a.smear, b.smear);
    p.speed = l(a.speed, b.speed);
    return p;
}

// Keyframes on a track position; sample() interpolates between neighbours.
struct Key {
    float at;
    Pose pose;
};

// Needs at least one key, and the keys in rising order of `at`, because the first key at or past
// the position ends the search. Positions before the first key or after the last hold that end
// pose. With keys at 1.3 and 1.9, position 1.6 gives an even blend of the two.
Pose sample(const std::vector<Key>& keys, float at) {
    if (at <= keys.front().at) return keys.front().pose;
    for (size_t i = 1; i < keys.size(); ++i)
        if (at <= keys[i].at) {
            // A position exactly on a key gives t = 1, which is that key's own pose. The span test
            // below keeps a zero width out of the division.
            const float span = keys[i].at - keys[i - 1].at;
            return lerp_pose(keys[i - 1].pose, keys[i].pose,
                             span > 0.0f ? (at - keys[i - 1].at) / span : 1.0f);
        }
    return keys.back().pose;
}

// ---------------------------------------------------------------------------------------------
// Painting. Each body part is painted on its own layer, outlined, then laid over the cell, so
// overlapping limbs stay readable as separate shapes.

class Layer {
public:
    // The window of the cell a figure can reach: root -160..+180 in x, -236..+24 in y.
    static constexpr int X0 = 30, Y0 = 60, W = 340, H = 260;

    // The layer covers x 30..369 and y 60..319 of the cell. Anything painted outside that window
    // is cut off, so a longer reach or a bigger blade may need a larger window.
    Layer() : _img(W, H) {}
    // The drawing methods take cell coordinates and shift them into the layer here, so the
    // painters can use the skeleton's points as they are.
    void circle(Vector2 c, float r, Color col) { _img.fill_circle(c.x - X0, c.y - Y0, r, col); }
    // The points are taken by value because they are shifted in place.
    void poly(std::vector<Vector2> pts, Color col) {
        for (auto& p : pts) p = p - Vector2(X0, Y0);
        _img.fill_polygon(pts, col);
    }
    // A limb: a quad between two round ends of radii ra and rb.
    void capsule(Vector2 a, Vector2 b, float ra, float rb, Color col) {
        Vector2 d = b - a;
        const float len = d.length();
        // The side normal needs a division by the length, so joints that coincide skip the quad.
        // The round ends are still painted, and the limb shrinks to a dot instead of vanishing.
        if (len > 0.01f) {
            const Vector2 n = Vector2(-d.y, d.x) / len;
            poly({a + n * ra, b + n * rb, b - n * rb, a - n * ra}, col);
        }
        circle(a, ra, col);
        circle(b, rb, col);
    }
    // Finishes the layer: the outline is drawn into the layer's own image, around the union of all
    // shapes in it, so call this once and last. Shapes that should be separated by a line need
    // layers of their own.
    void onto(Image& cell, bool outlined = true) {
        if (outlined) _img.outline(swamp::OUTLINE);
        cell.blit(_img, X0, Y0);
    }

private:
    Image _img;
};

// Joint positions in cell pixels, with the root already added. The painters take them from here so
// that the parts meet at the same joints.
struct Skeleton {
    Vector2 hip, neck, shoulder, head, up, back;  // up: along the torso; back: the torso's rear normal
    Vector2 knee_f, ankle_f, knee_b, ankle_b;
    Vector2 elbow_f, hand_f, elbow_b, hand_b;
    float fore_f = 0.0f;  // absolute angle of the front forearm
};

// Turns joint angles into points, working outward from the hip. Knee angles are subtracted and
// elbow angles added, so a positive knee folds the shin backward and a positive elbow folds the
// forearm forward. In guard() the front thigh at 16 with a knee of 14 gives a shin at 2 degrees.
Skeleton solve(const Pose& p) {
    Skeleton s;
    const Vector2 root(PIVOT_X, PIVOT_Y);
    // How far each ankle hangs below the hip. For guard() that is 22 cos 16 + 21 cos 2 = 42.1 px
    // in front and 22 cos 14 + 21 cos 20 = 41.1 px behind.
    const float drop_f = THIGH * std::cos(p.thigh_f * DEG) + SHIN * std::cos((p.thigh_f - p.knee_f) * DEG);
    const float drop_b = THIGH * std::cos(p.thigh_b * DEG) + SHIN * std::cos((p.thigh_b - p.knee_b) * DEG);
    // The leg that reaches lower carries the body: its sole lands on the ground line and the other
    // foot hovers or just touches. In guard() the hip sits 42.1 + 3 = 45.1 px up and the back sole
    // about 1 px off the ground. Taking the shorter leg would push the longer one through the
    // ground.
    const float standing_hip = -(std::max(drop_f, drop_b) + SOLE);
    // A grounded pose ignores its hip_y, so bending the knees is the way to lower it. An airborne
    // pose uses hip_y directly, as a negative offset from the ground line.
    const float hip_y = p.grounded > 0.5f ? standing_hip : p.hip_y;
    s.hip = root + Vector2(p.hip_x, hip_y);
    s.up = Vector2(std::sin(p.lean * DEG), -std::cos(p.lean * DEG));
    // A quarter turn from `up`, pointing away from the facing side. Upright it is (-1, 0); at a
    // lean of -90 it is (0, 1), straight down, which is how the defeated hero comes to lie on his
    // back.
    s.back = Vector2(-std::cos(p.lean * DEG), -std::sin(p.lean * DEG));
    s.neck = s.hip + s.up * TORSO;
    s.shoulder = s.hip + s.up * (TORSO * 0.86f);
    // The head angle is added to the lean, so a negative head keeps the face level while the body
    // bends: crouch() leans 28 with a head of -16 and the head tilts only 12. paint_head() repeats
    // this sum and has to stay in step with it.
    const float ht = (p.lean + p.head) * DEG;
    s.head = s.neck + Vector2(std::sin(ht), -std::cos(ht)) * HEAD_OFFSET;
    s.knee_f = s.hip + limb_dir(p.thigh_f) * THIGH;
    s.ankle_f = s.knee_f + limb_dir(p.thigh_f - p.knee_f) * SHIN;
    s.knee_b = s.hip + limb_dir(p.thigh_b) * THIGH;
    s.ankle_b = s.knee_b + limb_dir(p.thigh_b - p.knee_b) * SHIN;
    s.elbow_f = s.shoulder + limb_dir(p.arm_f) * UPPER_ARM;
    s.fore_f = p.arm_f + p.elbow_f;
    s.hand_f = s.elbow_f + limb_dir(s.fore_f) * FOREARM;
    // The far shoulder sits 2 px toward the back. draw_hero() starts the back arm from the same
    // offset point; change one without the other and the upper arm is no longer 16 px long.
    s.elbow_b = s.shoulder + s.back * 2.0f + limb_dir(p.arm_b) * UPPER_ARM;
    s.hand_b = s.elbow_b + limb_dir(p.arm_b + p.elbow_b) * FOREARM;
    return s;
}

// shin_angle is the shin's absolute angle, thigh minus knee, not the knee bend. It only turns the
// foot; the leg itself follows the three points.
void paint_leg(Image& cell, Vector2 hip, Vector2 knee, Vector2 ankle, float shin_angle, double dark) {
    Layer l;
    l.capsule(hip, knee, 6.0f, 5.0f, shade(swamp::MUD, dark));
    l.capsule(knee, ankle, 5.0f, 4.0f, shade(swamp::MUD, dark));
    // Wrapped boot from mid-shin down, with the toe pointing forward along the ground.
    const Vector2 boot_top = knee + (ankle - knee) * 0.55f;
    l.capsule(boot_top, ankle, 5.0f, 4.5f, shade(swamp::MUD_DARK, dark));
    // A quarter turn forward from the shin: a vertical shin at 0 gives (1, 0), a toe flat along
    // the ground, and a tilted shin tilts the foot with it.
    const Vector2 toe_dir = limb_dir(shin_angle + 90.0f);
    l.capsule(ankle, ankle + toe_dir * 8.0f, 4.0f, 3.0f, shade(swamp::MUD_DARK, dark));
    l.capsule(knee - Vector2(0, 1), knee + Vector2(0, 2), 3.0f, 3.0f,
              shade(swamp::REED, dark + 0.2));  // knee wrap
    l.onto(cell);
}

// The wrap covers the forearm from 45 to 75 percent of its length, about 7 to 11 px from the
// elbow. The glove is painted last so that it covers the forearm's round end.
void paint_arm(Image& cell, Vector2 shoulder, Vector2 elbow, Vector2 hand, double dark) {
    Layer l;
    l.capsule(shoulder, elbow, 5.0f, 4.0f, shade(swamp::MOSS, dark));
    l.capsule(elbow, hand, 4.0f, 3.5f, shade(swamp::MUD, dark));
    l.capsule(elbow + (hand - elbow) * 0.45f, elbow + (hand - elbow) * 0.75f, 4.2f, 4.0f,
              shade(swamp::REED, dark));
    l.circle(hand, 4.0f, shade(SKIN, dark));
    l.onto(cell);
}

// The blade angle is relative to the forearm, so 0 continues the arm in a straight line. The jab's
// thrust has 84 + 4 + 0 = 88 degrees, almost level.
void paint_blade(Image& cell, const Skeleton& s, const Pose& p) {
    const Vector2 d = limb_dir(s.fore_f + p.blade);
    const Vector2 n(-d.y, d.x);
    const Vector2 hilt = s.hand_f - d * 6.0f;
    const Vector2 guard = s.hand_f + d * 4.0f;
    const Vector2 tip = s.hand_f + d * BLADE;
    if (p.smear > 0.01f) {
        // Strike streak: a pale wedge trailing the blade, unoutlined, under the steel.
        Layer streak;
        // The streak runs back along the blade from the tip. At full smear it is 18 + 26 = 44 px
        // long and so ends 16 px behind the hand, since the blade measures 28.
        const Vector2 tail = tip - d * (18.0f + 26.0f * p.smear);
        streak.poly({tip + n * 5.0f, tip - n * 5.0f, tail - n * 1.5f, tail + n * 1.5f},
                    swamp::GLOW.with_alpha(0.55f * p.smear));
        streak.poly({tip + n * 2.5f, tip - n * 2.5f, tail}, Color(1, 1, 0.85f, 0.6f * p.smear));
        streak.onto(cell, false);
    }
    Layer l;
    l.capsule(hilt, guard, 2.0f, 2.0f, swamp::MUD_DARK);
    l.capsule(guard - n * 5.0f, guard + n * 5.0f, 1.8f, 1.8f, swamp::REED);
    l.poly({guard + n * 3.0f, tip, guard - n * 3.0f}, lighten(swamp::FOG, 0.2));
    l.poly({guard + n * 1.0f, tip, guard - n * 0.6f}, swamp::GLOW);  // honed edge catches the light
    l.onto(cell);
}

void paint_cloak(Image& cell, const Skeleton& s, const Pose& p) {
    Layer l;
    const Vector2 down = -s.up;
    const float stream = p.cloak;
    // The drift is in picture axes, not along the torso, so the cloth trails behind the hero
    // however far he leans. At cloak 0 it is 6 px back; at 1 it is 26 px back and 10 px up.
    const Vector2 flow = Vector2(-1.0f, 0.0f) * (6.0f + 20.0f * stream) + Vector2(0.0f, -10.0f * stream);
    const Vector2 top_front = s.neck + s.back * 1.0f;
    const Vector2 top_back = s.neck + s.back * 9.0f + down * 2.0f;
    // The farther a point is from the collar, the more of the drift it takes: half here, all of it
    // at the back hem. That bends the cloth instead of sliding it as a block.
    const Vector2 mid = s.hip + s.back * 12.0f + down * 2.0f + flow * 0.5f;
    // The scarf value is a phase in degrees and moves the hem by up to 3 px. The back and middle
    // hem points get opposite signs, so the edge ripples rather than bobbing as one.
    const float wave = std::sin((p.scarf + 40.0f) * DEG) * 3.0f;
    const Vector2 hem_back = s.hip + down * 20.0f + s.back * 14.0f + flow + Vector2(0.0f, wave);
    const Vector2 hem_mid = s.hip + down * 22.0f + s.back * 6.0f + flow * 0.6f + Vector2(0.0f, -wave);
    const Vector2 hem_front = s.hip + down * 16.0f + s.back * 1.0f + flow * 0.3f;
    // Reed-cut hem: zigzag between the three hem points.
    l.poly({top_front, top_back, mid, hem_back, (hem_back + hem_mid) * 0.5f + down * -5.0f, hem_mid,
            (hem_mid + hem_front) * 0.5f + down * -4.0f, hem_front, s.hip + s.back * 2.0f},
           swamp::MOSS_DARK);
    l.poly({top_back, mid, (mid + hem_back) * 0.5f, top_back + down * 8.0f}, shade(swamp::MOSS_DARK, 0.35));
    l.onto(cell);
}

void paint_torso(Image& cell, const Skeleton& s) {
    Layer l;
    l.capsule(s.hip, s.neck + (-s.up) * 2.0f, 10.0f, 9.0f, swamp::MUD);
    // Moss mantle over the shoulders, lit from the front.
    l.capsule(s.neck - s.up * 6.0f + s.back * 2.0f, s.neck - s.up * 2.0f, 9.5f, 9.0f, swamp::MOSS);
    // Minus `back` is the facing side, so this highlight stays on the front edge of the mantle at
    // any lean.
    l.capsule(s.neck - s.up * 5.0f - s.back * 4.0f, s.neck - s.up * 2.0f - s.back * 5.0f, 3.0f, 3.0f,
              swamp::MOSS_LIGHT);
    // Chest strap and belt.
    l.capsule(s.neck - s.up * 8.0f - s.back * 8.0f, s.hip + s.up * 6.0f + s.back * 8.0f, 1.8f, 1.8f,
              swamp::REED);
    l.capsule(s.hip + s.up * 3.0f + s.back * 10.0f, s.hip + s.up * 3.0f - s.back * 10.0f, 2.6f, 2.6f,
              swamp::MUD_DARK);
    l.circle(s.hip + s.up * 3.0f - s.back * 6.0f, 2.4f, swamp::REED);  // buckle
    l.onto(cell);
}

void paint_sash(Image& cell, const Skeleton& s, const Pose& p) {
    Layer l;
    const Vector2 knot = s.hip + s.up * 3.0f + s.back * 9.0f;
    // From hanging nearly straight down (25 degrees) to streaming almost level behind (80) as
    // cloak goes from 0 to 1.
    const float a = 25.0f + 55.0f * p.cloak;
    const Vector2 tail = knot + Vector2(-std::sin(a * DEG), std::cos(a * DEG)) * 14.0f +
                         Vector2(0.0f, std::sin((p.scarf + 90.0f) * DEG) * 2.0f);
    l.capsule(knot, tail, 3.0f, 2.0f, ACCENT_DARK);
    l.onto(cell);
}

void paint_head(Image& cell, const Skeleton& s, const Pose& p) {
    Layer l;
    // The same angle as in solve(), so the hood's peak and the face turn around the head centre
    // found there.
    const float ht = (p.lean + p.head) * DEG;
    const Vector2 up(std::sin(ht), -std::cos(ht));
    const Vector2 back(-std::cos(ht), -std::sin(ht));
    const Vector2 front = -back;
    // Hood: a round cowl with its peak swept up and back.
    l.circle(s.head, HEAD_R + 2.0f, swamp::MOSS);
    l.poly({s.head + up * (HEAD_R + 1.0f) + back * 2.0f, s.head + up * (HEAD_R + 6.0f) + back * 13.0f,
            s.head + back * (HEAD_R + 1.5f) + up * 1.0f},
           swamp::MOSS);
    l.circle(s.head + up * 3.0f + back * 3.0f, 5.0f, swamp::MOSS_LIGHT);
    // Shadowed face opening with two glowing eyes.
    const Vector2 face = s.head + front * 4.5f + up * -0.5f;
    l.circle(face, 6.5f, swamp::DEEP_WATER);
    // The eye nearer the front is slightly larger, which turns the face a little toward the
    // viewer.
    l.circle(face + front * 2.5f + up * 1.2f, 1.5f, swamp::GLOW);
    l.circle(face + front * -1.8f + up * 1.2f, 1.3f, swamp::GLOW);
    l.onto(cell);
}

void paint_scarf(Image& cell, const Skeleton& s, const Pose& p) {
    Layer l;
    l.capsule(s.neck + s.back * 6.0f - s.up * 1.0f, s.neck - s.back * 6.0f - s.up * 1.0f, 4.5f, 4.5f, ACCENT);
    // The tail hangs back-down at rest and streams out behind in motion.
    Vector2 at = s.neck + s.back * 6.0f;
    float width = 3.6f;
    // Length of one segment, so the whole tail runs from 27 px at cloak 0 to 48 px at cloak 1.
    const float length = 9.0f + 7.0f * p.cloak;
    for (int seg = 0; seg < 3; ++seg) {
        // Each segment lags the one before by 70 degrees of phase, which sends a wave down the
        // tail. At cloak 1 the base angle is 90, level, and the 14 degree swing can lift a segment
        // above that.
        const float a = 30.0f + 60.0f * p.cloak + std::sin((p.scarf + 70.0f * float(seg)) * DEG) * 14.0f;
        const Vector2 next = at + Vector2(-std::sin(a * DEG), std::cos(a * DEG)) * length;
        l.capsule(at, next, width, width - 0.8f, seg == 2 ? ACCENT_DARK : ACCENT);
        at = next;
        // The next segment starts as wide as this one ended (3.6, 2.8, 2.0, ending at 1.2), so the
        // taper has no steps.
        width -= 0.8f;
    }
    l.onto(cell);
}

void paint_speed_lines(Image& cell, const Skeleton& s, float strength) {
    if (strength <= 0.01f) return;
    Layer l;
    for (int i = 0; i < 4; ++i) {
        // Four lines at 22, 6, -18 and -34 px from the hip, negative being higher, with the odd
        // ones nudged by 4 px to break the even spacing.
        const float y = -8.0f - 20.0f * float(i) + (i % 2 ? 4.0f : 0.0f);
        // The remainder gives 0, 1, 2, 0, so the lengths are 26, 36, 46 and 26 px at full
        // strength. The pattern is fixed, which makes repeated runs draw the same picture.
        const float len = (26.0f + 10.0f * float((i * 7) % 3)) * strength;
        const Vector2 a = s.hip + Vector2(-22.0f - 6.0f * float(i % 2), y + 30.0f);
        l.capsule(a, a - Vector2(len, 0.0f), 1.4f, 0.6f, swamp::FOG.with_alpha(0.7f * strength));
    }
    l.onto(cell, false);
}

// The call order is the depth order, from the far limbs to the near arm, and each layer covers
// those before it. The speed lines go first so they stay behind the body, and the front arm goes
// last so that the hand closes over the hilt.
Image draw_hero(const Pose& p) {
    Image cell(CELL_W, CELL_H);
    const Skeleton s = solve(p);
    paint_speed_lines(cell, s, p.speed);
    paint_arm(cell, s.shoulder + s.back * 2.0f, s.elbow_b, s.hand_b, 0.4);
    paint_leg(cell, s.hip + s.back * 2.0f, s.knee_b, s.ankle_b, p.thigh_b - p.knee_b, 0.35);
    paint_cloak(cell, s, p);
    paint_torso(cell, s);
    paint_sash(cell, s, p);
    paint_leg(cell, s.hip - s.back * 2.0f, s.knee_f, s.ankle_f, p.thigh_f - p.knee_f, 0.0);
    paint_head(cell, s, p);
    paint_scarf(cell, s, p);
    paint_blade(cell, s, p);
    paint_arm(cell, s.shoulder, s.elbow_f, s.hand_f, 0.0);
    // Nothing reaches below the ground line (a lying body's scarf, a deep squat's boot).
    for (int y = int(PIVOT_Y) + 2; y < CELL_H; ++y)
        for (int x = 0; x < CELL_W; ++x) cell.set(x, y, Color::transparent());
    return cell;
}

// ---------------------------------------------------------------------------------------------
// Poses. The guard is the warrior's rest: knees soft, blade hand forward, off hand loose.

Pose guard() {
    Pose p;
    p.lean = 6.0f;
    p.thigh_f = 16.0f, p.knee_f = 14.0f, p.thigh_b = -14.0f, p.knee_b = 6.0f;
    p.arm_f = 30.0f, p.elbow_f = 55.0f, p.blade = 35.0f;
    p.arm_b = -12.0f, p.elbow_b = 45.0f;
    p.cloak = 0.1f;
    return p;
}

// The back shin is at 8 - 98 = -90 degrees, flat along the ground, so the back thigh alone sets
// the height: 22 cos 8 + 3 = 24.8 px from hip to ground, about 20 px lower than in guard().
Pose crouch() {
    Pose p;
    p.lean = 28.0f, p.head = -16.0f;
    p.thigh_f = 82.0f, p.knee_f = 122.0f, p.thigh_b = 8.0f, p.knee_b = 98.0f;
    p.arm_f = 62.0f, p.elbow_f = 38.0f, p.blade = 30.0f;
    p.arm_b = 20.0f, p.elbow_b = 60.0f;
    p.cloak = 0.15f;
    return p;
}

using PoseAt = std::function<Pose(int frame, int count)>;

// Loops divide by n, not n - 1, so the frame after the last would equal frame 0 and no pose is
// shown twice at the seam. With 4 frames, breath is 0, 0.5, 1, 0.5.
Pose idle_pose(int i, int n) {
    const float ph = 360.0f * float(i) / float(n);
    Pose p = guard();
    const float breath = 0.5f - 0.5f * std::cos(ph * DEG);  // 0 .. 1 .. 0
    p.knee_f += 6.0f * breath, p.thigh_f += 3.0f * breath;
    p.knee_b += 4.0f * breath;
    // The head takes back exactly what the lean adds, so it holds a steady 6 degrees while the
    // chest moves.
    p.lean += 2.0f * breath, p.head = -2.0f * breath;
    p.arm_f += 4.0f * breath, p.arm_b -= 3.0f * breath;
    p.cloak = 0.08f + 0.06f * breath;
    p.scarf = ph;
    return p;
}

Pose run_pose(int i, int n) {
    const float ph = 360.0f * float(i) / float(n);
    // The thigh swings 34 degrees either way, and the knee folds only while the cosine is
    // positive, which is when the thigh is moving forward. At phase 0 the front leg passes under
    // the body with its knee at 76, while the back leg, half a cycle on, has its knee at 14 and
    // carries the weight.
    auto leg = [](float phase, float& thigh, float& knee) {
        thigh = 34.0f * std::sin(phase * DEG);
        knee = 14.0f + 62.0f * std::max(0.0f, std::cos(phase * DEG));  // folded while it swings forward
    };
    Pose p;
    leg(ph, p.thigh_f, p.knee_f);
    leg(ph + 180.0f, p.thigh_b, p.knee_b);
    p.lean = 16.0f, p.head = -6.0f;
    // The arms swing against the leg on their own side: at phase 90 the front thigh is at +34
    // while the front arm is at -2 and the back arm at +30.
    p.arm_f = 28.0f - 30.0f * std::sin(ph * DEG), p.elbow_f = 72.0f, p.blade = 20.0f;
    p.arm_b = 30.0f * std::sin(ph * DEG), p.elbow_b = 80.0f;
    p.cloak = 0.85f + 0.1f * std::sin(2.0f * ph * DEG);
    // Two waves per stride, one per step. The multiplier has to be a whole number for the loop to
    // close.
    p.scarf = 2.0f * ph;
    return p;
}

// Fixes the hip relative to the ground line instead of deriving it from the legs. The lying poses
// of the defeat use it too, with a hip only 10 or 11 px up.
Pose airborne(float hip_y) {
    Pose p;
    p.grounded = 0.0f;
    p.hip_y = hip_y;
    return p;
}

Pose jump_pose(int i, int n) {
    Pose p = airborne(-52.0f);
    // A one-shot divides by n - 1 so that its last frame reaches the end pose. A single frame
    // would show the tucked end of the rise.
    const float t = n > 1 ? float(i) / float(n - 1) : 1.0f;
    // Takeoff (front knee driving up, back leg still pushing) into a tucked rise.
    p.lean = 10.0f - 6.0f * t, p.head = -8.0f;
    p.thigh_f = 70.0f - 8.0f * t, p.knee_f = 96.0f - 10.0f * t;
    p.thigh_b = -22.0f + 40.0f * t, p.knee_b = 12.0f + 70.0f * t;
    p.arm_f = 120.0f - 20.0f * t, p.elbow_f = 25.0f, p.blade = 50.0f;
    p.arm_b = 150.0f - 30.0f * t, p.elbow_b = 20.0f;
    p.cloak = 0.3f, p.scarf = 60.0f * float(i);
    return p;
}

Pose fall_pose(int i, int n) {
    const float ph = 360.0f * float(i) / float(n);
    // With the front leg almost extended, its sole hangs about 7 px above the ground line, so the
    // feet do not touch yet.
    Pose p = airborne(-50.0f);
    // Legs reach for the ground, arms out for balance; cloak and scarf billow upward.
    p.lean = 2.0f, p.head = 6.0f;
    p.thigh_f = 28.0f + 4.0f * std::sin(ph * DEG), p.knee_f = 34.0f;
    p.thigh_b = -8.0f, p.knee_b = 44.0f + 6.0f * std::sin(ph * DEG);
    p.arm_f = 105.0f + 8.0f * std::sin(ph * DEG), p.elbow_f = 30.0f, p.blade = 40.0f;
    p.arm_b = 135.0f - 8.0f * std::sin(ph * DEG), p.elbow_b = 25.0f;
    p.cloak = 0.55f + 0.15f * std::sin(ph * DEG), p.scarf = ph;
    return p;
}

Pose landing_pose(int i, int n) {
    // Impact squat rising back to the guard.
    Pose squat;
    squat.lean = 30.0f, squat.head = -14.0f;
    squat.thigh_f = 70.0f, squat.knee_f = 105.0f, squat.thigh_b = 20.0f, squat.knee_b = 95.0f;
    squat.arm_f = 55.0f, squat.elbow_f = 30.0f, squat.blade = 40.0f;
    squat.arm_b = 60.0f, squat.elbow_b = 20.0f;
    squat.cloak = 0.4f;
    const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
    // Stops at 85 percent of the way to the guard: three frames sit at 0, 0.425 and 0.85, so the
    // last one still shows a slight squat.
    return lerp_pose(squat, guard(), t * 0.85f);
}

Pose duck_pose(int i, int n) {
    const float ph = 360.0f * float(i) / float(n);
    Pose p = crouch();
    const float breath = 0.5f - 0.5f * std::cos(ph * DEG);
    p.lean += 3.0f * breath, p.head -= 2.0f * breath;
    p.arm_f += 4.0f * breath;
    p.cloak = 0.12f + 0.06f * breath, p.scarf = ph;
    return p;
}

Pose hurt_pose(int i, int n) {
    Pose p = guard();
    const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
    // Snapped back by the blow, arms thrown up, then catching itself.
    p.lean = -26.0f + 12.0f * t, p.head = -18.0f + 8.0f * t;
    p.hip_x = -4.0f + 2.0f * t;
    p.thigh_f = 30.0f, p.knee_f = 30.0f, p.thigh_b = -18.0f, p.knee_b = 24.0f;
    p.arm_f = 140.0f - 40.0f * t, p.elbow_f = 30.0f, p.blade = 80.0f;
    p.arm_b = 165.0f - 50.0f * t, p.elbow_b = 15.0f;
    p.cloak = 0.5f - 0.2f * t, p.scarf = 90.0f * float(i);
    return p;
}

std::vector<Key> defeat_keys() {
    // The first frame of the hurt animation, its strongest recoil, opens the fall.
    Pose stagger = hurt_pose(0, 2);
    Pose kneel;
    kneel.lean = 12.0f, kneel.head = 22.0f;
    kneel.thigh_f = 70.0f, kneel.knee_f = 110.0f, kneel.thigh_b = 5.0f, kneel.knee_b = 95.0f;
    kneel.arm_f = 10.0f, kneel.elbow_f = 20.0f, kneel.blade = 70.0f;
    kneel.arm_b = 5.0f, kneel.elbow_b = 15.0f;
    kneel.cloak = 0.1f;
    // The legs stay as in the kneel, so the hip keeps its height and only the upper body goes over
    // backward.
    Pose topple = kneel;
    topple.lean = -55.0f, topple.head = -10.0f;
    topple.arm_f = 150.0f, topple.arm_b = 170.0f, topple.cloak = 0.4f;
    // The legs are almost level here, so a hip derived from them would follow small changes of leg
    // angle. The fixed height keeps the body on the ground.
    Pose down = airborne(-11.0f);
    down.lean = -90.0f, down.head = -4.0f;
    down.thigh_f = 82.0f, down.knee_f = 20.0f, down.thigh_b = 88.0f, down.knee_b = 6.0f;
    down.arm_f = 110.0f, down.elbow_f = -20.0f, down.blade = 20.0f;
    down.arm_b = 200.0f, down.elbow_b = 0.0f;
    down.cloak = 0.3f;
    Pose still = down;
    still.hip_y = -10.0f, still.lean = -92.0f, still.head = 0.0f;
    still.thigh_f = 86.0f, still.knee_f = 8.0f;
    still.arm_f = 96.0f, still.elbow_f = -6.0f, still.blade = 0.0f, still.scarf = 40.0f;
    return {{0.0f, stagger}, {1.0f, kneel}, {2.0f, topple}, {3.0f, down}, {4.0f, still}};
}

Pose defeat_pose(int i, int n) {
    // Stretches the frames over the key track 0..4. With the five frames used here each frame
    // lands exactly on one key; another count would show blends.
    return sample(defeat_keys(), n > 1 ? 4.0f * float(i) / float(n - 1) : 0.0f);
}

// Attack keyframes on a phase track: 0..1 startup, 1..2 active, 2..3 follow-through and recovery.
std::vector<Key> jab_keys() {
    // The wind-up peaks at 0.95, just before the active phase starts at 1, so the arm is already
    // moving forward when the phase changes.
    Pose cock = guard();
    cock.lean = 0.0f, cock.arm_f = 10.0f, cock.elbow_f = 110.0f, cock.blade = 0.0f;
    cock.thigh_f = 24.0f, cock.knee_f = 22.0f, cock.arm_b = 40.0f, cock.elbow_b = 60.0f;
    Pose thrust = guard();
    thrust.lean = 14.0f, thrust.hip_x = 3.0f;
    thrust.thigh_f = 34.0f, thrust.knee_f = 26.0f, thrust.thigh_b = -24.0f, thrust.knee_b = 4.0f;
    thrust.arm_f = 84.0f, thrust.elbow_f = 4.0f, thrust.blade = 0.0f;
    thrust.arm_b = -30.0f, thrust.elbow_b = 30.0f, thrust.cloak = 0.35f, thrust.smear = 1.0f;
    // The streak fades while the arm stays out: smear is 1 at 1.3, 0.4 at 1.9 (60 percent of the
    // way to this pose) and 0 at 2.3.
    Pose held = thrust;
    held.smear = 0.0f, held.arm_f = 80.0f, held.elbow_f = 10.0f;
    return {{0.0f, guard()}, {0.95f, cock},  {1.3f, thrust}, {1.9f, lerp_pose(thrust, held, 0.6f)},
            {2.3f, held},    {3.0f, guard()}};
}

std::vector<Key> tackle_keys() {
    Pose load = guard();
    load.lean = 4.0f, load.thigh_f = 40.0f, load.knee_f = 60.0f, load.thigh_b = -10.0f, load.knee_b = 50.0f;
    load.arm_f = -10.0f, load.elbow_f = 90.0f, load.blade = 20.0f, load.arm_b = -20.0f, load.elbow_b = 70.0f;
    Pose launch;
    launch.lean = 42.0f, launch.head = -20.0f, launch.hip_x = 4.0f;
    launch.thigh_f = 62.0f, launch.knee_f = 70.0f, launch.thigh_b = -38.0f, launch.knee_b = 6.0f;
    launch.arm_f = 40.0f, launch.elbow_f = 95.0f, launch.blade = 10.0f;
    launch.arm_b = 60.0f, launch.elbow_b = 80.0f, launch.cloak = 0.9f, launch.speed = 0.6f;
    // This pose is keyed at both 1.6 and 2.0, so the full stretch is held until the active phase
    // ends.
    Pose lunge = launch;
    lunge.lean = 56.0f, lunge.head = -30.0f, lunge.hip_x = 8.0f;
    lunge.thigh_f = 72.0f, lunge.knee_f = 64.0f, lunge.thigh_b = -46.0f, lunge.knee_b = 2.0f;
    lunge.arm_f = 30.0f, lunge.elbow_f = 110.0f;
    lunge.arm_b = 70.0f, lunge.elbow_b = 100.0f, lunge.cloak = 1.0f, lunge.speed = 1.0f, lunge.scarf = 90.0f;
    Pose skid = guard();
    skid.lean = 22.0f, skid.hip_x = 2.0f, skid.thigh_f = 48.0f, skid.knee_f = 30.0f;
    skid.thigh_b = -30.0f, skid.knee_b = 20.0f, skid.arm_f = 60.0f, skid.elbow_f = 50.0f;
    skid.cloak = 0.6f, skid.speed = 0.2f, skid.scarf = 180.0f;
    return {{0.0f, guard()}, {0.8f, load}, {1.1f, launch}, {1.6f, lunge},
            {2.0f, lunge},   {2.4f, skid}, {3.0f, guard()}};
}

// Timed like the jab, but it starts and ends in the crouch. The back leg keeps the crouch's angles
// throughout and is the one that carries the body, so the hip never rises during the stab.
std::vector<Key> duck_jab_keys() {
    Pose draw = crouch();
    draw.lean = 18.0f, draw.arm_f = 20.0f, draw.elbow_f = 100.0f, draw.blade = 0.0f;
    Pose strike = crouch();
    strike.lean = 42.0f, strike.head = -24.0f, strike.hip_x = 4.0f;
    strike.thigh_f = 88.0f, strike.knee_f = 112.0f;
    strike.arm_f = 62.0f, strike.elbow_f = 6.0f, strike.blade = 4.0f;
    strike.arm_b = -20.0f, strike.elbow_b = 40.0f, strike.cloak = 0.4f, strike.smear = 1.0f;
    Pose held = strike;
    held.smear = 0.0f, held.arm_f = 58.0f, held.elbow_f = 12.0f;
    return {{0.0f, crouch()}, {0.95f, draw},   {1.3f, strike}, {1.9f, lerp_pose(strike, held, 0.6f)},
            {2.3f, held},     {3.0f, crouch()}};
}

// Where frame i of an attack sits on the phase track: the middle of the time it is shown, from the
// attack's own frame curve (or its rate without one).
float attack_track_position(const AttackDefinition& a, int frame, int count) {
    // A curve point holds a time in seconds in x and a frame number in y; the first point that
    // rounds to the frame wins. A frame missing from the curve falls back to the constant rate,
    // and without a rate it starts at 0.
    auto frame_start = [&](int f) -> double {
        for (const Vector2& pt : a.animation_frame_curve)
            if (int(std::lround(pt.y)) == f) return pt.x;
        return a.animation_fps > 0.0 ? (f - a.animation_start_frame) / a.animation_fps : 0.0;
    };
    const double t0 = frame_start(frame);
    const double t1 = frame + 1 < count ? frame_start(frame + 1) : a.total_seconds;
    // The middle of the frame's display time, with the last frame ending at total_seconds. If
    // startup ends at 0.1 s and the active phase at 0.2 s, a frame shown from 0.1 to 0.2 has its
    // middle at 0.15 and lands on 1.5.
    const double t = std::clamp(0.5 * (t0 + t1), 0.0, a.total_seconds);
    // A phase of zero length counts as finished instead of dividing by zero.
    auto part = [](double x, double from, double to) { return to > from ? (x - from) / (to - from) : 1.0; };
    if (t < a.startup_end_seconds) return float(part(t, 0.0, a.startup_end_seconds));
    if (t < a.active_end_seconds) return float(1.0 + part(t, a.startup_end_seconds, a.active_end_seconds));
    return float(2.0 + part(t, a.active_end_seconds, a.total_seconds));
}

// Frame i starts at x = 512 * i. The pose function also receives the count, since loops and
// one-shots spread their motion over it.
Image strip(int count, const PoseAt& pose) {
    Image atlas(CELL_W * count, CELL_H);
    for (int i = 0; i < count; ++i) atlas.blit(draw_hero(pose(i, count)), CELL_W * i, 0);
    return atlas;
}

// Review sheet: each animation on one row, cropped around the root.

const ReviewLayout REVIEW{CELL_W, 40, 100, 300, 212, int(PIVOT_X), int(PIVOT_Y), 22, 6, 4, 3, ACCENT};

// ---------------------------------------------------------------------------------------------
// Manifests.

Value pair_value(Value a, Value b) { return Value(List{std::move(a), std::move(b)}); }

// One row feeds both the atlas and its manifest entry, so the frame count written is the count
// drawn.
struct BaseAnimation {
    const char* name;
    int frames;
    double fps;
    bool loop;
    PoseAt pose;
};

// Ties an attack's data file, found by attack_id, to the name of its atlas and to the function
// that builds its keyframes. The frame count is left out because it comes from that file.
struct AttackArt {
    const char* attack_id;
    const char* animation;
    std::vector<Key> (*keys)();
};

}  // namespace

Image draw_hero_figure(const HeroPose& pose) { return draw_hero(pose); }

// Runs the same solve() as the drawing, so the points match the picture. They are sole positions
// in cell pixels, 3 px below each ankle; for guard() the front one lies on the ground line at y =
// 296.
HeroFeet hero_feet(const HeroPose& pose) {
    const Skeleton s = solve(pose);
    return {s.ankle_f + Vector2(0.0f, SOLE), s.ankle_b + Vector2(0.0f, SOLE)};
}

void generate_hero_art(AssetWriter& out) {
    register_content_types();

    // The state animations: listed in manifest.json, atlas at assets/animations/<name>.png.
    const std::vector<BaseAnimation> base = {
        {"idle", 4, 6.0, true, idle_pose},         {"run", 8, 12.0, true, run_pose},
        {"jump", 2, 10.0, false, jump_pose},       {"fall", 4, 10.0, true, fall_pose},
        {"landing", 3, 15.0, false, landing_pose}, {"hurt", 2, 10.0, false, hurt_pose},
        {"defeat", 5, 8.0, false, defeat_pose},
    };
    const std::vector<AttackArt> attacks = {
        {"player_jab", "jab", jab_keys},
        {"player_tackle", "tackle", tackle_keys},
        {"player_duck_jab", "duck_jab", duck_jab_keys},
    };

    std::vector<ReviewRow> drawn;
    List manifest_rows;
    for (const BaseAnimation& b : base) {
        Image atlas = strip(b.frames, b.pose);
        // Written before the image is moved into the review rows below, which leaves `atlas`
        // unusable.
        out.write_png(std::string(FOLDER) + b.name + ".png", atlas);
        manifest_rows.push_back(
            Dict{{"name", b.name}, {"fps", b.fps}, {"loop", b.loop}, {"frames", b.frames}});
        drawn.push_back({b.name, b.frames, std::move(atlas)});
    }

    const std::string duck_path = std::string(FOLDER) + "duck.png";
    const double duck_fps = 6.0;
    {
        Image atlas = strip(DUCK_FRAMES, duck_pose);
        out.write_png(duck_path, atlas);
        // Index 5 is the place right after "landing" in the list above; adding or removing an
        // animation before that point means changing this number.
        drawn.insert(drawn.begin() + 5, {"duck", DUCK_FRAMES, std::move(atlas)});  // review in state order
    }

    List attack_rows;
    for (const AttackArt& a : attacks) {
        // Frame counts and rates are authored once, in the attack data.
        const std::string def_path = std::string("content/attacks/") + a.attack_id + ".res.json";
        std::string message;
        const auto def = ResourceLoader::load_as<AttackDefinition>(def_path, &message);
        // The state and duck atlases are already on disk at this point, but no manifest is, since
        // those are written after the loop.
        if (!def || def->authored_animation_frame_count <= 0) {
            // Without the attack data the atlases and their metadata cannot agree: stop here.
            std::fprintf(stderr, "assetgen: hero art needs %s: %s\n", def_path.c_str(), message.c_str());
            std::exit(1);
        }
        const int count = def->authored_animation_frame_count;
        // Built once per attack; each frame then samples the same keys at its own track position.
        const std::vector<Key> keys = a.keys();
        Image atlas =
            strip(count, [&](int i, int n) { return sample(keys, attack_track_position(*def, i, n)); });
        const std::string path = std::string(FOLDER) + a.animation + ".png";
        out.write_png(path, atlas);
        // The digest is requested after write_png() for the same path, so it belongs to the atlas
        // just written. Keep that order.
        attack_rows.push_back(Dict{{"attack_id", a.attack_id},
                                   {"animation_name", a.animation},
                                   {"frames", count},
                                   {"fps", def->animation_fps},
                                   {"loop", false},
                                   {"pivot", pair_value(int(PIVOT_X), int(PIVOT_Y))},
                                   {"runtime_texture", path},
                                   {"atlas_sha256", out.digest_of(path)}});
        drawn.push_back({a.animation, count, std::move(atlas)});
    }
    // Review order: the state machine's animation order (idle … duck, jab, tackle, duck_jab, hurt, defeat).
    std::stable_partition(drawn.begin(), drawn.end(),
                          [](const ReviewRow& d) { return d.label != "hurt" && d.label != "defeat"; });

    const Dict manifest{{"animations", manifest_rows}};
    // The duck is recorded here as a stance, not in manifest.json, and its frame count and rate
    // come from the same constants that drew it.
    const Dict attack_runtime{
        {"cell", pair_value(CELL_W, CELL_H)},
        {"pivot", pair_value(int(PIVOT_X), int(PIVOT_Y))},
        {"attacks", attack_rows},
        {"stances", List{Dict{{"stance_id", "player_duck"},
                              {"animation_name", "duck"},
                              {"frames", DUCK_FRAMES},
                              {"fps", duck_fps},
                              {"loop", true},
                              {"pivot", pair_value(int(PIVOT_X), int(PIVOT_Y))},
                              {"runtime_texture", duck_path},
                              {"atlas_sha256", out.digest_of(duck_path)}}}},
    };
    const Dict character_runtime{{"character_id", "kelvaro"}, {"schema_version", 1}};
    out.write_text(std::string(FOLDER) + "manifest.json", print_ordered_json(manifest));
    out.write_text(std::string(FOLDER) + "player-attacks.json", print_ordered_json(attack_runtime));
    out.write_text(std::string(FOLDER) + "character_runtime.json", print_ordered_json(character_runtime));

    // The review sheet sits in the repository's docs/ when writing its own data, else in the output.
    std::error_code ec;
    // With an error code the comparison does not throw; if a path cannot be resolved it yields
    // false, and the sheet goes to the preview folder.
    const bool own_data = fs::equivalent(fs::path(out.root()), fs::path(KELVARO_DEFAULT_DATA_ROOT), ec);
    const fs::path sheet_file =
        own_data ? fs::path(KELVARO_DEFAULT_DATA_ROOT).parent_path() / "docs/hero_animations.png"
                 : fs::path(out.root()) / "preview/hero_animations.png";
    fs::create_directories(sheet_file.parent_path(), ec);
    const Image sheet = review_sheet(drawn, REVIEW);
    if (!PngFile::save(sheet_file.string(), sheet.width(), sheet.height(), sheet.pixels()))
        out.note_failure(sheet_file.string());
}

}  // namespace kel::assetgen
