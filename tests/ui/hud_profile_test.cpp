// HudProfile validation (its sentences, in rule order, joined by validate()) and the packaged
// profiles of the five stages within what their directors call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/contract.h"
#include "engine/io/packaged_data.h"
#include "engine/resource/resource_loader.h"
#include "ui/hud_profile.h"
#include "ui/ui_types.h"

namespace kel::test {
namespace {

using Errors = std::vector<std::string>;

// The id is the only field set here. The "valid" case shows that this is enough to pass, so each
// sentence a case collects comes from its own edit.
HudProfile valid() {
    HudProfile p;
    p.profile_id = "probe";
    return p;
}

TEST(HudProfile, EachBrokenRuleAddsItsSentenceInOrder) {
    struct Case {
        const char* what;
        std::function<void(HudProfile&)> edit;
        Errors want;
    };
    const std::vector<Case> cases = {
        {"valid", [](HudProfile&) {}, {}},
        {"no id", [](HudProfile& p) { p.profile_id.clear(); }, {"profile_id must not be empty"}},
        {"three pips", [](HudProfile& p) { p.health_pips = 3; }, {"health_pips must be 0 or 5"}},
        {"status mode", [](HudProfile& p) { p.status_mode = "ticker"; }, {"unsupported status_mode: ticker"}},
        {"boss mode", [](HudProfile& p) { p.boss_bar_mode = "ring"; }, {"unsupported boss_bar_mode: ring"}},
        {"progress off the motor row", [](HudProfile& p) { p.progress_visible = true; },
         {"progress/event legend require motor_row status_mode"}},
        {"legend off the motor row", [](HudProfile& p) { p.event_legend_visible = true; },
         {"progress/event legend require motor_row status_mode"}},
        {"progress on the motor row",
         [](HudProfile& p) {
             // Both flags need this mode. On the default mode the same edit would add the
             // progress/event legend sentence, as the two cases above show.
             p.status_mode = HudProfile::STATUS_MOTOR_ROW;
             p.progress_visible = p.event_legend_visible = true;
         },
         {}},
        {"records without coins",
         [](HudProfile& p) {
             p.records_visible = true;
             // Coins are hidden explicitly, because the rule is about records shown while coins
             // are not.
             p.coins_visible = false;
         },
         {"records require a visible economy plate"}},
        {"two rules, in order",
         [](HudProfile& p) {
             // The id is cleared last yet its sentence is expected first, so the order must come
             // from the rules and not from the edits.
             p.progress_visible = true;
             p.profile_id.clear();
         },
         {"profile_id must not be empty", "progress/event legend require motor_row status_mode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh profile per case keeps one edit from leaking into the next.
        HudProfile p = valid();
        c.edit(p);
        EXPECT_EQ(p.get_validation_errors(), c.want);
    }
}

TEST(HudProfile, ValidateJoinsTheSentencesUnderTheProfileName) {
    HudProfile p = valid();
    EXPECT_NO_THROW(p.validate());
    p.profile_id = "stage_x";
    p.health_pips = 4;
    p.boss_bar_mode = "ring";
    try {
        p.validate();
        // Without this line a validate() that returns normally would pass the test, since the
        // catch block would never run.
        FAIL() << "no failure";
    } catch (const ContractViolation& e) {
        EXPECT_EQ(e.sentence(),
                  "Invalid HUD profile stage_x: health_pips must be 0 or 5; unsupported boss_bar_mode: ring");
    }
}

TEST(HudProfile, PackagedStageProfilesSuitTheirDirectors) {
    register_ui_types();
    // Starts from an empty cache, so a profile kept from an earlier test in the same process is
    // not reused.
    ResourceLoader::clear_cache();
    auto load = [](const std::string& id) {
        std::string msg;
        auto p = ResourceLoader::load_as<HudProfile>("ui/hud_profiles/" + id + ".res.json", &msg);
        // An ASSERT cannot stand here: it returns without a value, and this lambda returns the
        // pointer. A failed load is recorded, and callers test for null themselves.
        EXPECT_NE(p, nullptr) << msg;
        if (p) {
            EXPECT_NO_THROW(p->validate());
            // Ties the id inside the file to the name it is loaded by.
            EXPECT_EQ(p->profile_id, id);
        }
        return p;
    };
    for (const char* id : {"swamp_walk_01", "swamp_walk_02", "mire_crossing_05"}) {
        SCOPED_TRACE(id);
        auto p = load(id);
        // load() has already recorded the failure, so skipping avoids a null dereference and still
        // checks the remaining ids.
        if (!p) continue;
        EXPECT_EQ(p->status_mode, HudProfile::STATUS_OBJECTIVE);
        EXPECT_TRUE(p->reserve_left_settings_slot);  // clear of the touch settings button
        EXPECT_EQ(p->health_pips, 5);
    }
    if (auto p = load("swamp_walk_02")) {
        EXPECT_EQ(p->boss_bar_mode, HudProfile::BOSS_SEGMENTS);
        EXPECT_TRUE(p->alert_enabled);
    }
    if (auto p = load("blackwater_bonus_run_01")) {
        EXPECT_EQ(p->status_mode, HudProfile::STATUS_MOTOR_ROW);
        EXPECT_TRUE(p->records_visible && p->coins_visible);
    }
    if (auto p = load("rootway_gauntlet_04")) {
        EXPECT_EQ(p->status_mode, HudProfile::STATUS_MOTOR_ROW);
        EXPECT_EQ(p->health_pips, 5);
        EXPECT_EQ(p->boss_bar_mode, HudProfile::BOSS_LABEL_ONLY);
    }
}

}  // namespace
}  // namespace kel::test
