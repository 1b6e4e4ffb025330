/*
 * Checks how widgets are placed, how theme values are looked up and how text is measured, by
 * building small live trees and comparing results. The tests change a property and read a getter
 * straight after, with no frame stepped in between, so rectangles and minimum sizes have to be
 * current whenever they are read. Expected rectangles assume a UI screen of 640 by 360 units
 * unless a test sets another size.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/scene_tree.h"
#include "engine/os/os.h"
#include "engine/render/canvas_layer.h"
#include "engine/resource/resource_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/safe_area_container.h"
#include "engine/ui/theme.h"
#include "engine/ui/v_box_container.h"

namespace kel {
namespace {

// Members are initialised in declaration order, so tree has to stay first: layer and gui both
// reach into it.
struct Screen {
    SceneTree tree;
    CanvasLayer* layer = tree.set_current_scene(std::make_unique<Node>("Scene"))->add<CanvasLayer>("Ui");
    Gui& gui = tree.ext<Gui>();
};

TEST(ControlLayout, PresetsPlaceAFixedSizeWidget) {
    struct Case {
        LayoutPreset preset;
        Rect2 expected;
    };
    // With a margin of 8 on 640 by 360, the right edge gives x = 640 - 8 - 100 = 532 and the
    // bottom gives y = 360 - 8 - 40 = 312. CENTER ignores the margin, (640 - 100) / 2 = 270, and
    // the wide presets stretch to 640 - 16 = 624.
    const Case cases[] = {
        {LayoutPreset::TOP_LEFT, {8, 8, 100, 40}},      {LayoutPreset::TOP_RIGHT, {532, 8, 100, 40}},
        {LayoutPreset::BOTTOM_LEFT, {8, 312, 100, 40}}, {LayoutPreset::BOTTOM_RIGHT, {532, 312, 100, 40}},
        {LayoutPreset::CENTER, {270, 160, 100, 40}},    {LayoutPreset::CENTER_TOP, {270, 8, 100, 40}},
        {LayoutPreset::TOP_WIDE, {8, 8, 624, 40}},      {LayoutPreset::BOTTOM_WIDE, {8, 312, 624, 40}},
        {LayoutPreset::FULL_RECT, {8, 8, 624, 344}},
    };
    for (const Case& c : cases) {
        Screen s;
        auto* w = s.layer->add<Control>("W");
        w->set_size({100, 40});
        w->set_layout_preset(c.preset, 8);
        EXPECT_EQ(w->rect(), c.expected) << int(c.preset);
    }
}

TEST(ControlLayout, AnchoredWidgetsFollowTheScreenAndResizeOnlyOnRealChange) {
    Screen s;
    auto* bar = s.layer->add<Control>("Bar");
    bar->set_size({100, 144});
    bar->set_layout_preset(LayoutPreset::BOTTOM_WIDE);
    auto* knob = bar->add<Control>("Knob");
    knob->set_size({20, 20});
    knob->set_layout_preset(LayoutPreset::CENTER_RIGHT);
    int resized = 0;
    // Connected after the first layout, so the count covers the screen changes alone.
    bar->resized.connect(bar, [&resized] { ++resized; });
    s.gui.set_screen_size({780, 360});
    EXPECT_EQ(bar->rect(), Rect2(0, 216, 780, 144));
    // The knob is anchored to the bar, not to the screen: x = 780 - 20 = 760 and y = 216 + (144 -
    // 20) / 2 = 278.
    EXPECT_EQ(knob->global_rect(), Rect2(760, 278, 20, 20));
    EXPECT_EQ(resized, 1);
    s.gui.set_screen_size({780, 300});  // height changes, the bar only moves
    EXPECT_EQ(bar->rect(), Rect2(0, 156, 780, 144));
    EXPECT_EQ(resized, 1);
}

TEST(ControlLayout, SizeNeverFallsBelowTheMinimum) {
    Screen s;
    auto* label = s.layer->add<Label>("L", "A much longer caption");
    // The requested 4 by 4 is raised to the measured text size. The custom minimum set later grows
    // the label without another set_size call.
    label->set_size({4, 4});
    const Vector2 min = label->minimum_size();
    EXPECT_GT(min.x, 4);
    EXPECT_EQ(label->size(), min);
    label->set_custom_minimum_size({400, 50});
    EXPECT_EQ(label->size(), Vector2(400, 50));
}

TEST(BoxLayout, SeparationAlignmentAndHiddenChildrenSkipped) {
    Screen s;
    auto* box = s.layer->add<VBoxContainer>("Box");
    box->set_separation(6);
    box->set_rect({10, 10, 120, 200});
    Control* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = box->add<Control>("C" + std::to_string(i));
        kids[i]->set_custom_minimum_size({50, 20});
    }
    // Children get the full box width and their minimum height, so the third starts at 2 * (20 +
    // 6) = 52. The box minimum is 3 * 20 + 2 * 6 = 72.
    EXPECT_EQ(kids[2]->rect(), Rect2(0, 52, 120, 20));
    EXPECT_EQ(box->minimum_size(), Vector2(50, 72));
    // A hidden child gives up its gap as well as its height, which moves the third from 52 to 26.
    kids[1]->hide();
    EXPECT_EQ(kids[2]->rect(), Rect2(0, 26, 120, 20));
    box->set_alignment(BoxContainer::Alignment::END);
    // The visible children need 20 + 6 + 20 = 46, so END starts them at 200 - 46 = 154 and the
    // third lands at 154 + 26.
    EXPECT_EQ(kids[2]->rect(), Rect2(0, 180, 120, 20));
    box->set_alignment(BoxContainer::Alignment::CENTER);
    EXPECT_EQ(kids[0]->rect().position.y, 77);   // (200 - 46) / 2
    kids[0]->set_custom_minimum_size({50, 40});  // a child's needs re-arrange the box
    // The content is now 40 + 6 + 20 = 66, centred from (200 - 66) / 2 = 67, which puts the third
    // at 67 + 46.
    EXPECT_EQ(kids[2]->rect(), Rect2(0, 113, 120, 20));

    auto* row = s.layer->add<HBoxContainer>("Row");
    row->set_separation(4);
    auto* a = row->add<Control>("A");
    a->set_custom_minimum_size({30, 10});
    auto* b = row->add<Control>("B");
    b->set_custom_minimum_size({40, 16});
    // No size was set on the row, so it takes its minimum: 30 + 4 + 40 wide and as tall as the
    // taller child.
    EXPECT_EQ(row->size(), Vector2(74, 16));
    EXPECT_EQ(b->rect(), Rect2(34, 0, 40, 16));
}

TEST(BoxLayout, MarginContainerInsetsItsChild) {
    Screen s;
    auto* m = s.layer->add<MarginContainer>("M");
    // The order is left, top, right, bottom, so the minimum is 4 + 20 + 8 = 32 by 6 + 20 + 10 =
    // 36. At 100 by 50 the child is stretched over the 88 by 34 left inside.
    m->set_margins(4, 6, 8, 10);
    auto* c = m->add<Control>("C");
    c->set_custom_minimum_size({20, 20});
    EXPECT_EQ(m->size(), Vector2(32, 36));
    m->set_size({100, 50});
    EXPECT_EQ(c->rect(), Rect2(4, 6, 88, 34));
}

TEST(SafeArea, OffsetsFollowTheSafeInsetsOnMobileOnly) {
    // OS state outlives a single test, so it is reset before and after; otherwise the window size
    // and safe area would carry over into other tests.
    OS::reset();
    OS& os = OS::get();
    os.set_window_size({1280, 720});
    os.set_safe_area(Rect2(80, 0, 1120, 700));
    for (bool mobile : {false, true}) {
        os.set_mobile(mobile);
        Screen s;
        auto* safe = s.layer->add<SafeAreaContainer>("SafeArea");
        auto* corner = safe->add<Control>("Corner");
        corner->set_size({10, 10});
        corner->set_layout_preset(LayoutPreset::BOTTOM_RIGHT);
        if (mobile) {
            // The 1280 by 720 window is twice the UI size, so window pixels are halved: 80 becomes
            // 40 and 1120 becomes 560. The corner then sits at 40 + 560 - 10 = 590.
            EXPECT_EQ(safe->rect(), Rect2(40, 0, 560, 350));
            EXPECT_EQ(corner->global_rect(), Rect2(590, 340, 10, 10));
        } else {
            EXPECT_EQ(safe->rect(), Rect2(0, 0, 640, 360));
        }
        EXPECT_EQ(safe->mouse_filter(), MouseFilter::IGNORE);
    }
    OS::reset();
}

TEST(ThemeLookup, OverrideThenNearestAncestorThenDefaultThenFallback) {
    Screen s;
    auto* outer = s.layer->add<Control>("Outer");
    auto* inner = outer->add<Control>("Inner");
    auto* label = inner->add<Label>("L", "x");
    EXPECT_EQ(label->font_size(), 14);  // built-in fallback

    auto project = std::make_shared<Theme>();
    project->set_font_size("Label", "font_size", 16);
    s.gui.set_default_theme(project);
    EXPECT_EQ(label->font_size(), 16);

    // The outer theme's 18 is there to lose to the inner 20. Lookup goes item by item, so a nearer
    // theme hides just the entries it defines.
    auto outer_theme = std::make_shared<Theme>();
    outer_theme->set_font_size("Label", "font_size", 18);
    outer_theme->set_color("Label", "font_color", Color(1, 0, 0));
    outer->set_theme(outer_theme);
    auto inner_theme = std::make_shared<Theme>();
    inner_theme->set_font_size("Label", "font_size", 20);
    inner->set_theme(inner_theme);
    EXPECT_EQ(label->font_size(), 20);
    EXPECT_EQ(label->font_color(), Color(1, 0, 0));  // inner has no colour: the outer theme answers

    const Vector2 before = label->minimum_size();
    label->set_font_size(9);
    EXPECT_EQ(label->font_size(), 9);
    EXPECT_LT(label->minimum_size().y, before.y);  // the override re-measures
}

TEST(TextMeasure, TextAndThemeChangesReachTheMinimumSize) {
    Screen s;
    auto* label = s.layer->add<Label>("L", "x");
    const Vector2 one = label->minimum_size();
    label->set_position({10, 10});
    EXPECT_EQ(label->minimum_size(), one);
    label->set_text("xxxx");
    const Vector2 four = label->minimum_size();
    EXPECT_GT(four.x, one.x);
    auto theme = std::make_shared<Theme>();
    theme->set_font_size("Label", "font_size", 28);
    s.gui.set_default_theme(theme);  // no call on the label: the next measure sees the new size
    EXPECT_GT(label->minimum_size().y, four.y);
    EXPECT_GT(label->minimum_size().x, four.x);
    label->set_text("x\nx");
    EXPECT_GT(label->minimum_size().y, four.y * 1.5f);

    auto* button = s.layer->add<Button>("B", "x");
    const Vector2 short_button = button->minimum_size();
    button->set_text("xxxx");
    EXPECT_GT(button->minimum_size().x, short_button.x);
}

TEST(ThemeLookup, LoadsFromAResourceFile) {
    Gui::register_types();
    const char* json = R"({"type": "Theme",
        "styles": {"Button/normal": {"bg_color": [0.1, 0.2, 0.3, 1], "border_width": [1, 2, 3, 4],
                                     "corner_radius": 5, "content_margin": 6}},
        "font_sizes": {"Button/font_size": 22},
        "colors": {"Button/font_color": [1, 0.5, 0]},
        "constants": {"BoxContainer/separation": 9}})";
    ResourceLoadResult r = ResourceLoader::parse_text(json, "theme");
    ASSERT_TRUE(r.ok()) << r.message;
    auto theme = std::dynamic_pointer_cast<const Theme>(r.resource);
    ASSERT_TRUE(theme);
    auto box = theme->style_box("Button", "normal");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->bg_color, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(box->border_width, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(box->corner_radius[CORNER_BOTTOM_LEFT], 5);
    // The size comes from the content margin, 6 + 6 = 12 on each axis; the border widths are not
    // added.
    EXPECT_EQ(box->minimum_size(), Vector2(12, 12));
    EXPECT_EQ(theme->font_size("Button", "font_size"), 22);
    EXPECT_EQ(theme->color("Button", "font_color"), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(theme->constant("BoxContainer", "separation"), 9);
    // An entry the text does not define comes back null, so callers have to check.
    EXPECT_FALSE(theme->style_box("Button", "hover"));
}

// C++ does not define the conversion of a double outside the int range, so the limit must be
// applied while the number is still a double. Font sizes are held between 1 and 512, while
// constants use the whole int range.
TEST(ThemeLookup, NumbersOutOfRangeAreClampedBeforeTheyBecomeWholeNumbers) {
    Gui::register_types();
    const char* json = R"({"type": "Theme",
        "font_sizes": {"Label/font_size": 1e12, "Button/font_size": -3},
        "constants": {"BoxContainer/separation": 1e12, "MarginContainer/margin_left": -1e12}})";
    ResourceLoadResult r = ResourceLoader::parse_text(json, "theme");
    ASSERT_TRUE(r.ok()) << r.message;
    auto theme = std::dynamic_pointer_cast<const Theme>(r.resource);
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->font_size("Label", "font_size"), 512);
    EXPECT_EQ(theme->font_size("Button", "font_size"), 1);
    EXPECT_EQ(theme->constant("BoxContainer", "separation"), std::numeric_limits<int>::max());
    EXPECT_EQ(theme->constant("MarginContainer", "margin_left"), std::numeric_limits<int>::min());
}

TEST(ProgressBarValue, ClampedIntoItsRange) {
    // The bar works without a tree and starts with a range of 0 to 100. It is reused for all three
    // inputs, so 42 also shows that an earlier clamp leaves nothing behind.
    ProgressBar bar;
    struct Case {
        double in, value, ratio;
    };
    for (const Case& c : {Case{170, 100, 1.0}, Case{-3, 0, 0.0}, Case{42, 42, 0.42}}) {
        bar.set_value(c.in);
        EXPECT_DOUBLE_EQ(bar.value(), c.value);
        EXPECT_DOUBLE_EQ(bar.ratio(), c.ratio);
    }
}

}  // namespace
}  // namespace kel
