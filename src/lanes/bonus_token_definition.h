#pragma once
// BonusTokenDefinition: one prize token of a lane run (where it lies, its lane, tier and points).
// The prize type of both lane courses.
#include <array>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "content/validation.h"
#include "engine/resource/resource.h"

namespace kel {

class BonusTokenDefinition : public Resource {
public:
    static constexpr const char* PRIZE_BRONZE = "bronze";
    static constexpr const char* PRIZE_SILVER = "silver";
    static constexpr const char* PRIZE_GOLD = "gold";
    static constexpr std::array<const char*, 3> PRIZE_TIERS = {PRIZE_BRONZE, PRIZE_SILVER, PRIZE_GOLD};
    static constexpr std::array<int, 3> PRIZE_TIER_POINT_VALUES = {100, 250, 500};
    static constexpr const char* DEFAULT_COLLECT_CUE_ID = "sfx_bonus_token_collect";

    std::string token_id;
    double distance = 0.0;
    int lane_index = 1;
    int point_value = 100;
    std::string prize_tier = PRIZE_BRONZE;
    std::string collect_cue_id = DEFAULT_COLLECT_CUE_ID;

    // Index of a tier in PRIZE_TIERS, or none for a tier outside the three.
    static std::optional<size_t> tier_index(std::string_view prize_tier);

    // With a finite course length the token must also lie within it.
    ValidationErrors get_validation_errors(
        double course_length = std::numeric_limits<double>::infinity()) const;
    void validate(double course_length = std::numeric_limits<double>::infinity()) const;

    // The first steps a course takes for its token entry `index`: "token entry %d is null", or the
    // token's own sentences as "token entry %d: %s" and "duplicate token_id '%s'" against seen_ids.
    // Answers false for an empty entry, which the course then skips.
    static bool append_entry_errors(ValidationErrors& errors, size_t index, const BonusTokenDefinition* token,
                                    double course_length, std::set<std::string>& seen_ids);
};

}  // namespace kel
