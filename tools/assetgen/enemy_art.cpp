#include "enemy_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/content_types.h"
#include "content/enemy_definition.h"
#include "engine/math/math_util.h"
#include "engine/render/png_file.h"
#include "engine/resource/resource_loader.h"
#include "review_sheet.h"
#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

namespace fs = std::filesystem;

// Fixed geometry of every regular-enemy strip (the game's strip builder uses the same numbers).
// Regular enemies: 384 x 192 cells, root (128, 176). The mud spider: 192 x 160 cells, root (96, 144).
constexpr int CELL_W = 384;
constexpr int CELL_H = 192;
constexpr float ROOT_X = 128.0f;
constexpr float ROOT_Y = 176.0f;
constexpr Vector2 REGULAR_ROOT{ROOT_X, ROOT_Y};
constexpr int SPIDER_CELL_W = 192;
constexpr int SPIDER_CELL_H = 160;
constexpr Vector2 SPIDER_ROOT{96.0f, 144.0f};
constexpr float DEG = float(PI / 180.0);

Color shade(Color c, double t) { return mix(c, swamp::DEEP_WATER, t); }
Color lighten(Color c, double t) { return mix(c, swamp::FOG, t); }

// Direction from a joint: 0 degrees straight down, +90 toward the front (+x).
Vector2 dir(float degrees) { return {std::sin(degrees * DEG), std::cos(degrees * DEG)}; }

// One body part painted on its own layer, outlined, then laid over the cell, so overlapping parts
// stay readable as separate shapes. Points are relative to the root.
class Part {
public:
    explicit Part(const Image& cell, Vector2 root = REGULAR_ROOT) : _img(cell.width(), cell.height()), _root(root) {}
    void circle(Vector2 c, float r, Color col) { _img.fill_circle(_root.x + c.x, _root.y + c.y, r, col); }
    void poly(std::vector<Vector2> pts, Color col) {
        for (auto& p : pts) p = p + _root;
        _img.fill_polygon(pts, col);
    }
    void capsule(Vector2 a, Vector2 b, float ra, float rb, Color col) {
        const Vector2 d = b - a;
        const float len = d.length();
        if (len > 0.01f) {
            const Vector2 n = Vector2(-d.y, d.x) / len;
            poly({a + n * ra, b + n * rb, b - n * rb, a - n * ra}, col);
        }
        circle(a, ra, col);
        circle(b, rb, col);
    }
    void onto(Image& cell, bool outlined = true) {
        if (outlined) _img.outline(swamp::OUTLINE);
        cell.blit(_img, 0, 0);
    }

private:
    Image _img;
    Vector2 _root;
};

// Nothing reaches below the ground line but a sliver of shadow.
void clip_below_ground(Image& cell, float root_y = ROOT_Y) {
    for (int y = int(root_y) + 2; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) cell.set(x, y, Color::transparent());
}

void ground_shadow(Image& cell, float x0, float x1, Vector2 root = REGULAR_ROOT) {
    Part p(cell, root);
    p.poly({{x0, -1.0f}, {x1, -1.0f}, {x1 - 4.0f, 1.5f}, {x0 + 4.0f, 1.5f}}, Color(0.0f, 0.0f, 0.0f, 0.35f));
    p.onto(cell, false);
}

float phase_of(int i, int n) { return 360.0f * float(i) / float(std::max(1, n)); }
float progress_of(int i, int n) { return n > 1 ? float(i) / float(n - 1) : 1.0f; }

// =============================================================================================
// Leech hound: a low, long hound with leech skin, four thin legs, a tapering tail and a wide jaw.

const Color HOUND_SKIN = mix(swamp::MUD, swamp::REED, 0.38);
const Color HOUND_BELLY = mix(swamp::REED, swamp::FOG, 0.35);
const Color HOUND_STRIPE = shade(swamp::MUD_DARK, 0.1);

struct HoundPose {
    float shift = 0.0f;      // whole body along x
    float crouch = 0.0f;     // body lowered by px
    float stretch = 1.0f;    // body length factor
    float rear = 0.0f;       // head raised by px
    float head_tilt = 0.0f;  // degrees, + nose up
    float jaw = 0.1f;        // 0 shut .. 1 wide
    float stride = 0.0f;     // walk phase in degrees
    float stride_amp = 0.0f; // px of foot travel
    float splay = 0.0f;      // front legs forward, hind legs back (lunge)
    float tail = 0.0f;       // tail raise, px
    float arch = 0.0f;       // back raised at mid-body, px
    bool danger = false;     // tell and strike: the mouth shows the danger colour
    bool dazed = false;      // hurt and defeat: eyes shut
    float melt = 0.0f;       // defeat: 0 standing .. 1 flat on the ground
    float rise = 0.0f;       // forequarters reared up off the ground, px at the neck (tell)
    float fore_tuck = 0.0f;  // front feet lifted and tucked under the chest, px
    float hackles = 0.0f;    // spines raised along the back, px (tell)
    float bob = 0.0f;        // head raised (+) or dipped against the body's bounce, px (walk)
    float spark = 0.0f;      // the impact burst at the struck front (first hurt frame)
};

// The impact burst of a landed hit, drawn at the struck front of the first hurt frame so the
// contact reads while the hit stop holds the frame: a four-pointed flash with an outline.
void impact_spark(Image& cell, Vector2 at, float size) {
    Part b(cell);
    const float w = size * 0.3f;
    b.poly({at + Vector2(0.0f, -size), at + Vector2(w, -w), at + Vector2(size * 1.2f, 0.0f), at + Vector2(w, w),
            at + Vector2(0.0f, size), at + Vector2(-w, w), at + Vector2(-size * 1.2f, 0.0f), at + Vector2(-w, -w)},
           swamp::FOG);
    b.circle(at, size * 0.28f, lighten(swamp::FOG, 0.6));
    b.onto(cell);
}

struct HoundSpine {
    std::array<Vector2, 7> at;
    std::array<float, 7> r;
};

HoundSpine hound_spine(const HoundPose& p) {
    HoundSpine s;
    const float body_y = -29.0f + p.crouch + p.melt * 16.0f;
    for (int k = 0; k < 7; ++k) {
        const float t = float(k) / 6.0f;
        const float x = p.shift + (-46.0f + 68.0f * t) * p.stretch;
        const float hump = -p.arch * std::sin(float(PI) * t) - 3.0f * std::sin(float(PI) * t);
        // Rearing lifts the front of the body on the hind legs: the spine tilts up toward the neck.
        const float reared = -p.rise * t * t;
        s.at[size_t(k)] = {x, body_y + hump + reared + (1.0f - t) * 2.0f};
        s.r[size_t(k)] = (8.0f + 5.0f * std::sin(float(PI) * (0.15f + 0.75f * t))) * (1.0f - 0.25f * p.melt);
    }
    return s;
}

void hound_leg(Image& cell, Vector2 hip, float foot_dx, float lift, bool hind, double dark, float melt) {
    Part l(cell);
    const Color c = shade(HOUND_SKIN, dark + 0.1);
    const Vector2 foot(hip.x + foot_dx, -lift - melt * 2.0f);
    // Hind legs bend backward at the hock, front legs forward at the knee.
    const float bend = hind ? -7.0f : 5.0f;
    const Vector2 knee = (hip + foot) * 0.5f + Vector2(bend * (1.0f - melt), 0.0f);
    l.capsule(hip, knee, 5.5f, 3.5f, c);
    l.capsule(knee, foot, 3.5f, 2.5f, c);
    l.capsule(foot, foot + Vector2(5.0f, 0.0f), 2.5f, 2.0f, shade(c, 0.25));
    l.onto(cell);
}

Image draw_hound(const HoundPose& p) {
    Image cell(CELL_W, CELL_H);
    const HoundSpine s = hound_spine(p);
    const Vector2 tail_base = s.at[0];
    ground_shadow(cell, s.at[0].x - 24.0f, s.at[6].x + 30.0f);

    auto foot = [&](float offset_deg) {
        const float ph = (p.stride + offset_deg) * DEG;
        return std::pair<float, float>{std::sin(ph) * p.stride_amp, std::max(0.0f, std::cos(ph)) * p.stride_amp * 0.45f};
    };
    const Vector2 hind_hip = s.at[1] + Vector2(0.0f, 3.0f);
    const Vector2 fore_hip = s.at[5] + Vector2(0.0f, 4.0f);
    // Far legs first, darker.
    {
        auto [dx, lift] = foot(180.0f);
        hound_leg(cell, hind_hip + Vector2(3.0f, 0.0f), dx - p.splay, lift, true, 0.35, p.melt);
        auto [dx2, lift2] = foot(0.0f);
        hound_leg(cell, fore_hip + Vector2(3.0f, 0.0f), dx2 + p.splay - p.fore_tuck * 0.3f, lift2 + p.fore_tuck, false, 0.35,
                  p.melt);
    }
    // Tail: a tapering leech tail curling up behind.
    {
        Part t(cell);
        const Vector2 a = tail_base;
        const Vector2 b = a + Vector2(-18.0f, -4.0f - p.tail * 0.5f);
        const Vector2 c = b + Vector2(-14.0f, -6.0f - p.tail);
        t.capsule(a, b, 8.0f * (1.0f - 0.2f * p.melt), 5.0f, HOUND_SKIN);
        t.capsule(b, c, 5.0f, 1.5f, HOUND_SKIN);
        t.onto(cell);
    }
    // Hackles: a crest of spines raised along the back, so the tell changes the outline itself.
    if (p.hackles > 0.0f) {
        Part h(cell);
        for (size_t k = 1; k + 1 < s.at.size(); ++k) {
            const Vector2 base = s.at[k] + Vector2(0.0f, 2.0f - s.r[k]);
            const float tall = p.hackles * (0.6f + 0.4f * std::sin(float(PI) * float(k) / 6.0f));
            h.poly({base + Vector2(-4.0f, 2.0f), base + Vector2(-1.0f, -tall), base + Vector2(4.0f, 2.0f)},
                   shade(HOUND_STRIPE, 0.05));
        }
        h.onto(cell);
    }
    // Body: overlapping segments, belly below, ring stripes across the back, light from upper left.
    {
        Part b(cell);
        for (size_t k = 0; k + 1 < s.at.size(); ++k) b.capsule(s.at[k], s.at[k + 1], s.r[k], s.r[k + 1], HOUND_SKIN);
        for (size_t k = 1; k < s.at.size(); ++k)
            b.circle(s.at[k] + Vector2(0.0f, s.r[k] * 0.45f), s.r[k] * 0.6f, HOUND_BELLY);
        for (size_t k = 1; k + 1 < s.at.size(); ++k) {
            const Vector2 c = s.at[k];
            b.poly({c + Vector2(-2.0f, -s.r[k]), c + Vector2(2.0f, -s.r[k]), c + Vector2(1.0f, -s.r[k] * 0.2f),
                    c + Vector2(-3.0f, -s.r[k] * 0.2f)},
                   HOUND_STRIPE);
            b.circle(c + Vector2(-s.r[k] * 0.3f, -s.r[k] * 0.62f), 2.0f, lighten(HOUND_SKIN, 0.45));
        }
        b.onto(cell);
    }
    // Near legs.
    {
        auto [dx, lift] = foot(0.0f);
        hound_leg(cell, hind_hip, dx - p.splay, lift, true, 0.0, p.melt);
        auto [dx2, lift2] = foot(180.0f);
        hound_leg(cell, fore_hip, dx2 + p.splay + p.fore_tuck * 0.2f, lift2 + p.fore_tuck * 0.8f, false, 0.0, p.melt);
    }
    // Head: a wedge skull on a short neck, a hinged lower jaw, teeth and a pale eye.
    {
        const Vector2 neck = s.at[6];
        const Vector2 skull = neck + Vector2(13.0f, -5.0f - p.rear - p.bob + p.melt * 6.0f);
        const float tilt = (p.head_tilt - p.melt * 20.0f) * DEG;
        const Vector2 fwd(std::cos(tilt), -std::sin(tilt));
        const Vector2 up(fwd.y, -fwd.x);  // the skull's own up: fwd turned a quarter to the left
        const Vector2 snout = skull + fwd * 17.0f;
        const float jaw = std::clamp(p.jaw, 0.0f, 1.0f) * 48.0f * DEG;
        const Vector2 jaw_dir(fwd.x * std::cos(jaw) - fwd.y * std::sin(jaw), fwd.y * std::cos(jaw) + fwd.x * std::sin(jaw));
        const Vector2 hinge = skull - fwd * 3.0f - up * 3.0f;
        const Vector2 jaw_tip = hinge + jaw_dir * 21.0f;
        Part n(cell);
        n.capsule(neck, skull, s.r[6] * 0.8f, 8.0f, HOUND_SKIN);
        n.onto(cell);
        if (p.jaw > 0.25f) {  // the open mouth
            Part m(cell);
            m.poly({hinge - up * 1.0f, snout + up * 1.0f, snout + fwd * 2.0f, jaw_tip + jaw_dir * 2.0f}, p.danger ? swamp::DANGER : swamp::MUD_DARK);
            m.onto(cell, false);
        }
        Part j(cell);
        j.capsule(hinge, jaw_tip, 4.5f, 2.5f, shade(HOUND_SKIN, 0.15));
        j.onto(cell);
        Part h(cell);
        h.capsule(skull - fwd * 2.0f, snout, 8.5f, 4.5f, HOUND_SKIN);
        h.circle(skull + up * 3.0f - fwd * 1.0f, 5.0f, lighten(HOUND_SKIN, 0.25));
        h.onto(cell);
        Part teeth(cell);
        for (int k = 0; k < 3; ++k) {
            const Vector2 base = skull + fwd * (6.0f + 4.5f * float(k)) - up * 4.0f;
            teeth.poly({base - fwd * 1.5f, base + fwd * 1.5f, base - up * 3.5f}, swamp::FOG);
            if (p.jaw > 0.25f) {
                const Vector2 low = hinge + jaw_dir * (8.0f + 4.0f * float(k)) + Vector2(jaw_dir.y, -jaw_dir.x) * -2.0f;
                teeth.poly({low - jaw_dir * 1.5f, low + jaw_dir * 1.5f, low + Vector2(jaw_dir.y, -jaw_dir.x) * -3.0f},
                           swamp::FOG);
            }
        }
        teeth.onto(cell, false);
        Part eye(cell);
        const Vector2 e = skull + fwd * 3.0f + up * 2.5f;
        if (p.dazed) {
            eye.capsule(e - Vector2(2.0f, 0.0f), e + Vector2(2.0f, 0.0f), 1.0f, 1.0f, swamp::OUTLINE);
        } else {
            eye.circle(e, 2.5f, p.danger ? swamp::DANGER : swamp::FOG);
            eye.circle(e + fwd * 0.8f, 1.0f, swamp::OUTLINE);
        }
        eye.onto(cell, false);
        if (p.spark > 0.0f) impact_spark(cell, snout + fwd * 4.0f + Vector2(2.0f, 6.0f), 11.0f * p.spark);
    }
    clip_below_ground(cell);
    return cell;
}

HoundPose hound_idle(int i, int n) {
    HoundPose p;
    const float b = std::sin(phase_of(i, n) * DEG);
    const float c = std::cos(phase_of(i, n) * DEG);
    p.crouch = 1.0f + b, p.rear = 1.0f - b, p.tail = 3.0f + 3.0f * c, p.jaw = 0.12f + 0.06f * b;
    return p;
}

// A trot that reads at a glance beside the idle: long diagonal strides with the lifted feet well off
// the ground, the body bouncing twice a cycle, the head nodding against it, the tail swinging, and
// the head carried low and forward.
HoundPose hound_walk(int i, int n) {
    HoundPose p;
    const float ph = phase_of(i, n);
    const float bounce = std::cos(2.0f * ph * DEG);
    p.stride = ph, p.stride_amp = 17.0f;
    p.crouch = 1.5f + 2.5f * bounce, p.bob = -2.0f * bounce - 2.0f, p.head_tilt = -10.0f + 4.0f * bounce;
    p.tail = 3.0f + 6.0f * std::sin(ph * DEG), p.jaw = 0.25f, p.shift = 3.0f;
    p.arch = 2.0f - 1.5f * bounce, p.stretch = 1.04f;
    return p;
}

// The attack strip follows the lunge's timeline: two tell frames (the hackles rising as it rocks
// back, then reared up on its hind legs with the front feet off the ground, crest up, tail high and
// jaw wide, a silhouette half again as tall as its walk), the lunge at full reach, and two frames
// of pulling back.
HoundPose hound_attack(int i, int n) {
    HoundPose p;
    const float t = float(i) / float(std::max(1, n - 1));
    if (i == 0) {
        p.crouch = 6.0f, p.rise = 12.0f, p.rear = 8.0f, p.head_tilt = 22.0f, p.jaw = 0.7f, p.tail = 14.0f;
        p.arch = 5.0f, p.shift = -4.0f, p.stretch = 0.92f, p.splay = -3.0f, p.fore_tuck = 4.0f, p.hackles = 11.0f;
        p.danger = true;
    } else if (i == 1) {
        p.crouch = 4.0f, p.rise = 26.0f, p.rear = 12.0f, p.head_tilt = 38.0f, p.jaw = 1.0f, p.tail = 22.0f;
        p.arch = 6.0f, p.shift = -9.0f, p.stretch = 0.84f, p.splay = -6.0f, p.fore_tuck = 12.0f, p.hackles = 15.0f;
        p.danger = true;
    } else if (i == 2) {
        p.crouch = 2.0f, p.rear = -3.0f, p.head_tilt = -4.0f, p.jaw = 0.85f, p.shift = 14.0f, p.stretch = 1.22f;
        p.splay = 12.0f, p.tail = -2.0f, p.danger = true;
    } else {
        p.crouch = 3.0f, p.jaw = 0.4f - 0.2f * t, p.shift = 10.0f - 6.0f * t, p.stretch = 1.1f - 0.08f * t;
        p.splay = 6.0f - 4.0f * t, p.tail = 2.0f;
    }
    return p;
}

HoundPose hound_hurt(int i, int n) {
    HoundPose p;
    const float t = progress_of(i, n);
    p.shift = -7.0f + 4.0f * t, p.rear = 8.0f - 5.0f * t, p.head_tilt = 28.0f - 18.0f * t;
    p.arch = 7.0f - 4.0f * t, p.tail = 10.0f - 6.0f * t, p.jaw = 0.7f - 0.4f * t, p.stretch = 0.92f;
    p.dazed = true, p.spark = i == 0 ? 1.0f : 0.0f;
    return p;
}

HoundPose hound_defeat(int i, int n) {
    HoundPose p = hound_hurt(0, 2);
    p.spark = i == 0 ? 1.0f : 0.0f;  // a finishing hit shows its contact too
    const float t = progress_of(i, n);
    p.melt = t, p.crouch = 6.0f * t, p.rear = 8.0f * (1.0f - t), p.tail = -2.0f * t, p.arch = 6.0f * (1.0f - t);
    p.jaw = 0.5f, p.stretch = 1.0f + 0.12f * t;
    return p;
}

// =============================================================================================
// Mire grunt: a broad, hunched bog brute with moss on its shoulders and a root club.

const Color GRUNT_SKIN = mix(swamp::MUD, swamp::MOSS, 0.42);
const Color GRUNT_BELLY = mix(swamp::REED, swamp::MUD, 0.35);
const Color CLUB_WOOD = mix(swamp::MUD_DARK, swamp::MUD, 0.5);

struct GruntPose {
    float hip_x = 0.0f;
    float crouch = 0.0f;   // hips lowered by px
    float lean = 8.0f;     // torso tilt toward the front, degrees
    float head = 0.0f;     // extra head drop, px
    float club_arm = 40.0f, club_elbow = 30.0f;  // front arm (club) angles, see dir()
    float club = -30.0f;   // club relative to the forearm, degrees
    float off_arm = -10.0f, off_elbow = 30.0f;
    float stride = 0.0f, stride_amp = 0.0f;
    float stance = 10.0f;  // half distance between the feet
    bool danger = false;
    bool dazed = false;
    float smear = 0.0f;    // strike streak behind the club head
    float fallen = 0.0f;   // defeat: 0 standing .. 1 face down
    float spark = 0.0f;    // the impact burst at the struck chest (first hurt frame)
};

Image draw_grunt(const GruntPose& p) {
    Image cell(CELL_W, CELL_H);
    const float fall = p.fallen;
    const float lean = (p.lean + fall * 72.0f) * DEG;
    const Vector2 hip(p.hip_x + fall * 10.0f, -40.0f + p.crouch + fall * 20.0f);
    const Vector2 up(std::sin(lean), -std::cos(lean));
    const Vector2 chest = hip + up * 30.0f;
    const Vector2 shoulder = hip + up * 40.0f;
    const Vector2 head = shoulder + up * 8.0f + Vector2(12.0f, 4.0f + p.head) * (1.0f - 0.3f * fall);
    ground_shadow(cell, hip.x - 34.0f, hip.x + 38.0f);

    auto leg = [&](float side, double dark, float offset_deg) {
        Part l(cell);
        const float ph = (p.stride + offset_deg) * DEG;
        const float fx = hip.x + side * p.stance + std::sin(ph) * p.stride_amp - fall * 8.0f * side;
        const float lift = std::max(0.0f, std::cos(ph)) * p.stride_amp * 0.4f;
        const Vector2 h = hip + Vector2(side * 6.0f, 0.0f);
        const Vector2 foot(fx, -3.0f - lift);
        const Vector2 knee = (h + foot) * 0.5f + Vector2(5.0f + fall * 6.0f, -fall * 4.0f);
        const Color c = shade(GRUNT_SKIN, dark);
        l.capsule(h, knee, 10.0f, 8.0f, c);
        l.capsule(knee, foot, 8.0f, 7.0f, c);
        l.capsule(foot, foot + Vector2(8.0f, 0.0f), 5.0f, 4.5f, shade(swamp::MUD_DARK, dark));
        l.onto(cell);
    };
    auto arm = [&](float a, float e, double dark, Vector2& hand_out, float& fore_out) {
        Part l(cell);
        const Vector2 s = shoulder + Vector2(0.0f, 3.0f);
        const Vector2 elbow = s + dir(a) * 20.0f;
        fore_out = a + e;
        const Vector2 hand = elbow + dir(fore_out) * 18.0f;
        const Color c = shade(GRUNT_SKIN, dark);
        l.capsule(s, elbow, 8.0f, 7.0f, c);
        l.capsule(elbow, hand, 7.0f, 6.5f, c);
        l.circle(hand, 6.5f, shade(GRUNT_BELLY, dark));
        l.onto(cell);
        hand_out = hand;
    };

    Vector2 off_hand;
    float off_fore = 0.0f;
    arm(p.off_arm, p.off_elbow, 0.35, off_hand, off_fore);
    leg(-1.0f, 0.3, 180.0f);
    // Torso: a heavy barrel with a pale belly and light from the upper left.
    {
        Part t(cell);
        t.capsule(hip, chest, 20.0f, 24.0f, GRUNT_SKIN);
        t.circle(hip + up * 12.0f + Vector2(5.0f, 2.0f), 15.0f, GRUNT_BELLY);
        t.circle(chest + Vector2(-9.0f, -9.0f), 7.0f, lighten(GRUNT_SKIN, 0.3));
        t.onto(cell);
    }
    leg(1.0f, 0.0, 0.0f);
    // Head: low between the shoulders, heavy brow, tusks.
    {
        Part h(cell);
        h.circle(head, 12.0f, GRUNT_SKIN);
        h.capsule(head + Vector2(-4.0f, -6.0f), head + Vector2(10.0f, -4.0f), 5.0f, 4.0f, shade(GRUNT_SKIN, 0.2));
        h.capsule(head + Vector2(3.0f, 6.0f), head + Vector2(12.0f, 6.0f), 5.0f, 4.0f, lighten(GRUNT_SKIN, 0.1));
        h.onto(cell);
        Part f(cell);
        f.poly({head + Vector2(6.0f, 4.0f), head + Vector2(9.0f, 4.0f), head + Vector2(7.0f, -2.0f)}, swamp::FOG);
        f.poly({head + Vector2(11.0f, 4.0f), head + Vector2(13.5f, 4.0f), head + Vector2(13.0f, -1.0f)}, swamp::FOG);
        const Vector2 e = head + Vector2(7.0f, -2.0f);
        if (p.dazed)
            f.capsule(e - Vector2(2.0f, 0.0f), e + Vector2(2.0f, 0.0f), 1.0f, 1.0f, swamp::OUTLINE);
        else
            f.circle(e, 2.4f, p.danger ? swamp::DANGER : swamp::FOG);
        if (!p.danger) f.circle(e + Vector2(0.8f, 0.0f), 1.0f, swamp::OUTLINE);
        f.onto(cell, false);
    }
    // Moss heaped on the shoulders.
    {
        Part m(cell);
        m.circle(shoulder + Vector2(-12.0f, 0.0f), 9.0f, swamp::MOSS);
        m.circle(shoulder + Vector2(-2.0f, -4.0f), 8.0f, swamp::MOSS);
        m.circle(shoulder + Vector2(-8.0f, -5.0f), 4.0f, swamp::MOSS_LIGHT);
        m.onto(cell);
    }
    // Club arm and the club: a root log bound with reed, its heavy end knotted.
    const Vector2 s0 = shoulder + Vector2(0.0f, 3.0f);
    const Vector2 elbow = s0 + dir(p.club_arm) * 20.0f;
    const float fore = p.club_arm + p.club_elbow;
    const Vector2 hand = elbow + dir(fore) * 18.0f;
    const Vector2 club_dir = dir(fore + p.club);
    const Vector2 club_end = hand + club_dir * 42.0f;
    if (p.smear > 0.0f) {
        Part sm(cell);
        // The arc the club head swept from the raised pose, behind its path.
        std::vector<Vector2> band;
        for (int k = 0; k <= 6; ++k) band.push_back(hand + dir(fore + p.club + 15.0f * float(k)) * 46.0f);
        for (int k = 6; k >= 0; --k) band.push_back(hand + dir(fore + p.club + 15.0f * float(k)) * 30.0f);
        sm.poly(band, Color(swamp::FOG.r, swamp::FOG.g, swamp::FOG.b, 0.45f * p.smear));
        sm.onto(cell, false);
    }
    {
        Part c(cell);
        c.capsule(hand - club_dir * 6.0f, club_end, 3.5f, 8.5f, CLUB_WOOD);
        c.circle(club_end - club_dir * 3.0f + Vector2(club_dir.y, -club_dir.x) * 5.0f, 4.0f, CLUB_WOOD);
        for (float at : {14.0f, 22.0f}) {
            const Vector2 b = hand + club_dir * at;
            c.capsule(b - Vector2(club_dir.y, -club_dir.x) * 5.0f, b + Vector2(club_dir.y, -club_dir.x) * 5.0f, 1.5f,
                      1.5f, swamp::REED);
        }
        c.onto(cell);
        if (p.danger) {
            Part g(cell);
            g.circle(club_end + Vector2(-club_dir.y, club_dir.x) * 4.0f, 3.0f, swamp::DANGER);
            g.onto(cell, false);
        }
    }
    {
        Part l(cell);
        const Color col = GRUNT_SKIN;
        l.capsule(s0, elbow, 8.5f, 7.5f, col);
        l.capsule(elbow, hand, 7.5f, 7.0f, col);
        l.circle(hand, 7.0f, GRUNT_BELLY);
        l.onto(cell);
    }
    if (p.spark > 0.0f) impact_spark(cell, chest + Vector2(22.0f, 6.0f), 12.0f * p.spark);
    clip_below_ground(cell);
    return cell;
}

GruntPose grunt_idle(int i, int n) {
    GruntPose p;
    const float b = std::sin(phase_of(i, n) * DEG);
    const float c = std::cos(phase_of(i, n) * DEG);
    p.crouch = 1.0f + b, p.lean = 8.0f + b, p.club_arm = 36.0f + 3.0f * c, p.off_arm = -12.0f - 4.0f * c;
    return p;
}

GruntPose grunt_walk(int i, int n) {
    GruntPose p;
    const float ph = phase_of(i, n);
    p.stride = ph, p.stride_amp = 12.0f, p.stance = 2.0f;
    p.crouch = 2.0f * std::fabs(std::sin(ph * DEG)), p.lean = 12.0f;
    p.club_arm = 30.0f + 10.0f * std::sin(ph * DEG), p.off_arm = -10.0f - 14.0f * std::sin(ph * DEG);
    return p;
}

// The attack strip is timed by the club record's 15 frames a second, one frame for every 1/15 s
// of the attack clock (16 frames, so the clock's last instant still lands on a recovery frame): a
// gathering frame, the club held high over the head through the tell (the raised limb a player
// learns), one mid-arc frame as the tell ends, and the smash at full reach from the hit window's
// first tick, since a hit there freezes the grunt on that frame for the hit stop; then the club's
// head low with the dust thrown up, and the heavy recovery lifting the club back to the shoulder.
GruntPose grunt_attack(int i, int n) {
    GruntPose p;
    if (i == 0) {
        p.lean = 2.0f, p.crouch = 4.0f, p.club_arm = 110.0f, p.club_elbow = 30.0f, p.club = 0.0f;
        p.off_arm = 20.0f, p.off_elbow = 30.0f, p.danger = true;
    } else if (i <= 4) {
        // The tell: the club high, the body rocking back a little further each frame.
        const float k = float(i - 1) / 3.0f;
        p.lean = -4.0f - 4.0f * k, p.crouch = 2.0f + k, p.club_arm = 155.0f + 7.0f * k, p.club_elbow = 20.0f;
        p.club = 10.0f, p.off_arm = 40.0f, p.off_elbow = 20.0f, p.danger = true;
    } else if (i == 5) {
        // Mid-arc: the club coming over, for the tell's last frame only.
        p.lean = 10.0f, p.crouch = 5.0f, p.club_arm = 135.0f, p.club_elbow = 5.0f, p.club = 0.0f, p.hip_x = 2.0f;
        p.off_arm = 20.0f, p.off_elbow = 30.0f, p.danger = true, p.smear = 0.6f, p.stance = 14.0f;
    } else if (i <= 7) {
        // The smash at full reach, the swing's trail behind it fading over the window.
        const float k = float(i - 6);
        p.lean = 30.0f + 2.0f * k, p.crouch = 8.0f + k, p.club_arm = 95.0f - 3.0f * k, p.club_elbow = -5.0f;
        p.club = 2.0f * k, p.hip_x = 5.0f, p.off_arm = -30.0f - 2.0f * k, p.off_elbow = 30.0f, p.danger = true;
        p.smear = 1.0f - 0.3f * k, p.stance = 16.0f;
    } else if (i == 8) {
        // The smash landing: the club's head at its lowest and farthest.
        p.lean = 34.0f, p.crouch = 10.0f, p.club_arm = 88.0f, p.club_elbow = -8.0f, p.club = 4.0f, p.hip_x = 6.0f;
        p.off_arm = -34.0f, p.off_elbow = 30.0f, p.danger = true, p.smear = 0.35f, p.stance = 17.0f;
    } else {
        // Recovery, from the club low in front back toward the shoulder.
        const float k = float(i - 9) / float(std::max(1, n - 10));
        p.lean = 24.0f - 14.0f * k, p.crouch = 7.0f - 5.0f * k, p.club_arm = 62.0f - 22.0f * k;
        p.club_elbow = 10.0f + 20.0f * k, p.club = 10.0f - 40.0f * k, p.hip_x = 3.0f - 3.0f * k;
        p.off_arm = -20.0f + 8.0f * k, p.stance = 14.0f - 4.0f * k;
    }
    return p;
}

GruntPose grunt_hurt(int i, int n) {
    GruntPose p;
    const float t = progress_of(i, n);
    p.lean = -20.0f + 14.0f * t, p.hip_x = -5.0f + 3.0f * t, p.head = -2.0f;
    p.club_arm = 80.0f - 30.0f * t, p.club_elbow = 50.0f, p.off_arm = 70.0f - 50.0f * t, p.dazed = true;
    p.spark = i == 0 ? 1.0f : 0.0f;
    return p;
}

GruntPose grunt_defeat(int i, int n) {
    GruntPose p = grunt_hurt(0, 2);
    p.spark = i == 0 ? 1.0f : 0.0f;  // a finishing hit shows its contact too
    const float t = progress_of(i, n);
    p.fallen = t, p.lean = -10.0f + 10.0f * t, p.club_arm = 80.0f + 10.0f * t, p.club_elbow = 40.0f - 40.0f * t;
    p.club = 30.0f + 40.0f * t, p.off_arm = 40.0f + 40.0f * t, p.dazed = true;
    return p;
}

// =============================================================================================
// Mud spider: low and wide, a pale bone carapace with dark bands and a lit rim on eight dark arched
// legs, caked below with the mire's olive mud, two big white eyes with danger-red pupils and two
// small red ones (it hurts by touch): light against the dark mud, dark-legged against the pale
// footing. Its cells are 192 x 160 with the root at (96, 144).

const Color SPIDER_SHELL = mix(swamp::REED, swamp::FOG, 0.3);
const Color SPIDER_RIM = mix(swamp::FOG, Color::white(), 0.4);
const Color SPIDER_BAND = mix(swamp::MUD_DARK, swamp::OUTLINE, 0.3);
const Color SPIDER_LEG = mix(swamp::MUD_DARK, swamp::OUTLINE, 0.2);
const Color SPIDER_KNEE = mix(swamp::REED, swamp::FOG, 0.2);
const Color SPIDER_MUD = mix(mix(swamp::MUD_DARK, swamp::MOSS_DARK, 0.45), swamp::DEEP_WATER, 0.2);

struct SpiderPose {
    float lift = 0.0f;     // body raised by px
    float tilt = 0.0f;     // front up (+) or down, px of difference across the body
    float stride = 0.0f;   // walk phase in degrees
    float step = 0.0f;     // foot travel, px
    float splay = 0.0f;    // feet pushed outward, px (braced slide)
    float curl = 0.0f;     // 0 legs down .. 1 legs curled under (hurt, defeat)
    float flat = 0.0f;     // body squashed toward the ground
    float spray = 0.0f;    // mud thrown up ahead of the slide
    bool dazed = false;
};

Image draw_spider(const SpiderPose& p) {
    Image cell(SPIDER_CELL_W, SPIDER_CELL_H);
    const Vector2 R = SPIDER_ROOT;
    const float body_y = -30.0f - p.lift + p.flat * 14.0f;
    const Vector2 abdomen(-12.0f, body_y + 2.0f + p.tilt * 0.5f);
    const Vector2 thorax(14.0f, body_y + 4.0f - p.tilt * 0.5f);
    ground_shadow(cell, -58.0f, 58.0f, R);

    // Legs: hip on the body, knee arched high, foot on the ground; far legs darker.
    auto leg = [&](int k, bool near_side) {
        Part l(cell, R);
        const float side = float(k) - 1.5f;  // -1.5 .. 1.5, back to front
        const float ph = (p.stride + (k % 2 ? 180.0f : 0.0f) + (near_side ? 90.0f : 0.0f)) * DEG;
        const Vector2 hip = (side < 0 ? abdomen : thorax) * 0.5f + Vector2(side * 8.0f, body_y * 0.5f + 4.0f);
        const float reach = 24.0f + 10.0f * std::fabs(side) + p.splay;
        float foot_x = hip.x + (side < 0 ? -1.0f : 1.0f) * reach * (0.55f + 0.3f * std::fabs(side)) +
                       std::sin(ph) * p.step;
        float foot_y = -std::max(0.0f, std::cos(ph)) * p.step * 0.5f;
        const Vector2 curled = hip + Vector2(side * 6.0f, 10.0f);
        Vector2 foot = Vector2(foot_x, foot_y) * (1.0f - p.curl) + curled * p.curl;
        const Vector2 knee = (hip + foot) * 0.5f + Vector2((side < 0 ? -1.0f : 1.0f) * 6.0f, -16.0f * (1.0f - 0.6f * p.curl));
        const Color c = near_side ? SPIDER_LEG : shade(SPIDER_LEG, 0.35);
        l.capsule(hip, knee, 3.5f, 3.0f, c);
        l.capsule(knee, foot, 3.0f, 1.8f, c);
        l.circle(knee, 3.2f, near_side ? SPIDER_KNEE : c);
        l.onto(cell);
    };
    for (int k = 0; k < 4; ++k) leg(k, false);
    {
        Part b(cell, R);
        const float ra = 21.0f - 4.0f * p.flat, rt = 14.0f - 2.0f * p.flat;
        // The rim: the upper-left edge of both body parts catches the light.
        b.circle(abdomen + Vector2(-1.5f, -1.5f), ra, SPIDER_RIM);
        b.circle(thorax + Vector2(-1.5f, -1.5f), rt, SPIDER_RIM);
        b.circle(abdomen + Vector2(0.5f, 0.5f), ra - 0.5f, SPIDER_SHELL);
        b.circle(thorax + Vector2(0.5f, 0.5f), rt - 0.5f, SPIDER_SHELL);
        // Mud caked under the belly; three dark bands across the back.
        b.circle(abdomen + Vector2(-2.0f, 11.0f), 13.0f, SPIDER_MUD);
        for (int r = -1; r <= 1; ++r)
            b.capsule(abdomen + Vector2(float(r) * 9.0f - 2.0f, -15.0f + 3.0f * p.flat),
                      abdomen + Vector2(float(r) * 10.0f, -2.0f), 2.2f, 1.8f, SPIDER_BAND);
        b.onto(cell);
    }
    for (int k = 0; k < 4; ++k) leg(k, true);
    {
        Part h(cell, R);
        const Vector2 head = thorax + Vector2(12.0f, 2.0f);
        h.circle(head, 8.5f, mix(SPIDER_SHELL, swamp::MUD_DARK, 0.55));
        h.capsule(head + Vector2(4.0f, 6.0f), head + Vector2(9.0f, 11.0f), 2.5f, 1.5f, swamp::FOG);  // fangs
        h.capsule(head + Vector2(0.0f, 7.0f), head + Vector2(3.0f, 12.0f), 2.5f, 1.5f, swamp::FOG);
        h.onto(cell);
        Part e(cell, R);
        // Two big eyes, white with red pupils, and two small red ones: they read at phone size.
        const Vector2 big[] = {Vector2(2.0f, -3.0f), Vector2(7.5f, -1.0f)};
        const Vector2 small[] = {Vector2(0.0f, 2.0f), Vector2(5.5f, 3.5f)};
        for (const Vector2 o : big) {
            if (p.dazed) {
                e.capsule(head + o - Vector2(2.0f, 0.0f), head + o + Vector2(2.0f, 0.0f), 1.0f, 1.0f, swamp::OUTLINE);
            } else {
                e.circle(head + o, 2.8f, Color::white());
                e.circle(head + o + Vector2(0.6f, 0.3f), 1.4f, swamp::DANGER);
            }
        }
        for (const Vector2 o : small) e.circle(head + o, 1.4f, p.dazed ? swamp::OUTLINE : swamp::DANGER);
        e.onto(cell, false);
    }
    if (p.spray > 0.0f) {
        Part m(cell, R);
        for (int k = 0; k < 5; ++k) {
            const float x = 40.0f + 7.0f * float(k);
            const float y = -4.0f - 9.0f * p.spray * std::sin(float(k + 1) * 0.7f) - 3.0f * float(k % 2);
            m.circle({x, y}, 3.0f - 0.3f * float(k), SPIDER_MUD);
        }
        m.onto(cell);
    }
    clip_below_ground(cell, R.y);
    return cell;
}

SpiderPose spider_walk(int i, int n) {
    SpiderPose p;
    const float ph = phase_of(i, n);
    p.stride = ph, p.step = 7.0f, p.lift = 1.5f * std::fabs(std::sin(ph * DEG));
    return p;
}

// Shoved: braced, front raised, feet splayed and sliding, mud thrown up ahead of the slide.
SpiderPose spider_push(int i, int n) {
    SpiderPose p;
    const float ph = phase_of(i, n);
    p.tilt = 8.0f + 2.0f * std::sin(ph * DEG), p.splay = 8.0f, p.stride = 30.0f + 20.0f * std::sin(ph * DEG);
    p.step = 3.0f, p.spray = 0.6f + 0.4f * std::cos(ph * DEG), p.flat = 0.15f;
    return p;
}

SpiderPose spider_hurt(int i, int n) {
    SpiderPose p;
    const float t = progress_of(i, n);
    p.curl = 0.55f - 0.35f * t, p.flat = 0.3f - 0.2f * t, p.tilt = -6.0f + 4.0f * t, p.dazed = true;
    return p;
}

SpiderPose spider_defeat(int i, int n) {
    SpiderPose p;
    const float t = progress_of(i, n);
    p.curl = 0.4f + 0.6f * t, p.flat = 0.3f + 0.7f * t, p.dazed = true;
    return p;
}

Image spider_frame(const std::string& animation, int i, int n) {
    if (animation == "push") return draw_spider(spider_push(i, n));
    if (animation == "hurt") return draw_spider(spider_hurt(i, n));
    if (animation == "defeat") return draw_spider(spider_defeat(i, n));
    return draw_spider(spider_walk(i, n));
}

// =============================================================================================
// Kinds, strips and the review sheet.

using Painter = std::function<Image(const std::string& animation, int i, int n)>;

struct Kind {
    const char* record;  // packaged path of the enemy record
    Painter paint;
    int cell_w, cell_h;
    int sheet;  // which review sheet the kind's rows go to
};

template <class Pose>
Painter painter(Image (*draw)(const Pose&), Pose (*idle)(int, int), Pose (*walk)(int, int),
                Pose (*attack)(int, int), Pose (*hurt)(int, int), Pose (*defeat)(int, int)) {
    return [=](const std::string& animation, int i, int n) {
        if (animation == "walk") return draw(walk(i, n));
        if (animation == "attack") return draw(attack(i, n));
        if (animation == "hurt") return draw(hurt(i, n));
        if (animation == "defeat") return draw(defeat(i, n));
        return draw(idle(i, n));
    };
}

const ReviewLayout REVIEW{CELL_W, 28, 10, 232, 172, int(ROOT_X), int(ROOT_Y), 16, 4, 3, 2, swamp::GLOW};
const ReviewLayout SPIDER_REVIEW{SPIDER_CELL_W, 16, 64, 160, 90, int(SPIDER_ROOT.x), int(SPIDER_ROOT.y), 16, 4, 3, 2,
                                 swamp::GLOW};

struct Sheet {
    const char* file;
    const ReviewLayout* layout;
};
const Sheet SHEETS[] = {{"enemy_animations.png", &REVIEW}, {"mud_spider_animations.png", &SPIDER_REVIEW}};

}  // namespace

void generate_enemy_art(AssetWriter& out) {
    register_content_types();
    const std::vector<Kind> kinds = {
        {"content/enemies/leech_hound.res.json",
         painter(draw_hound, hound_idle, hound_walk, hound_attack, hound_hurt, hound_defeat), CELL_W, CELL_H, 0},
        {"content/enemies/mire_grunt.res.json",
         painter(draw_grunt, grunt_idle, grunt_walk, grunt_attack, grunt_hurt, grunt_defeat), CELL_W, CELL_H, 0},
        {"content/stage05/mud_spider.res.json", spider_frame, SPIDER_CELL_W, SPIDER_CELL_H, 1},
    };
    std::vector<ReviewRow> drawn[2];
    for (const Kind& kind : kinds) {
        // Names and frame counts are authored once, in the enemy record.
        std::string message;
        const auto def = ResourceLoader::load_as<EnemyDefinition>(kind.record, &message);
        if (!def || def->animation_names.size() != def->animation_frames.size()) {
            std::fprintf(stderr, "assetgen: enemy art needs %s: %s\n", kind.record, message.c_str());
            std::exit(1);
        }
        for (size_t a = 0; a < def->animation_names.size(); ++a) {
            const std::string& name = def->animation_names[a];
            const int count = def->animation_frames[a];
            Image strip(kind.cell_w * count, kind.cell_h);
            for (int i = 0; i < count; ++i) strip.blit(kind.paint(name, i, count), kind.cell_w * i, 0);
            out.write_png(def->art_directory + "/" + name + ".png", strip);
            drawn[kind.sheet].push_back({def->enemy_id + " / " + name, count, std::move(strip)});
        }
    }
    std::error_code ec;
    const bool own_data = fs::equivalent(fs::path(out.root()), fs::path(KELVARO_DEFAULT_DATA_ROOT), ec);
    const fs::path folder = own_data ? fs::path(KELVARO_DEFAULT_DATA_ROOT).parent_path() / "docs/enemies"
                                     : fs::path(out.root()) / "preview";
    fs::create_directories(folder, ec);
    for (size_t k = 0; k < std::size(SHEETS); ++k) {
        const Image sheet = review_sheet(drawn[k], *SHEETS[k].layout);
        const std::string file = (folder / SHEETS[k].file).string();
        if (!PngFile::save(file, sheet.width(), sheet.height(), sheet.pixels())) out.note_failure(file);
    }
}

}  // namespace kel::assetgen
