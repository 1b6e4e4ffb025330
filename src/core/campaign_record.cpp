/*
 * Converts a campaign record to and from a dictionary; on the way in, each number passes one
 * filter and whole numbers are then clamped, so a damaged entry costs its own value and leaves the
 * others intact.
 */
#include "core/campaign_record.h"

#include <cmath>
#include <optional>

#include "engine/io/json_value.h"

namespace kel {

namespace {

double sane_number(const Dict& d, const char* key) {
    const Value* v = d.find(key);
    if (!v) return 0.0;
    const std::optional<double> x = json_number(*v);
    // NaN must be caught by the finiteness test, because NaN < 0.0 is false; a stored -5 reads as
    // 0.0, while 12.7 passes unchanged.
    if (!x || !std::isfinite(*x) || *x < 0.0) return 0.0;
    return *x;
}

// Clamped before the cut, so 1e300 becomes the largest int rather than an undefined cast.
int sane_whole(const Dict& d, const char* key) { return clamp_to_int(sane_number(d, key), 0); }

}  // namespace

CampaignRecord CampaignRecord::sanitised(const Value& source) {
    CampaignRecord r;
    if (!source.is_dict()) return r;
    const Dict& d = source.as_dict();
    r.best_campaign_score = sane_whole(d, "best_campaign_score");
    r.best_coin_count = sane_whole(d, "best_coin_count");
    r.best_completion_time = sane_number(d, "best_completion_time");
    r.completions = sane_whole(d, "completions");
    return r;
}

Dict CampaignRecord::to_dict() const {
    return Dict{
        {"best_campaign_score", Value(best_campaign_score)},
        {"best_coin_count", Value(best_coin_count)},
        {"best_completion_time", Value(best_completion_time)},
        {"completions", Value(completions)},
    };
}

}  // namespace kel
