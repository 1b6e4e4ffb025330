// StageHUD geometry: the safe insets, the reserved touch areas, the rectangle of every element as a
// pure function of the logical size and the insets, the layout pass and the containment check.
#include <algorithm>
#include <cmath>

#include "engine/core/contract.h"
#include "engine/os/os.h"
#include "ui/stage_hud.h"
#include "ui/stage_hud_parts.h"
#include "ui/stage_narrative_presenter.h"

namespace kel {

namespace {

// The safe edges: L, T, SR (safe right) and SB (safe bottom).
struct Edges {
    float l, t, r, b;
};

// Turns insets into coordinates: r and b are positions on the logical screen, not widths, so an
// 800 wide screen with a right inset of 30 gives r = 770. Negative insets count as zero. Large
// insets can put r left of l, so callers that derive a width clamp it themselves.
Edges edges(Vector2 size, const SafeInsets& in) {
    return {float(std::max(0.0, in.left)), float(std::max(0.0, in.top)), size.x - float(std::max(0.0, in.right)),
            size.y - float(std::max(0.0, in.bottom))};
}

// Right edge of the vitals plate.
float vitals_right(const Edges& e) { return e.l + 8 + StageHUD::VITALS_PLATE_SIZE.x; }

// The 232 is the economy plate's distance from the safe right edge to its left side: 8 margin + 72
// control reserve + 8 gap + 144 plate width. It must change with those constants. With the vitals
// plate ending at l + 256 and a gap of 8, the plates share a row from a safe width of 496.
bool economy_on_first_row(const Edges& e) { return e.r - 232 >= vitals_right(e) + StageHUD::SLOT_GAP; }

// Centres between the safe edges, not on the screen, so a one-sided inset shifts the result.
// Rounding down keeps elements on whole pixels: l = 30, r = 801 and width 220 give 305, not 305.5.
float centred_x(const Edges& e, float width) { return std::floor((e.l + e.r - width) / 2.0f); }

}  // namespace

Rect2 StageHUD::compute_safe_bounds(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    // Insets larger than the screen give an empty rectangle instead of a negative size.
    return {e.l, e.t, std::max(0.0f, e.r - e.l), std::max(0.0f, e.b - e.t)};
}

Rect2 StageHUD::compute_vitals_plate_rect(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    return {{e.l + 8, e.t + 6}, VITALS_PLATE_SIZE};
}

Rect2 StageHUD::compute_economy_plate_rect(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    const float x = e.r - SAFE_EDGE_MARGIN - TOP_RIGHT_CONTROL_RESERVE - SLOT_GAP - ECONOMY_PLATE_SIZE.x;
    // On a narrow screen the plate drops to t + 66, just under the vitals plate, which ends at t +
    // 62. Its x stays the same in both cases.
    return {{x, economy_on_first_row(e) ? e.t + 8 : e.t + 66}, ECONOMY_PLATE_SIZE};
}

Rect2 StageHUD::compute_status_strip_rect(Vector2 logical_size, const SafeInsets& insets,
                                          bool reserve_left_settings_slot) {
    const Edges e = edges(logical_size, insets);
    // The strip is always the row below the plates: t + 66 when they stand side by side, or t +
    // 112 when the economy plate fills t + 66 to t + 108.
    const float y = economy_on_first_row(e) ? e.t + 66 : compute_economy_plate_rect(logical_size, insets).bottom() + 4;
    // With the slot reserved the strip starts at l + 68, which is 8 past the settings button (l +
    // 12 to l + 60). The button begins at t + 66 as well, so on a wide screen the two would
    // otherwise collide.
    const float left = reserve_left_settings_slot
                           ? e.l + SETTINGS_BUTTON_OFFSET.x + SETTINGS_BUTTON_SIZE.x + SETTINGS_SLOT_RIGHT_GAP
                           : e.l + SAFE_EDGE_MARGIN;
    const float right = e.r - SAFE_EDGE_MARGIN - TOP_RIGHT_CONTROL_RESERVE - SLOT_GAP;
    return {left, y, std::max(0.0f, right - left), STATUS_STRIP_HEIGHT};
}

Rect2 StageHUD::compute_boss_bar_rect(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    const float x = centred_x(e, BOSS_BAR_SIZE.x);
    const Rect2 economy = compute_economy_plate_rect(logical_size, insets);
    // The bar joins the first row only if it fits between both plates with 4 to spare on each
    // side. Without insets that takes a width of 740, where x is 260 and the vitals plate ends at
    // 256. At 640 x would be 210, so the bar moves down.
    const bool first_row = economy_on_first_row(e) && x >= vitals_right(e) + BOSS_VITALS_GAP &&
                           x + BOSS_BAR_SIZE.x <= economy.left() - BOSS_VITALS_GAP;
    // The settings flag can be left out here because it changes only the strip's left edge and
    // width, never its top.
    const float y = first_row ? e.t + 8 : compute_status_strip_rect(logical_size, insets).top();
    return {{x, y}, BOSS_BAR_SIZE};
}

Rect2 StageHUD::compute_label_boss_rect(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    const float w = std::min(BOSS_LABEL_SIZE.x, std::max(0.0f, e.r - e.l - 16));
    return {centred_x(e, w), e.t + 100, w, BOSS_LABEL_SIZE.y};
}

Rect2 StageHUD::compute_alert_rect(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    const float w = std::min(ALERT_SLOT_SIZE.x, std::max(0.0f, e.r - e.l - 16));
    // Starts at t + 132, below the name-only boss line (t + 100 to t + 125). On a narrow screen
    // the strip ends at t + 142, which pushes the alert to t + 146.
    float y = std::max(e.t + 132, compute_status_strip_rect(logical_size, insets).bottom() + 4);
    const Rect2 boss = compute_boss_bar_rect(logical_size, insets);
    // A top other than t + 8 means the boss bar has left the first row, so the alert must clear it
    // too. In the narrow layout the bar ends at t + 156 and the alert goes to t + 160. This holds
    // whether or not a boss shows, so the slot does not jump when one appears.
    if (boss.top() > e.t + 8) y = std::max(y, boss.bottom() + 4);
    // Applied last so that the touch band wins over the spacing above: the alert must end 8 above
    // the band. With a safe bottom of 300 the limit is 116, which overrides the 132.
    y = std::min(y, e.b - TOUCH_CONTROL_RESERVED_BOTTOM - 8 - ALERT_SLOT_SIZE.y);
    return {centred_x(e, w), y, w, ALERT_SLOT_SIZE.y};
}

Rect2 StageHUD::compute_debug_readout_rect(Vector2 logical_size, const SafeInsets& insets,
                                           bool reserve_left_settings_slot) {
    const Rect2 strip = compute_status_strip_rect(logical_size, insets, reserve_left_settings_slot);
    const float band_top = compute_touch_control_band_rect(logical_size, insets).top();
    // Normally 4 below the alert, capped so that the readout ends 8 above the touch band. On 640 x
    // 360 without insets the alert ends at 164, so the readout stands at 168, under the cap of
    // 184.
    const float y = std::min(compute_alert_rect(logical_size, insets).bottom() + 4, band_top - 8 - DEBUG_SLOT_HEIGHT);
    return {strip.left(), y, strip.size.x, DEBUG_SLOT_HEIGHT};
}

Rect2 StageHUD::compute_top_right_reserve_rect(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    // Shares top and height with the vitals plate. It ends 8 short of the safe right edge, and the
    // economy plate and strip stop another 8 before it.
    return {e.r - SAFE_EDGE_MARGIN - TOP_RIGHT_CONTROL_RESERVE, e.t + 6, TOP_RIGHT_CONTROL_RESERVE,
            VITALS_PLATE_SIZE.y};
}

Rect2 StageHUD::compute_touch_control_band_rect(Vector2 logical_size, const SafeInsets& insets) {
    const Edges e = edges(logical_size, insets);
    return {e.l, e.b - TOUCH_CONTROL_RESERVED_BOTTOM, std::max(0.0f, e.r - e.l), TOUCH_CONTROL_RESERVED_BOTTOM};
}

Rect2 StageHUD::compute_settings_button_rect(const SafeInsets& insets) {
    // The empty size makes r and b meaningless here; only l and t are used, as the button hangs
    // from the top left corner.
    const Edges e = edges({}, insets);
    return {{e.l + SETTINGS_BUTTON_OFFSET.x, e.t + SETTINGS_BUTTON_OFFSET.y}, SETTINGS_BUTTON_SIZE};
}

SafeInsets StageHUD::logical_safe_insets(Vector2 logical_size) {
    const OS& os = OS::get();
    if (!os.is_mobile() || logical_size.x <= 0 || logical_size.y <= 0) return {};
    const Vector2i window = os.window_size();
    // An empty window would make the scale below zero and the insets 0 / 0.
    if (window.x <= 0 || window.y <= 0) return {};
    const Rect2 safe = os.safe_area();
    const Vector2i at = os.window_position();
    const double ww = window.x, wh = window.y;
    // Subtracting the window position makes the safe area relative to the window, and the clamp
    // drops whatever lies outside it.
    const double left = std::clamp(double(safe.left()) - at.x, 0.0, ww);
    const double top = std::clamp(double(safe.top()) - at.y, 0.0, wh);
    const double right = std::clamp(double(safe.right()) - at.x, 0.0, ww);
    const double bottom = std::clamp(double(safe.bottom()) - at.y, 0.0, wh);
    // Window pixels per logical pixel, for each axis. A 2400 wide window over an 800 wide logical
    // screen gives 3, so a 90 pixel notch on the left becomes an inset of 30.
    const double sx = ww / logical_size.x, sy = wh / logical_size.y;
    // A safe area that ends before it starts (an odd report) still gives no negative inset.
    return {left / sx, top / sy, std::max(0.0, ww - right) / sx, std::max(0.0, wh - bottom) / sy};
}

void StageHUD::_apply_profile_layout() {
    // Does nothing until the HUD is ready and has a profile, since the parts and the profile are
    // used below without further checks of either pointer.
    if (!_started()) return;
    Parts& p = *_parts;
    const Vector2 size = _logical_size();
    const SafeInsets in = logical_safe_insets(size);
    const Edges e = edges(size, in);
    const bool reserve = hud_profile->reserve_left_settings_slot;

    if (p.vitals_plate) p.vitals_plate->set_rect(compute_vitals_plate_rect(size, in));
    // Pips and life tokens are placed from the safe corner like the plate itself, not from the
    // plate. Moving the plate means changing these offsets too.
    if (p.pips_group) p.pips_group->set_position({e.l + 12, e.t + 10});
    if (p.lives_group) p.lives_group->set_position({e.l + 149, e.t + 9});

    if (p.score_plate) p.score_plate->set_rect(compute_economy_plate_rect(size, in));
    if (p.coin_icon) p.coin_icon->set_rect({8, 5, 32, 32});
    // Relative to the plate. With records showing, the coin count moves up and ends at y = 25,
    // leaving the lower part of the 42 high plate to the records line, whose own rectangle is not
    // set in this method.
    if (p.score) p.score->set_rect(_records_visible ? Rect2(44, 1, 92, 24) : Rect2(44, 8, 92, 26));

    if (p.strip) p.strip->set_rect(compute_status_strip_rect(size, in, reserve));

    if (p.boss_bar) {
        if (hud_profile->has_label_boss()) {
            const Rect2 r = compute_label_boss_rect(size, in);
            p.boss_bar->set_rect(r);
            if (p.boss_segments) p.boss_segments->hide();
            if (p.boss_label) {
                p.boss_label->set_rect({0, 0, r.size.x, r.size.y});
                p.boss_label->set_v_align(VAlign::CENTER);
            }
        } else {
            p.boss_bar->set_rect(compute_boss_bar_rect(size, in));
            // Inside the 44 high bar the name takes 0 to 18 and the segments 20 to 42.
            if (p.boss_segments) p.boss_segments->set_rect({0, 20, BOSS_BAR_SIZE.x, 22});
            if (p.boss_label) {
                p.boss_label->set_rect({0, 0, BOSS_BAR_SIZE.x, 18});
                p.boss_label->set_v_align(VAlign::TOP);
            }
        }
    }
    if (p.alert) p.alert->set_rect(compute_alert_rect(size, in));
    if (p.top_bar) {
        const Rect2 r = compute_debug_readout_rect(size, in, reserve);
        p.top_bar->set_rect(r);
        if (p.state_label) p.state_label->set_rect({0, 2, r.size.x, 20});
    }
    // The cast gives null when there is no story node or it has another type, and the refresh is
    // then skipped.
    if (auto* story = dynamic_cast<StageNarrativePresenter*>(p.story.get())) story->refresh_layout();
    // Must come last, because the check reads the rectangles the parts have just been given.
    _check_containment();
}

void StageHUD::_check_containment() {
    if (!_started()) return;
    Parts& p = *_parts;
    // The economy checks return at the first failure, so the later ones can use the plate and its
    // children without null tests.
    Control* plate = p.score_plate.get();
    if (!contract_check(plate && p.combat && plate->parent() == p.combat.get(),
                        "Economy plate must stay inside the shared HUD hierarchy"))
        return;
    if (!contract_check(plate->clip_contents(), "Economy plate must clip its children")) return;
    Control* icon = p.coin_icon.get();
    Control* count = p.score.get();
    Control* records = p.records.get();
    if (!contract_check(icon && count && records && icon->parent() == plate && count->parent() == plate &&
                            records->parent() == plate,
                        "Economy icon and values must remain children of the economy plate"))
        return;
    // The children's rectangles are relative to the plate, so they are compared with a box at the
    // origin, not with the plate's place on screen.
    const Rect2 plate_box({0, 0}, plate->size());
    if (!contract_check(plate_box.encloses(icon->rect()), "Economy icon must remain fully inside its plate")) return;
    if (!contract_check(plate_box.encloses(count->rect()), "Economy value must remain fully inside its plate"))
        return;
    if (!contract_check(plate_box.encloses(records->rect()), "Run/BEST value must remain fully inside its plate"))
        return;

    const Vector2 size = _logical_size();
    const SafeInsets in = logical_safe_insets(size);
    const Rect2 safe = compute_safe_bounds(size, in);
    const Rect2 reserve = compute_top_right_reserve_rect(size, in);
    const Rect2 band = compute_touch_control_band_rect(size, in);
    const Rect2 settings = compute_settings_button_rect(in);
    // These are the actual placed rectangles, whereas the safe, reserve, band and settings areas
    // are computed afresh. A part moved by other code is therefore noticed as well.
    auto screen = [](const auto& h) { return h ? h->global_rect() : Rect2(); };
    auto shown = [](const auto& h) { return h && h->is_visible(); };
    const Rect2 vitals = screen(p.vitals_plate), economy = screen(p.score_plate), strip = screen(p.strip);
    const Rect2 boss = screen(p.boss_bar), alert = screen(p.alert), debug = screen(p.top_bar);

    // The plates and the strip are tested even while hidden; the boss bar, alert and readout count
    // only while visible. All results gather in one flag, so the final message does not tell which
    // rule failed.
    bool ok = safe.encloses(vitals) && safe.encloses(economy) && safe.encloses(strip);
    ok = ok && (!shown(p.boss_bar) || safe.encloses(boss));
    ok = ok && (!shown(p.alert) || safe.encloses(alert));
    ok = ok && (!shown(p.top_bar) || safe.encloses(debug));
    ok = ok && !vitals.overlaps(economy) && !economy.overlaps(reserve);
    // Without the reserved slot the strip starts at l + 8 and may cross the button's area, so the
    // rule applies only to profiles that reserve it.
    ok = ok && (!hud_profile->reserve_left_settings_slot || !strip.overlaps(settings));
    ok = ok && !vitals.overlaps(band) && !economy.overlaps(band) && !strip.overlaps(band);
    ok = ok && (!shown(p.boss_bar) || !boss.overlaps(band));
    ok = ok && (!shown(p.alert) || !alert.overlaps(band));
    if (shown(p.top_bar)) {
        ok = ok && !debug.overlaps(reserve) && !debug.overlaps(band);
        ok = ok && (!shown(p.boss_bar) || !debug.overlaps(boss));
        ok = ok && (!shown(p.alert) || !debug.overlaps(alert));
    }
    contract_check(ok, "Shared HUD geometry escaped safe-area, utility-reserve, or touch-band bounds");
}

}  // namespace kel
