/*
 * Draws every frame of the boss and its ground effects in code and packs them into PNG pages with
 * a JSON sheet that locates each frame. An animation entry turns a time into a pose, the layout
 * step turns the pose into anchor points, and the painters draw from those onto separate layers
 * that are outlined and stacked. The packing loop then gives each frame the next free slot and
 * records the same page and region in the sheet. The order of the animation table therefore
 * decides where every frame lands.
 */
#include "boss_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/strf.h"
#include "engine/math/math_util.h"
#include "shapes.h"
#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

// ---------------------------------------------------------------------------------------------
// Fixed geometry (the game's boss frames builder checks the same numbers).
constexpr int CELL_W = 512;
constexpr int CELL_H = 256;
constexpr float ROOT_X = 256.0f;
constexpr float ROOT_Y = 232.0f;
constexpr int PAGE_COLUMNS = 4;
constexpr int PAGE_ROWS = 3;
// The pages must hold the sum of all animation frames: 4 pages of 12 cells give 48 slots, and the
// table uses 44. The page index is not checked against this count, so raise it before adding more
// than four frames.
constexpr int PAGE_COUNT = 4;
// The trailing slash is needed, because file names are appended directly to this text.
constexpr const char* FOLDER = "assets/enemies/bogroot_matriarch/";
constexpr const char* SHEET_PATH = "assets/enemies/bogroot_matriarch/production-sheet.json";
constexpr const char* EFFECT_FOLDER = "assets/effects/bogroot/";

constexpr Color BARK = swamp::MUD;
constexpr Color BARK_DARK = swamp::MUD_DARK;
constexpr Color DANGER_HOT = Color::hex(0xffb35a);  // the centre of a danger glow, mixed toward DANGER

// Used for far limbs and recesses, so they fall back behind the parts painted in the plain colour.
Color shade(Color c, double t) { return mix(c, swamp::DEEP_WATER, t); }

constexpr float DEG = float(PI / 180.0);

// ---------------------------------------------------------------------------------------------
// Painting helpers on one image.

Vector2 along(float degrees) { return {std::sin(degrees * DEG), std::cos(degrees * DEG)}; }

// ---------------------------------------------------------------------------------------------
// The matriarch's pose: every drawing parameter of one frame.

struct Pose {
    float bob = 0.0f;       // body lowered (px, + down)
    float lean = 0.0f;      // upper body forward (px, + toward the front)
    // The sign picks the leg: +1 lifts the front one fully, -1 the back one, and 0 keeps both feet
    // down.
    float step = 0.0f;      // -1..1: which leg is lifted
    float arm_f = 12.0f;    // front arm angle from hanging straight down, degrees toward the front
    // Measured toward the back, opposite to the front arm: draw_boss negates it before painting.
    float arm_b = 10.0f;    // back arm
    float elbow_f = 20.0f;  // forearm bend toward the front
    float core_open = 0.0f;
    float core_pulse = 0.0f;  // 0..1 breathing of the open core's light
    float core_flash = 0.0f;  // white flash of a hit
    float danger = 0.0f;      // tell glow on claws and eyes
    float spikes = 0.0f;      // slam spikes bursting in front
    float blob = 0.0f;        // mire blob held above the front hand
    float thrown = 0.0f;      // mire blob flung down in front
    float cracks = 0.0f;      // phase-shift fissures
    float sink = 0.0f;        // defeat: sunk into the mire
};

// Anchor points in cell pixels, worked out once per pose so that the separate painters agree on
// where the parts join.
struct Frame {
    Vector2 body;  // body centre
    float rx, ry;
    Vector2 head;
    Vector2 core;
    Vector2 shoulder_f, shoulder_b;
};

Frame layout(const Pose& p) {
    Frame f;
    // A full sink lowers the body centre from 150 to 196 and squashes its half height from 64 to
    // 41.6. Its lower edge then reaches about 237, past the ground, and draw_boss cuts it off from
    // row 235, which makes the mound look swallowed.
    const float sink_drop = p.sink * 46.0f;
    f.rx = 76.0f + p.sink * 10.0f;
    f.ry = 64.0f * (1.0f - p.sink * 0.35f);
    // The lean grows with height so the figure bends instead of sliding. A lean of 10 moves the
    // body and core 5 px, the front shoulder 8 px and the head 10 px.
    f.body = {ROOT_X - 6.0f + p.lean * 0.5f, 150.0f + p.bob + sink_drop};
    f.head = f.body + Vector2(44.0f + p.lean * 0.5f, -56.0f * (1.0f - p.sink * 0.3f));
    // The core sits where the game's hit region is: root + (42, -98), carried by the body.
    f.core = Vector2(ROOT_X + 42.0f + p.lean * 0.5f, ROOT_Y - 98.0f + p.bob + sink_drop);
    f.shoulder_f = f.body + Vector2(66.0f + p.lean * 0.3f, -34.0f);
    f.shoulder_b = f.body + Vector2(-52.0f, -26.0f);
    return f;
}

// A root arm: upper arm, forearm and three root claws. Returns the hand.
Vector2 paint_arm(Image& img, Vector2 shoulder, float angle, float bend, Color col, float danger) {
    // An angle of 0 points straight down and 90 toward the front, with y growing downward, so
    // angles past 90 raise the arm. The bend is added to the upper arm's angle: with 150 and 10,
    // the forearm points at 160 and the hand ends about 76 px above the shoulder.
    const Vector2 elbow = shoulder + along(angle) * 44.0f;
    const Vector2 hand = elbow + along(angle + bend) * 40.0f;
    fill_capsule(img, shoulder, elbow, 15.0f, 11.0f, col);
    fill_capsule(img, elbow, hand, 11.0f, 8.0f, col);
    const Color claw = danger > 0.01f ? mix(col, swamp::DANGER, std::min(1.0f, danger)) : shade(col, 0.2);
    for (int i = -1; i <= 1; ++i) {
        // The three claws fan out 28 degrees apart around the forearm's own direction, so they
        // turn with it.
        const Vector2 tip = hand + along(angle + bend + float(i) * 28.0f) * 20.0f;
        fill_capsule(img, hand, tip, 5.0f, 1.5f, claw);
    }
    // Moss hanging from the forearm.
    fill_capsule(img, elbow, elbow + Vector2(0.0f, 16.0f), 4.0f, 2.0f, swamp::MOSS_DARK);
    return hand;
}

void paint_legs(Image& img, const Pose& p, const Frame& f) {
    // The back leg (-1) comes first so the front leg overlaps it.
    for (int side = -1; side <= 1; side += 2) {
        const float lift = std::max(0.0f, p.step * float(side)) * 10.0f;
        const Vector2 hip = f.body + Vector2(float(side) * 30.0f, 44.0f * (1.0f - p.sink));
        // Feet are placed from the fixed root and not from the body, so bobbing and leaning flex
        // the legs while a planted foot stays still. A step of 1 raises the front foot 10 px and
        // carries it 4 px forward.
        const Vector2 foot(ROOT_X + float(side) * 38.0f + lift * 0.4f, ROOT_Y - 10.0f - lift);
        const Color col = side < 0 ? shade(BARK, 0.3) : BARK;
        fill_capsule(img, hip, foot, 20.0f, 15.0f, col);
        // Root toes splaying onto the ground.
        for (int t = -1; t <= 1; ++t) {
            const Vector2 toe = foot + Vector2(float(t) * 16.0f + 6.0f, 10.0f);
            fill_capsule(img, foot + Vector2(0.0f, 4.0f), toe, 6.0f, 2.5f, shade(col, 0.15));
        }
    }
}

void paint_body(Image& img, const Pose& p, const Frame& f) {
    // Bark mound with a darker skirt and vertical bark furrows.
    fill_ellipse(img, f.body, f.rx, f.ry, BARK);
    fill_ellipse(img, f.body + Vector2(0.0f, f.ry * 0.45f), f.rx * 0.92f, f.ry * 0.5f, BARK_DARK);
    for (int i = -3; i <= 3; ++i) {
        const float x = f.body.x + float(i) * 19.0f;
        const float top = f.body.y - f.ry * 0.2f;
        // The outer furrows stop higher so that they stay on the mound. The outermost sit 57 px
        // from the centre, where a standing body reaches down 0.66 of its half height, and they
        // end at 0.56.
        const float bottom = f.body.y + f.ry * (0.8f - 0.08f * float(std::abs(i)));
        img.fill_polygon({{x - 2.0f, top}, {x + 2.0f, top}, {x + 3.0f, bottom}, {x - 3.0f, bottom}},
                         shade(BARK_DARK, 0.25));
    }
    // Moss mantle over the top half, hanging in uneven strands.
    std::vector<Vector2> mantle;
    // Angles from PI to 2 PI trace the upper half, since a negative sine is up here. The points
    // run left to right over the crown, 4 px outside the bark.
    for (int i = 0; i <= 24; ++i) {
        const float a = float(PI) + float(i) / 24.0f * float(PI);
        mantle.push_back(f.body + Vector2(std::cos(a) * (f.rx + 4.0f), std::sin(a) * (f.ry + 4.0f)));
    }
    // The lower edge runs back from right to left, so the outline closes without crossing itself.
    for (int i = 12; i >= 0; --i) {
        const float x = f.body.x - f.rx - 4.0f + (2.0f * f.rx + 8.0f) * float(i) / 12.0f;
        // The ragged hem comes from a fixed remainder pattern instead of random numbers, so each
        // run draws the same strands. Indices 12, 11 and 10 give remainders 4, 2 and 0, which hang
        // 20, 13 and 6 px.
        const float hang = 6.0f + 14.0f * float((i * 7) % 5) / 4.0f;
        mantle.push_back({x, f.body.y + hang * (1.0f - p.sink * 0.5f)});
    }
    img.fill_polygon(mantle, swamp::MOSS);
    // Lit moss on the crown and a few long strands.
    fill_ellipse(img, f.body + Vector2(-8.0f, -f.ry * 0.72f), f.rx * 0.55f, f.ry * 0.2f, swamp::MOSS_LIGHT);
    for (int i = 0; i < 5; ++i) {
        const float x = f.body.x - f.rx * 0.8f + float(i) * f.rx * 0.36f;
        // The same trick gives the five strands lengths of 18, 39, 32, 25 and 18 px.
        const float len = 18.0f + float((i * 11) % 4) * 7.0f;
        fill_capsule(img, {x, f.body.y}, {x + 2.0f, f.body.y + len * (1.0f - p.sink * 0.6f)}, 4.0f, 1.5f,
                swamp::MOSS_DARK);
    }
}

void paint_head(Image& img, const Pose& p, const Frame& f) {
    const Vector2 h = f.head;
    // Antler branches of dead root, back then front.
    const Color antler = mix(BARK, swamp::REED, 0.35);
    fill_capsule(img, h + Vector2(-12.0f, -10.0f), h + Vector2(-34.0f, -48.0f), 5.0f, 2.5f, shade(antler, 0.2));
    fill_capsule(img, h + Vector2(-26.0f, -34.0f), h + Vector2(-46.0f, -40.0f), 3.0f, 1.5f, shade(antler, 0.2));
    fill_capsule(img, h + Vector2(6.0f, -12.0f), h + Vector2(18.0f, -54.0f), 5.0f, 2.5f, antler);
    fill_capsule(img, h + Vector2(13.0f, -36.0f), h + Vector2(32.0f, -46.0f), 3.0f, 1.5f, antler);
    // Bark face under a moss hood.
    fill_ellipse(img, h, 26.0f, 20.0f, BARK_DARK);
    fill_ellipse(img, h + Vector2(-6.0f, -10.0f), 24.0f, 12.0f, swamp::MOSS);
    // A long snout of bark toward the front.
    img.fill_polygon({h + Vector2(10.0f, -4.0f), h + Vector2(34.0f, 6.0f), h + Vector2(12.0f, 14.0f)}, BARK_DARK);
    // Sinking is tested first, so dim eyes win over a tell. In the defeat this applies to the last
    // two frames, with sink 0.8 and 1. The 0.4 threshold keeps the eyes pale on the first frame of
    // both tells, where danger is 0.35 and 0.3.
    const Color eye = p.sink > 0.6f ? shade(swamp::REED, 0.6)
                      : p.danger > 0.4f ? swamp::DANGER
                                        : swamp::FOG;
    img.fill_circle(h.x + 8.0f, h.y + 1.0f, 3.0f, eye);
    img.fill_circle(h.x + 18.0f, h.y + 3.0f, 2.5f, eye);
}

// The core: a socket on the chest. Shut: two bark plates meet over it. Open: the plates pull
// apart and a lit GLOW heart shows, a plain target.
void paint_core(Image& img, const Pose& p, const Frame& f) {
    const Vector2 c = f.core;
    fill_ellipse(img, c, 27.0f, 25.0f, swamp::OUTLINE);
    fill_ellipse(img, c, 24.0f, 22.0f, swamp::MURK);
    if (p.core_open > 0.0f) {
        // The pulse adds up to 2 px to the heart: the four frames of the exposed loop have radii
        // of about 18, 19, 18 and 17.
        const float r = 17.0f * p.core_open + p.core_pulse * 2.0f;
        const Color bright = mix(swamp::GLOW, Color::white(), 0.55);
        fill_ellipse(img, c, r + 3.0f, r + 2.0f, mix(swamp::GLOW, swamp::MOSS, 0.45));
        fill_ellipse(img, c, r, r - 1.0f, swamp::GLOW);
        fill_ellipse(img, c + Vector2(-3.0f, -3.0f), r * 0.5f, r * 0.45f, bright);
        // Nested in the open branch, so a flash set on a pose with a shut core draws nothing.
        if (p.core_flash > 0.0f)
            fill_ellipse(img, c, r + 2.0f, r + 1.0f, Color::white().with_alpha(0.85f * p.core_flash));
    }
    // The plates slide out sideways as the core opens.
    const float gap = p.core_open * 17.0f;
    const Color plate = mix(BARK, swamp::REED, 0.18);
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        const float inner = c.x + s * gap;
        const float outer = c.x + s * (24.0f + gap * 0.6f);
        std::vector<Vector2> pts = {{inner, c.y - 22.0f + gap * 0.3f},
                                    {outer, c.y - 14.0f},
                                    {outer, c.y + 14.0f},
                                    {inner, c.y + 22.0f - gap * 0.3f}};
        img.fill_polygon(pts, side < 0 ? shade(plate, 0.2) : plate);
        // A seam ridge along each plate's inner edge.
        fill_capsule(img, {inner - s * 2.0f, c.y - 18.0f + gap * 0.3f}, {inner - s * 2.0f, c.y + 18.0f - gap * 0.3f},
                1.5f, 1.5f, p.core_open > 0.0f ? shade(BARK_DARK, 0.3) : swamp::REED);
    }
    if (p.core_open <= 0.0f) {
        // Shut: iron-hard bark with a cross-band, nothing lit.
        img.fill_rect(int(c.x - 24.0f), int(c.y - 3.0f), 48, 6, shade(BARK_DARK, 0.2));
    }
}

void paint_spikes(Image& img, const Pose& p) {
    // The spike bases reach 2 px below the ground line, so without this return a pose with no
    // spikes would still leave slivers there.
    if (p.spikes <= 0.0f) return;
    for (int i = 0; i < 6; ++i) {
        const float x = ROOT_X + 96.0f + float(i) * 26.0f;
        // The remainder varies the heights and the last factor tapers them away from the boss: at
        // full strength about 20, 37, 25, 15, 27 and 18 px. The last spike stands at x 482, and a
        // seventh at 508 would cross the cell's right edge.
        const float h = (20.0f + float((i * 5) % 3) * 10.0f) * p.spikes * (1.0f - float(i) * 0.08f);
        const float w = 9.0f;
        img.fill_polygon({{x - w, ROOT_Y + 2.0f}, {x + 2.0f, ROOT_Y - h}, {x + w, ROOT_Y + 2.0f}}, BARK_DARK);
        img.fill_polygon({{x - 3.0f, ROOT_Y - h * 0.55f}, {x + 2.0f, ROOT_Y - h}, {x + 4.0f, ROOT_Y - h * 0.5f}},
                         swamp::DANGER);
    }
    soft_glow(img, {ROOT_X + 100.0f, ROOT_Y - 4.0f}, 16.0f * p.spikes, swamp::DANGER, DANGER_HOT, p.spikes);
}

void paint_blob(Image& img, Vector2 at, float size) {
    // The radius starts at 8 px even for the smallest size, so zero has to be handled here to mean
    // no blob. Sizes 0.25 and 1 give radii of 11 and 20.
    if (size <= 0.0f) return;
    const float r = 8.0f + 12.0f * size;
    soft_glow(img, at, r + 8.0f, swamp::DANGER, DANGER_HOT, 0.7f * size);
    fill_ellipse(img, at, r, r * 0.9f, swamp::MUD_DARK);
    fill_ellipse(img, at + Vector2(-r * 0.3f, -r * 0.3f), r * 0.35f, r * 0.3f, swamp::DANGER);
    fill_capsule(img, at + Vector2(0.0f, r * 0.8f), at + Vector2(2.0f, r * 0.8f + 10.0f * size), 3.0f, 1.5f,
            swamp::MUD_DARK);
}

void paint_cracks(Image& img, const Pose& p, const Frame& f) {
    if (p.cracks <= 0.0f) return;
    // The cracks reach full opacity at about 0.83, before they stop growing in length.
    const Color col = mix(swamp::DANGER, DANGER_HOT, 0.3).with_alpha(std::min(1.0f, p.cracks * 1.2f));
    const float xs[] = {-48.0f, -18.0f, 12.0f, 60.0f};
    for (size_t i = 0; i < 4; ++i) {
        Vector2 a = f.body + Vector2(xs[i], -f.ry * 0.1f);
        for (int k = 0; k < 3; ++k) {
            // Each crack is three joined pieces that step 7 px left, right and left again. At full
            // strength one runs 54 px down the bark.
            const Vector2 b = a + Vector2((k % 2 ? 7.0f : -7.0f), 14.0f * p.cracks + 4.0f);
            fill_capsule(img, a, b, 1.8f, 1.8f, col);
            a = b;
        }
    }
}

Image draw_boss(const Pose& p) {
    const Frame f = layout(p);
    Image body(CELL_W, CELL_H);
    // The negated angle swings the far arm to the back. It is painted before everything else so
    // the body hides its shoulder, and its claws take less of the danger colour than the near
    // ones.
    paint_arm(body, f.shoulder_b, -p.arm_b, -18.0f, shade(BARK, 0.35), p.danger * 0.7f);
    paint_legs(body, p, f);
    paint_body(body, p, f);
    paint_head(body, p, f);
    paint_cracks(body, p, f);
    // The core goes over the near arm's shoulder, so no pose ever hides it.
    const Vector2 hand = paint_arm(body, f.shoulder_f, p.arm_f, p.elbow_f, BARK, p.danger);
    paint_core(body, p, f);
    // The outline is made once for the joined body, so it follows the whole silhouette and not the
    // single limbs.
    body.outline(swamp::OUTLINE);

    // The shadow goes on a fresh image, because on the body layer it would get an outline as well.
    Image cell(CELL_W, CELL_H);
    // Contact shadow under the feet.
    fill_ellipse(cell, {ROOT_X, ROOT_Y + 1.0f}, 96.0f, 7.0f, swamp::DEEP_WATER.with_alpha(0.55f));
    cell.blit(body, 0, 0);

    // Effects have their own layer so that their outline also shows where they cross the body.
    Image fx(CELL_W, CELL_H);
    paint_spikes(fx, p);
    paint_blob(fx, hand + Vector2(0.0f, -14.0f), p.blob);
    // The flung blob has a fixed size and moves forward and down with the value: at 1 it is
    // centred on (416, 222), and its underside is trimmed by the ground cut below.
    if (p.thrown > 0.0f) paint_blob(fx, {ROOT_X + 120.0f + 40.0f * p.thrown, ROOT_Y - 40.0f + 30.0f * p.thrown}, 0.7f);
    // In the drop this glow fades with the release: danger is 0.8, 0.53, 0.27 and 0, so the hand
    // stops glowing on the frame where the blob leaves it.
    if (p.danger > 0.3f) soft_glow(fx, hand, 10.0f * p.danger, swamp::DANGER, DANGER_HOT, p.danger * 0.8f);
    fx.outline(swamp::OUTLINE);
    cell.blit(fx, 0, 0);
    // Nothing reaches below the ground line but the shadow.
    for (int y = int(ROOT_Y) + 3; y < CELL_H; ++y)
        for (int x = 0; x < CELL_W; ++x) cell.set(x, y, Color::transparent());
    return cell;
}

// ---------------------------------------------------------------------------------------------
// Animations: name, rate, loop flag and the pose of frame i of n.

using PoseAt = std::function<Pose(float t, int i, int n)>;  // t = i / n (looping) or i / (n - 1)

struct Animation {
    // Copied into the JSON without escaping, so a name must not contain quotes or backslashes.
    const char* name;
    int frames;
    double fps;
    bool loop;
    PoseAt pose;
};

// One full cycle for t from 0 to 1. Four looping frames give about 0, 1, 0 and -1.
float wave(float t) { return std::sin(t * 2.0f * float(PI)); }

// The list is built on the first call and shared after that. Inserting or reordering entries moves
// every later frame to another page region, so pages and sheet must be written together.
const std::vector<Animation>& animations() {
    static const std::vector<Animation> list = {
        {"idle", 4, 6.0, true,
         [](float t, int, int) {
             Pose p;
             p.bob = 2.0f * wave(t);
             p.arm_f = 12.0f + 4.0f * wave(t);
             // Because the back arm counts toward the back, the opposite signs make both arms sway
             // the same way on screen.
             p.arm_b = 10.0f - 3.0f * wave(t);
             return p;
         }},
        {"lumber", 6, 8.0, true,
         [](float t, int, int) {
             Pose p;
             // Frames 1 and 2 lift the front leg, frames 4 and 5 the back leg, and frames 0 and 3
             // have both feet down.
             p.step = wave(t);
             // The absolute value gives two dips per cycle, one for each step. The lean keeps that
             // pace by running its wave at double speed.
             p.bob = 3.0f * std::abs(wave(t)) - 1.0f;
             p.lean = 6.0f + 2.0f * wave(t * 2.0f);
             p.arm_f = 18.0f + 12.0f * wave(t);
             p.arm_b = 16.0f - 12.0f * wave(t);
             return p;
         }},
        {"root_tell", 4, 6.0, false,
         [](float t, int, int) {
             Pose p;
             // The end of this wind-up is the start of root_slam: arms at 150 and 125, elbow 10,
             // lean -10, bob -4 and full danger. Change both together or the figure jumps between
             // the strips.
             p.arm_f = 20.0f + 130.0f * t;
             p.arm_b = 15.0f + 110.0f * t;
             p.elbow_f = 20.0f - 10.0f * t;
             p.lean = -10.0f * t;
             p.bob = -4.0f * t;
             p.danger = 0.35f + 0.65f * t;
             return p;
         }},
        {"root_slam", 4, 20.0, false,
         [](float t, int, int) {
             Pose p;
             p.arm_f = 150.0f - 95.0f * t;
             p.arm_b = 125.0f - 80.0f * t;
             p.elbow_f = 10.0f - 10.0f * t;
             p.lean = -10.0f + 26.0f * t;
             p.bob = -4.0f + 12.0f * t;
             p.danger = 1.0f;
             // The first frame has no spikes, so the arms begin to fall before the ground breaks.
             p.spikes = t;
             return p;
         }},
        {"mire_tell", 4, 6.0, false,
         [](float t, int, int) {
             Pose p;
             // The last frame matches the first of mire_drop, with the arm at 165, lean -6, danger
             // 0.8 and a full blob.
             p.arm_f = 40.0f + 125.0f * t;
             p.elbow_f = 10.0f;
             p.arm_b = 20.0f;
             p.lean = -6.0f * t;
             p.danger = 0.3f + 0.5f * t;
             p.blob = 0.25f + 0.75f * t;
             return p;
         }},
        {"mire_drop", 4, 12.0, false,
         [](float t, int, int) {
             Pose p;
             p.arm_f = 165.0f - 110.0f * t;
             p.elbow_f = 10.0f;
             p.arm_b = 20.0f + 10.0f * t;
             p.lean = -6.0f + 16.0f * t;
             p.bob = 4.0f * t;
             p.danger = 0.8f * (1.0f - t);
             // The four frames have t of 0, 0.33, 0.67 and 1, so the limit of 0.34 keeps the blob
             // in the hand for two frames and in the air for two. Both tests must use the same
             // limit, or a frame would show two blobs or none.
             p.blob = t < 0.34f ? 1.0f : 0.0f;
             p.thrown = t < 0.34f ? 0.0f : t;
             return p;
         }},
        {"core_exposed", 4, 8.0, true,
         [](float t, int, int) {
             Pose p;
             p.core_open = 1.0f;
             p.core_pulse = 0.5f + 0.5f * wave(t);
             // Arms thrown wide and the chest pushed out: the core is plain to see.
             p.arm_f = 55.0f + 4.0f * wave(t);
             p.elbow_f = 50.0f;
             p.arm_b = 40.0f;
             p.lean = -8.0f;
             p.bob = 1.0f + wave(t);
             return p;
         }},
        {"hurt", 2, 20.0, false,
         [](float t, int, int) {
             Pose p;
             p.core_open = 0.85f;
             // With two frames t is 0 and then 1, so the flash fills the first frame and is gone
             // in the second.
             p.core_flash = 1.0f - t;
             p.arm_f = 70.0f;
             p.elbow_f = 60.0f;
             p.arm_b = 55.0f;
             p.lean = -16.0f;
             p.bob = -3.0f;
             return p;
         }},
        {"phase_shift", 6, 6.0, false,
         [](float t, int, int) {
             Pose p;
             // Half a sine wave rears the body up and brings it back down, while the cracks grow
             // steadily. The last frame is back at the starting stance, but fully cracked.
             const float rear = std::sin(t * float(PI));
             p.bob = -12.0f * rear;
             p.lean = -12.0f * rear;
             p.arm_f = 30.0f + 120.0f * rear;
             p.arm_b = 25.0f + 110.0f * rear;
             p.danger = 0.6f + 0.4f * rear;
             p.cracks = t;
             return p;
         }},
        {"defeat", 6, 6.0, false,
         [](float t, int, int) {
             Pose p;
             // Sinking does most of the work here: layout lowers and flattens the body, and the
             // painters shorten the hips and hanging moss to match.
             p.sink = t;
             p.lean = -8.0f * t;
             p.arm_f = 30.0f - 25.0f * t;
             p.arm_b = 25.0f - 20.0f * t;
             p.elbow_f = 10.0f;
             p.cracks = 0.6f * (1.0f - t);
             return p;
         }},
    };
    return list;
}

// Pages count from 0 in code and from 01 in file names. The PNG writer and the sheet both take the
// path from here, so they cannot disagree.
std::string page_path(int page) { return strf("%spage_%02d.png", FOLDER, page + 1); }

// ---------------------------------------------------------------------------------------------
// Effect strips: four cells side by side, each drawn around its pivot.

Image effect_strip(int cell_w, int cell_h, const std::function<void(Image&, Vector2 pivot, int frame)>& paint,
                   Vector2 pivot) {
    Image strip(cell_w * 4, cell_h);
    for (int i = 0; i < 4; ++i) {
        Image cell(cell_w, cell_h);
        paint(cell, pivot, i);
        // Outlining each cell before it joins the strip keeps the line from spilling into the
        // neighbouring frame.
        cell.outline(swamp::OUTLINE);
        strip.blit(cell, cell_w * i, 0);
    }
    return strip;
}

// A ridge of root spikes bursting out of the ground, running to the right. Frame 0 is the lowest,
// so a recoiling wave sinks back into the mud.
void paint_root_wave(Image& cell, Vector2 pivot, int frame) {
    const float lift = 0.55f + 0.15f * float(frame);
    fill_ellipse(cell, pivot + Vector2(0.0f, 1.0f), 34.0f, 5.0f, swamp::MUD_DARK);
    for (int i = 0; i < 5; ++i) {
        const float x = pivot.x - 26.0f + float(i) * 13.0f;
        // The tall crest moves one spike to the left with each frame, while the lift scales the
        // whole ridge from 0.55 to 1. The tallest spike, the last one in frame 3, reaches 38 px.
        const float phase = float((i + frame) % 4) / 3.0f;
        const float h = (14.0f + 16.0f * phase + float(i) * 2.0f) * lift;
        cell.fill_polygon({{x - 7.0f, pivot.y + 2.0f}, {x + 2.0f, pivot.y - h}, {x + 7.0f, pivot.y + 2.0f}},
                          i % 2 ? BARK : BARK_DARK);
        cell.fill_polygon({{x - 2.5f, pivot.y - h * 0.5f}, {x + 2.0f, pivot.y - h}, {x + 3.5f, pivot.y - h * 0.45f}},
                          swamp::DANGER);
    }
    // Clods thrown ahead of the front.
    for (int k = 0; k < 2; ++k) {
        const float x = pivot.x + 32.0f + float(k) * 8.0f + float(frame) * 3.0f;
        const float y = pivot.y - 8.0f - float((frame + k) % 3) * 6.0f;
        cell.fill_circle(x, y, 2.5f, swamp::MUD);
    }
    soft_glow(cell, pivot + Vector2(-4.0f, -6.0f), 10.0f, swamp::DANGER, DANGER_HOT, 0.45f);
}

// A warning ring on the ground where the mire will land, pulsing.
void paint_mire_marker(Image& cell, Vector2 pivot, int frame) {
    const float pulse = float(frame) / 3.0f;
    fill_ellipse(cell, pivot, 44.0f, 9.0f, swamp::DANGER.with_alpha(0.35f + 0.3f * pulse));
    // The dark centre shrinks from 36 to 30 px inside a fixed 44 px ellipse, so the warning band
    // widens from 8 to 14 px as it brightens.
    fill_ellipse(cell, pivot, 36.0f - 6.0f * pulse, 6.5f, swamp::MUD_DARK);
    fill_ellipse(cell, pivot, 22.0f, 3.5f, mix(swamp::DANGER, DANGER_HOT, pulse).with_alpha(0.9f));
    // A chevron above the ring points down at it.
    const float y = pivot.y - 26.0f - 4.0f * pulse;
    cell.fill_polygon({{pivot.x - 9.0f, y - 8.0f}, {pivot.x + 9.0f, y - 8.0f}, {pivot.x, y + 4.0f}}, swamp::DANGER);
}

// The mire blob falling, splashing and spreading: the impact.
void paint_mire_impact(Image& cell, Vector2 pivot, int frame) {
    if (frame == 0) {
        paint_blob(cell, pivot + Vector2(0.0f, -40.0f), 1.0f);
        fill_ellipse(cell, pivot, 30.0f, 5.0f, swamp::MUD_DARK);
        return;
    }
    const float spread = float(frame) / 3.0f;
    fill_ellipse(cell, pivot, 40.0f + 4.0f * spread, 10.0f, swamp::MUD_DARK);
    fill_ellipse(cell, pivot + Vector2(0.0f, -2.0f), 34.0f, 6.0f, swamp::MUD);
    for (int i = -2; i <= 2; ++i) {
        const float x = pivot.x + float(i) * 16.0f * (0.6f + spread * 0.5f);
        // The splash rises and then collapses: the middle column is about 25, 29 and 15 px tall in
        // frames 1 to 3.
        const float h = (34.0f - float(std::abs(i)) * 9.0f) * (frame == 3 ? 0.45f : 1.0f) * (0.6f + 0.4f * spread);
        fill_capsule(cell, {x, pivot.y - 2.0f}, {x + float(i) * 4.0f, pivot.y - h}, 5.0f, 3.0f, swamp::MUD_DARK);
        cell.fill_circle(x + float(i) * 4.0f, pivot.y - h - 3.0f, 3.0f, swamp::DANGER);
    }
    soft_glow(cell, pivot + Vector2(0.0f, -6.0f), 18.0f, swamp::DANGER, DANGER_HOT, 0.6f * (1.0f - spread * 0.5f));
}

}  // namespace

void generate_boss_art(AssetWriter& out) {
    // Frames fill the pages left to right, top to bottom, in animation order.
    std::vector<Image> pages;
    for (int i = 0; i < PAGE_COUNT; ++i) pages.emplace_back(CELL_W * PAGE_COLUMNS, CELL_H * PAGE_ROWS);
    const int per_page = PAGE_COLUMNS * PAGE_ROWS;
    int slot = 0;
    // The cell size and pivot are written out as digits here and in the page regions below, so a
    // change to the geometry constants must be repeated in these strings.
    std::string sheet = "{\n  \"enemy_id\": \"bogroot_matriarch\",\n  \"cell\": [512, 256],\n"
                        "  \"pivot\": [256, 232],\n  \"runtime_scale\": [1, 1],\n  \"animations\": [\n";
    const auto& list = animations();
    for (size_t a = 0; a < list.size(); ++a) {
        const Animation& anim = list[a];
        sheet += strf("    {\n      \"name\": \"%s\",\n      \"fps\": %g,\n      \"loop\": %s,\n      \"frames\": %d,\n"
                      "      \"frame_metadata\": [\n",
                      anim.name, anim.fps, anim.loop ? "true" : "false", anim.frames);
        // The slot counter runs on across animations, so one may straddle two pages: root_tell
        // takes slots 10 to 13, two on the first page and two on the second.
        for (int i = 0; i < anim.frames; ++i, ++slot) {
            // A loop divides by the frame count and stops one step before its start, so no pose
            // shows twice: 0, 0.25, 0.5, 0.75. A one-shot divides by one less and ends exactly on
            // 1. The inner test avoids dividing by zero for a single frame.
            const float t = anim.loop ? float(i) / float(anim.frames)
                                      : (anim.frames > 1 ? float(i) / float(anim.frames - 1) : 0.0f);
            const int page = slot / per_page;
            // Slot 10 lands in column 2, row 2, at (1024, 512). Slot 13 is the second cell of the
            // next page, at (512, 0).
            const int x = (slot % per_page) % PAGE_COLUMNS * CELL_W;
            const int y = (slot % per_page) / PAGE_COLUMNS * CELL_H;
            pages[size_t(page)].blit(draw_boss(anim.pose(t, i, anim.frames)), x, y);
            // JSON allows no comma after the last element, so it is left out on the final frame,
            // and likewise on the final animation.
            sheet += strf("        {\"runtime_texture\": \"%s\", \"page_region\": [%d, %d, 512, 256]}%s\n",
                          page_path(page).c_str(), x, y, i + 1 < anim.frames ? "," : "");
        }
        sheet += strf("      ]\n    }%s\n", a + 1 < list.size() ? "," : "");
    }
    sheet += "  ]\n}\n";
    // The results are not checked here; a failed write stays recorded in the writer's flag.
    for (int i = 0; i < PAGE_COUNT; ++i) out.write_png(page_path(i), pages[size_t(i)]);
    out.write_text(SHEET_PATH, sheet);

    // The pivots are not part of the sheet, so whatever places these strips must know them. They
    // leave 8 rows below the ground point for the lower edges of the shapes.
    out.write_png(std::string(EFFECT_FOLDER) + "bogroot_root_wave.png",
                  effect_strip(128, 64, paint_root_wave, {64.0f, 56.0f}));
    out.write_png(std::string(EFFECT_FOLDER) + "bogroot_mire_marker.png",
                  effect_strip(128, 64, paint_mire_marker, {64.0f, 56.0f}));
    out.write_png(std::string(EFFECT_FOLDER) + "bogroot_mire_impact.png",
                  effect_strip(128, 96, paint_mire_impact, {64.0f, 88.0f}));
}

}  // namespace kel::assetgen
