#pragma once
// Small valid lane records for tests; each test breaks or adds one thing at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "lanes/bonus_course_definition.h"
#include "lanes/lane_gauntlet_course_definition.h"

namespace kel::test {

// The sentence of the ContractViolation that f throws, or "" when it throws none.
inline std::string violation_sentence(const std::function<void()>& f) {
    LogCapture quiet;  // the contract check logs what it throws
    try {
        f();
    } catch (const ContractViolation& e) {
        return e.what();
    }
    return "";
}

inline std::shared_ptr<BonusTokenDefinition> make_token(std::string id, double distance, int lane = 1,
                                                        const char* tier = BonusTokenDefinition::PRIZE_BRONZE) {
    auto t = std::make_shared<BonusTokenDefinition>();
    t->token_id = std::move(id);
    t->distance = distance;
    t->lane_index = lane;
    t->prize_tier = tier;
    const auto index = BonusTokenDefinition::tier_index(tier);
    t->point_value = index ? BonusTokenDefinition::PRIZE_TIER_POINT_VALUES[*index] : 100;
    return t;
}

// Lanes 150 / 215 / 280, the default speed, length and tolerances.
inline std::shared_ptr<BonusCourseDefinition> make_bonus_course(
    std::vector<std::shared_ptr<const BonusTokenDefinition>> tokens) {
    auto c = std::make_shared<BonusCourseDefinition>();
    c->course_id = "test_course";
    c->lane_y_values = {150.0f, 215.0f, 280.0f};
    c->tokens = std::move(tokens);
    return c;
}

inline std::shared_ptr<LaneRunHazardDefinition> make_hazard(std::string id, double distance, int lane = 1,
                                                            const char* kind = LaneRunHazardDefinition::ROOT_BARRIER,
                                                            std::string encounter = "") {
    auto h = std::make_shared<LaneRunHazardDefinition>();
    h->hazard_id = std::move(id);
    h->encounter_id = encounter.empty() ? "enc_" + h->hazard_id : std::move(encounter);
    h->distance = distance;
    h->lane_index = lane;
    h->kind = kind;
    if (h->kind == LaneRunHazardDefinition::PIT_GAP) {
        h->clear_points = 150;
        h->required_jump_height = 1.0;
        h->longitudinal_extent = 336.0;
    } else if (h->kind == LaneRunHazardDefinition::SPORE_TRAP) {
        h->clear_points = 0;
        h->required_jump_height = 0.0;
    }
    return h;
}

// The default gauntlet values, lanes 150 / 215 / 280, with the given prizes and hazards.
inline std::shared_ptr<LaneGauntletCourseDefinition> make_gauntlet_course(
    std::vector<std::shared_ptr<const BonusTokenDefinition>> tokens,
    std::vector<std::shared_ptr<const LaneRunHazardDefinition>> hazards) {
    auto c = std::make_shared<LaneGauntletCourseDefinition>();
    c->course_id = "test_gauntlet";
    c->lane_y_values = {150.0f, 215.0f, 280.0f};
    c->tokens = std::move(tokens);
    c->hazards = std::move(hazards);
    return c;
}

}  // namespace kel::test
