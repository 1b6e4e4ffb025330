#pragma once
// CampaignRecord: the best result over all finished campaigns, as the record store keeps it.
#include "engine/core/value.h"

namespace kel {

struct CampaignRecord {
    int best_campaign_score = 0;        // highest campaign score submitted
    int best_coin_count = 0;            // highest coin count submitted (independent of the score)
    double best_completion_time = 0.0;  // shortest completion time in seconds; 0.0: none yet
    int completions = 0;                // campaigns counted

    // Reads the four keys from a dictionary (anything else reads as the empty record): a value
    // that is missing, not a number (a bool included), not finite or negative reads as 0; the whole
    // numbers are clamped to the int range, then cut toward zero.
    static CampaignRecord sanitised(const Value& source);

    // {"best_campaign_score", "best_coin_count", "best_completion_time", "completions"}.
    Dict to_dict() const;

    bool operator==(const CampaignRecord&) const = default;
};

}  // namespace kel
