/*
 * Completes StageHUD's nested Parts struct: one handle for each single widget, and lists for the
 * widgets that come in rows. Code that creates, destroys or reads a Parts needs this header,
 * because the StageHUD class can only declare the type.
 */
#pragma once
// The parts of the HUD scene that StageHUD finds by path at its start (internal to the HUD).
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/filled_polygon.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "ui/stage_hud.h"

namespace kel {

// There is no constructor, so each handle is default-made until the HUD fills it; a handle added
// here needs a matching lookup there.
struct StageHUD::Parts {
    Handle<Control> combat;
    Handle<Control> vitals_plate;
    Handle<Control> pips_group;
    Handle<Control> lives_group;
    Handle<Label> life_count;
    Handle<Control> score_plate;
    Handle<TextureRect> coin_icon;
    Handle<Label> score;
    Handle<Label> records;
    Handle<Control> strip;
    Handle<Label> objective;
    Handle<Label> lane_indicator;
    Handle<ProgressBar> progress;
    Handle<Label> event_legend;
    Handle<Control> boss_bar;
    Handle<Control> boss_segments;
    Handle<Label> boss_label;
    Handle<Control> alert;
    Handle<Label> alert_label;
    Handle<Control> top_bar;
    Handle<Label> state_label;
    Handle<Control> story;
    Handle<Control> intro;
    Handle<Label> intro_text;
    Handle<Control> outcome;
    Handle<Control> panel;
    Handle<Label> title;
    Handle<Label> hook;
    Handle<Label> stats;
    Handle<Button> restart;
    Handle<Button> secondary;
    // These three lists start empty and their length is not fixed here, so loop by size().
    std::vector<Handle<TextureRect>> pips;
    std::vector<Handle<TextureRect>> tokens;
    std::vector<Handle<FilledPolygon>> segments;
};

}  // namespace kel
