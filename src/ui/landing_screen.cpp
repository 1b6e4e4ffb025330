/*
 * Runs the landing screen from button press to scene change or refusal. Clicks, touches and the
 * accept action all end in _start(), which disables the buttons, asks CampaignFlow and hands the
 * answer to _settle(). The pending flag is shared by all these paths and lets one start through at
 * a time. A refusal, at once or reported later by signal, goes through _return_to_ready().
 */
#include "ui/landing_screen.h"

#include <cctype>

#include "core/campaign_flow.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"

namespace kel {

LandingScreen::LandingScreen(std::string name) : Node(std::move(name)) {}

std::string LandingScreen::record_line(const CampaignRecord& record) {
    if (record.best_campaign_score <= 0 && record.best_coin_count <= 0) return "";
    // The escaped bytes are the UTF-8 form of the bullet. Values are padded to five digits, so 420
    // shows as 00420.
    return strf("BEST  %05d   \xe2\x80\xa2   COINS  %05d", record.best_campaign_score,
                record.best_coin_count);
}

CampaignFlow* LandingScreen::_flow() const { return tree() ? CampaignFlow::find(*tree()) : nullptr; }

// Searches the whole subtree and keeps the first match in walk order, never this node itself. The
// const_cast is there because walk() is called on a non-const node.
Node* LandingScreen::_find_named(std::string_view name) const {
    Node* found = nullptr;
    const_cast<LandingScreen*>(this)->walk([&](Node* n) {
        if (!found && n != this && n->name() == name) found = n;
    });
    return found;
}

Button* LandingScreen::play_button() const { return _play.get(); }
Label* LandingScreen::record_label() const { return _record.get(); }
Label* LandingScreen::notice_label() const { return _notice.get(); }

std::string LandingScreen::open_failure_line(std::string_view stage_id) const {
    std::string name;
    if (Button* button = stage_button(stage_id)) name = button->text();
    if (name.empty()) {
        name = std::string(stage_id);
        // Without a button text the id is made readable: "mire_crossing_05" becomes "MIRE CROSSING
        // 05".
        for (char& c : name) c = c == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
    }
    // Button texts may be broken over two lines; the notice is kept on one.
    for (char& c : name)
        if (c == '\n') c = ' ';
    return name + " COULD NOT BE OPENED";
}

Button* LandingScreen::stage_button(std::string_view stage_id) const {
    for (size_t i = 0; i < STAGE_BUTTONS.size(); ++i)
        if (stage_id == STAGE_BUTTONS[i].stage_id) return _stages[i].get();
    return nullptr;
}

void LandingScreen::on_ready() {
    set_run_mode(RunMode::KEEPS_RUNNING);
    _play = dynamic_cast<Button*>(_find_named(PLAY_BUTTON));
    _record = dynamic_cast<Label*>(_find_named(RECORD_LABEL));
    _notice = dynamic_cast<Label*>(_find_named(NOTICE_LABEL));
    if (Button* play = _play.get()) play->pressed.connect(this, [this] { _on_play_pressed(); });

    for (size_t i = 0; i < STAGE_BUTTONS.size(); ++i) {
        auto* button = dynamic_cast<Button*>(_find_named(STAGE_BUTTONS[i].button_name));
        // Stored even when null, so a scene without this button leaves an empty handle that the
        // later loops pass over.
        _stages[i] = button;
        if (!button) continue;
        // _start() reads the stage id back from this metadata, so the table decides which stage
        // the button opens.
        button->meta().set(STAGE_ID_META, Value(std::string(STAGE_BUTTONS[i].stage_id)));
        button->pressed.connect(this, [this, button] { _on_stage_pressed(button); });
        button->widget_input.connect(this,
                                     [this, button](InputEvent& e) { _on_stage_widget_input(button, e); });
    }

    CampaignFlow* flow = _flow();
    if (Label* record = _record.get()) record->set_text(flow ? record_line(flow->get_campaign_record()) : "");
    // A start accepted by CampaignFlow can still be refused by the platform after the fade-out;
    // without hearing that, the buttons would stay disabled for good.
    if (flow) flow->scene_change_failed.connect(this, &LandingScreen::_on_scene_change_failed);
    if (flow)
        flow->stage_open_failed.connect(this, [this](const std::string& stage_id, const std::string&) {
            _on_stage_open_failed(stage_id);
        });

    // The pending flag is tested when the deferred call runs, since a start may have begun by
    // then.
    defer([this] {
        if (Button* play = _play.get(); play && !_start_pending) play->take_focus();
    });
}

void LandingScreen::_on_play_pressed() {
    if (_start_pending) return;
    _start(_play.get());
}

void LandingScreen::_on_stage_pressed(Button* button) {
    if (_start_pending) return;
    _start(button);
}

// A touch on a stage button starts on touch-down: the touch is consumed at once, so the button's
// own press-and-release never follows.
void LandingScreen::_on_stage_widget_input(Button* button, InputEvent& event) {
    if (!event.is_touch() || !event.is_pressed()) return;
    // Consumed before the tests below, so a touch on a disabled button or during a pending start
    // goes no further either.
    event.consume();
    if (_start_pending || button->is_disabled()) return;
    _start(button);
}

void LandingScreen::_start(Button* used) {
    if (!used) return;
    if (Label* notice = _notice.get()) notice->set_text("");
    // Flag, used button and disabled state are set before CampaignFlow is asked, because a refusal
    // undoes all three in _return_to_ready().
    _start_pending = true;
    _used = used;
    _set_buttons_disabled(true);
    CampaignFlow* flow = _flow();
    if (!flow) {
        _settle(Error::UNAVAILABLE);
        return;
    }
    if (used == _play.get()) {
        _settle(flow->start_new_campaign());
        return;
    }
    const Value* id = used->meta().find(STAGE_ID_META);
    // A button without a text id is refused here, without asking CampaignFlow.
    _settle(id && id->is_text() ? flow->start_fresh_stage(id->as_text()) : Error::INVALID_PARAMETER);
}

void LandingScreen::_settle(Error answer) {
    // On OK the buttons stay disabled; the fade and scene change replace this scene.
    if (answer != Error::OK) _return_to_ready();
}

void LandingScreen::_return_to_ready() {
    _start_pending = false;
    _set_buttons_disabled(false);
    // Focus returns to the button that was used, so keyboard or gamepad players stay where they
    // were.
    if (Button* used = _used.get()) used->take_focus();
    _used = nullptr;
}

void LandingScreen::_on_scene_change_failed(Error /*error*/) {
    // A failure that arrives with no start pending must not move the focus.
    if (_start_pending) _return_to_ready();
}

// The log has the loader's sentence; the player is told which stage did not open.
void LandingScreen::_on_stage_open_failed(const std::string& stage_id) {
    // Without an id there is no stage to name, so the notice keeps its text.
    if (stage_id.empty()) return;
    if (Label* notice = _notice.get()) notice->set_text(open_failure_line(stage_id));
}

void LandingScreen::_set_buttons_disabled(bool disabled) {
    if (Button* play = _play.get()) play->set_disabled(disabled);
    for (auto& h : _stages)
        if (Button* b = h.get()) b->set_disabled(disabled);
}

// Starts from the accept action only if the focus is on PLAY or a stage button. In other cases the
// event is left unconsumed.
void LandingScreen::on_unhandled_input(InputEvent& event) {
    if (_start_pending || !event.is_press_of("ui_accept") || !tree()) return;
    Control* focused = tree()->ext<Gui>().focus_owner();
    if (!focused) return;
    Button* target = nullptr;
    if (focused == _play.get()) target = _play.get();
    for (auto& h : _stages)
        if (focused == h.get()) target = h.get();
    if (!target) return;
    event.consume();
    _start(target);
}

}  // namespace kel
