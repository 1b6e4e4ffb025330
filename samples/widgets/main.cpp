// widgets_sample: a few widgets reacting to the mouse and the keyboard.
//
//   widgets_sample                       a window: click the buttons, hover them, Enter presses the
//                                        focused one, Left/Right move the bar, R resets
//   widgets_sample --headless -- --png=docs/widgets_sample.png
//                                        plays a short scripted session and saves the last frame
#include <cstdio>
#include <string>

#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/os/os.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/safe_area_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"

namespace {

using namespace kel;

// A 16x16 checker of two swamp greens, drawn stretched by a TextureRect.
std::shared_ptr<Texture> checker() {
    // Row by row, in squares of 4x4 pixels: an odd sum of x / 4 and y / 4 gives the lighter green.
    // Pixel (5, 2) has 1 + 0 = 1 and is light, pixel (5, 6) has 1 + 1 = 2 and is dark.
    std::vector<uint32_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px[size_t(y * 16 + x)] =
                ((x / 4 + y / 4) % 2) ? Texture::pack(96, 140, 72, 255) : Texture::pack(44, 70, 48, 255);
    return Texture::from_pixels(16, 16, std::move(px), "generated/checker");
}

// The sample's screen: builds the widgets and reacts to them.
class WidgetsScreen : public Node {
public:
    WidgetsScreen() : Node("WidgetsScreen") {}

    // Null until on_ready has run. They are public because run_headless aims its clicks at them;
    // the widget tree owns the buttons.
    Button* press_button = nullptr;
    Button* toggle_button = nullptr;

    // Builds from the outside in, each parent taking ownership of what add makes and handing back
    // a plain pointer. The signals are connected last, when everything _refresh touches exists.
    void on_ready() override {
        auto* layer = add<CanvasLayer>("Ui");
        auto* bg = layer->add<ColorRect>("Background", Color::hex(0x0b1512));
        bg->set_layout_preset(LayoutPreset::FULL_RECT);
        // The background fills the whole layer, so it is told to let the pointer through.
        bg->set_mouse_filter(MouseFilter::IGNORE);

        auto* safe = layer->add<SafeAreaContainer>("SafeArea");
        auto* panel = safe->add<Panel>("Panel");
        panel->set_size({400, 206});
        panel->set_layout_preset(LayoutPreset::CENTER);

        auto* margin = panel->add<MarginContainer>("Margin");
        margin->set_margins(16, 12, 16, 12);
        margin->set_layout_preset(LayoutPreset::FULL_RECT);
        auto* column = margin->add<VBoxContainer>("Column");
        column->set_separation(10);

        auto* title = column->add<Label>("Title", "KELVARO WIDGETS");
        title->set_font_size(22);
        title->set_h_align(HAlign::CENTER);
        title->set_shadow_color(Color(0, 0, 0, 0.8f));
        title->set_shadow_offset({2, 2});
        auto* hint =
            column->add<Label>("Hint",
                               "Click or tap the buttons \xe2\x80\xa2 Enter presses the focused one\n"
                               "Left / Right move the bar \xe2\x80\xa2 R resets");
        hint->set_font_size(11);
        hint->set_h_align(HAlign::CENTER);
        hint->set_font_color(Color(0.7f, 0.78f, 0.66f));

        auto* row = column->add<HBoxContainer>("Row");
        row->set_separation(8);
        row->set_alignment(BoxContainer::Alignment::CENTER);
        press_button = row->add<Button>("Press", "PRESS ME");
        press_button->set_custom_minimum_size({110, 40});
        toggle_button = row->add<Button>("Toggle", "TOGGLE");
        toggle_button->set_toggle_mode(true);
        toggle_button->set_custom_minimum_size({110, 40});
        auto* off = row->add<Button>("Off", "DISABLED");
        off->set_disabled(true);
        off->set_custom_minimum_size({110, 40});

        _bar = column->add<ProgressBar>("Bar");
        // Only the height is fixed here; the width is left to the column.
        _bar->set_custom_minimum_size({0, 14});
        // The restart action puts the bar back to this same value, so change both together.
        _bar->set_value(40);

        auto* footer = column->add<HBoxContainer>("Footer");
        footer->set_separation(10);
        _swatch = footer->add<TextureRect>("Swatch");
        _swatch->set_texture(checker());
        _swatch->set_custom_minimum_size({32, 32});
        _status = footer->add<Label>("Status");
        _status->set_v_align(VAlign::CENTER);
        _status->set_font_size(13);

        press_button->pressed.connect(this, [this] {
            ++_presses;
            _refresh();
        });
        // The new state passed by the signal is not needed, since _refresh asks the button itself.
        toggle_button->toggled.connect(this, [this](bool) { _refresh(); });
        // Gives Enter a button to press before anything has been clicked.
        press_button->take_focus();
        // The status label was made without text and gets its first line here.
        _refresh();
    }

    void on_unhandled_input(InputEvent& e) override {
        if (e.is_press_of("move_left", true))
            _bar->set_value(_bar->value() - 10);
        else if (e.is_press_of("move_right", true))
            _bar->set_value(_bar->value() + 10);
        else if (e.is_press_of("restart")) {
            _presses = 0;
            _bar->set_value(40);
            toggle_button->set_button_pressed(false);
        } else {
            // Input that matches none of the three actions is left unconsumed, so it stays
            // available to others.
            return;
        }
        e.consume();
        // Needed even after a restart: the counter and the bar have no signal connected here that
        // would update the label.
        _refresh();
    }

private:
    // The one place that turns the state into text and tint, so each handler changes the state
    // first and calls this afterwards. The bar's value is cut to a whole number for display: 47.9
    // reads as 47.
    void _refresh() {
        _status->set_text("Presses: " + std::to_string(_presses) +
                          "   Toggle: " + (toggle_button->is_button_pressed() ? "on" : "off") +
                          "   Bar: " + std::to_string(int(_bar->value())));
        _swatch->set_self_tint(toggle_button->is_button_pressed() ? Color(1.2f, 1.1f, 0.7f) : Color::white());
    }

    ProgressBar* _bar = nullptr;
    Label* _status = nullptr;
    TextureRect* _swatch = nullptr;
    int _presses = 0;
};

// rfind with position 0 is a test for the prefix, and substr(6) drops its six characters:
// "--png=out.png" gives "out.png". The first match wins, and an empty result makes run_headless
// save nothing.
std::string png_argument() {
    for (const std::string& a : OS::get().user_arguments())
        if (a.rfind("--png=", 0) == 0) return a.substr(6);
    return "";
}

// A short scripted session: two clicks, a toggle, two key presses, the pointer left hovering.
int run_headless(SceneTree& tree, WidgetsScreen& screen, const std::string& png) {
    Renderer& renderer = tree.ext<Renderer>();
    // Frames are drawn into memory, so the session needs no window. This comes before the first
    // frame is stepped.
    renderer.use_software_surface(Renderer::LOGICAL_WIDTH, Renderer::LOGICAL_HEIGHT);
    Input& input = tree.ext<Input>();
    const auto centre = [](Control* c) { return c->global_rect().center(); };
    // A fixed step keeps the session independent of the machine's speed.
    const auto frame = [&tree] { tree.step_frame(1.0 / 60.0); };
    // The pointer moves to the spot before the button goes down, and press and release fall in
    // separate frames, so the widgets go through a held state as with a real click.
    const auto click = [&](Vector2 at) {
        input.push_event(InputEvent::pointer_motion(at));
        input.push_event(InputEvent::pointer_button(InputEvent::POINTER_LEFT, true, at));
        frame();
        input.push_event(InputEvent::pointer_button(InputEvent::POINTER_LEFT, false, at));
        frame();
    };
    // One frame runs before any centre is read, so that the rectangles come from a tree that has
    // already been stepped.
    frame();
    click(centre(screen.press_button));
    click(centre(screen.press_button));
    click(centre(screen.toggle_button));
    // Each Right press that reaches on_unhandled_input adds 10 to the bar, so two of them take it
    // from 40 to 60.
    for (int i = 0; i < 2; ++i) {
        input.push_event(InputEvent::key(Key::RIGHT, true));
        frame();
        input.push_event(InputEvent::key(Key::RIGHT, false));
        frame();
    }
    // Needs a frame of its own, or the hover would not show in the saved picture.
    input.push_event(InputEvent::pointer_motion(centre(screen.press_button)));
    frame();
    // Without a path the run still counts as a success; it has only played the session.
    if (png.empty()) return 0;
    if (!renderer.save_png(png)) {
        std::fprintf(stderr, "widgets_sample: could not write %s\n", png.c_str());
        return 1;
    }
    std::printf("widgets_sample: wrote %s\n", png.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kel::Application app(argc, argv);
    // The cast is sound because the scene handed over is the WidgetsScreen made in this same call.
    // The tree owns it, and screen only borrows it.
    auto* screen =
        static_cast<WidgetsScreen*>(app.tree().set_current_scene(std::make_unique<WidgetsScreen>()));
    // Decided before open_window, so a headless run never asks for a window.
    if (kel::OS::get().headless_argument()) return run_headless(app.tree(), *screen, png_argument());
    if (!app.open_window("kelvaro widgets", {1280, 720})) {
        std::fprintf(stderr, "widgets_sample: no window could be opened\n");
        return 1;
    }
    return app.run();
}
