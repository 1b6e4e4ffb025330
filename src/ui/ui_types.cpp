/*
 * Ties the type names that scene and data files use to the C++ classes behind them, through one
 * registry for nodes and another for resources.
 */
#include "ui/ui_types.h"

#include "engine/resource/node_type_registry.h"
#include "engine/resource/resource_class.h"
#include "ui/hud_profile.h"
#include "ui/landing_screen.h"
#include "ui/lane_swipe_controls.h"
#include "ui/mobile_controls.h"
#include "ui/stage_hud.h"
#include "ui/stage_narrative_presenter.h"
#include "ui/touch_stick.h"

namespace kel {

// Nothing here remembers an earlier call: a second one runs every registration again and relies on
// the registries to accept a repeated name.
void register_ui_types() {
    register_node_type<LandingScreen>("LandingScreen");
    register_node_type<StageHUD>("StageHUD");
    register_node_type<StageNarrativePresenter>("StageNarrativePresenter");
    register_node_type<MobileControls>("MobileControls");
    register_node_type<TouchStick>("TouchStick");
    register_node_type<LaneSwipeControls>("LaneSwipeControls");
    // Each field pairs a name string with a member pointer. The two are independent, so renaming a
    // member in C++ leaves the registered name as it was, while changing the string changes the
    // name data has to use.
    register_resource_class<HudProfile>("HudProfile")
        .field("profile_id", &HudProfile::profile_id)
        .field("health_pips", &HudProfile::health_pips)
        .field("lives_visible", &HudProfile::lives_visible)
        .field("coins_visible", &HudProfile::coins_visible)
        .field("status_mode", &HudProfile::status_mode)
        .field("reserve_left_settings_slot", &HudProfile::reserve_left_settings_slot)
        .field("progress_visible", &HudProfile::progress_visible)
        .field("event_legend_visible", &HudProfile::event_legend_visible)
        .field("boss_bar_mode", &HudProfile::boss_bar_mode)
        .field("alert_enabled", &HudProfile::alert_enabled)
        .field("narrative_enabled", &HudProfile::narrative_enabled)
        .field("records_visible", &HudProfile::records_visible)
        .field("debug_readout_enabled", &HudProfile::debug_readout_enabled);
}

}  // namespace kel
