/*
 * Counts each finished campaign once and keeps the merged best values in step with a JSON file.
 * Configuring empties the state and loads through _take; submitting and resetting change the
 * members first, then save, and put the old state back if the save fails. An ordered set answers
 * whether an id was counted, while a list in submission order lets _kept_ids rank this run's ids
 * ahead of loaded ones when the file cannot hold them all.
 */
#include "core/campaign_record_store.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/io/bounded_read.h"
#include "engine/io/json_value.h"

namespace kel {

namespace {

constexpr const char* ID_RULE = "completion_id must be lower_snake_case";

}  // namespace

CampaignRecordStore::CampaignRecordStore(std::string path, bool use_in_memory, FileSystem& fs)
    : _file(fs, "CampaignRecordStore") {
    configure(std::move(path), use_in_memory);
}

bool CampaignRecordStore::is_stable_id(std::string_view id) {
    if (id.empty() || !(id[0] >= 'a' && id[0] <= 'z')) return false;
    // Explicit ASCII ranges keep the answer independent of the locale: "run_2" passes, while
    // "2_run", "_run" and "Run" fail.
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string CampaignRecordStore::make_completion_id(int64_t unix_time_msec, int64_t ticks_usec) {
    const int64_t ms = unix_time_msec < 0 ? 0 : unix_time_msec;
    // The remainder is printed without zero padding: ticks of 12000034 leave 34, so a time of 1700
    // gives "campaign_1700_34".
    const int64_t us = ticks_usec < 0 ? 0 : ticks_usec % 1000000;
    return strf("campaign_%" PRId64 "_%" PRId64, ms, us);
}

void CampaignRecordStore::configure(std::string path, bool use_in_memory) {
    // Clearing comes first because _take inserts into the existing set; otherwise a second
    // configure would mix the ids of two files.
    _record = CampaignRecord{};
    _submitted_ids.clear();
    _submitted_this_run.clear();
    if (_file.configure(std::move(path), use_in_memory))
        _file.load(SCHEMA_VERSION, [this](const Dict& root) { return _take(root); });
}

bool CampaignRecordStore::_take(const Dict& root) {
    const Value* record = root.find("record");
    const Value* ids = root.find("submitted_completion_ids");
    // Both parts are checked before any member is assigned, so a false answer leaves the state
    // untouched.
    if (!record || !record->is_dict() || !ids || !ids->is_list()) return false;
    _record = CampaignRecord::sanitised(*record);
    for (const Value& id : ids->as_list())
        if (id.is_text() && is_stable_id(id.as_text())) _submitted_ids.insert(id.as_text());
    // Each listed id stands for a counted campaign, so the count may not be lower: a record saying
    // 2 beside 5 valid ids becomes 5. A higher count stays, since the file drops old ids. The size
    // is compared before the cast to int, which could otherwise overflow.
    const int counted = _submitted_ids.size() > size_t(INT_MAX) ? INT_MAX : int(_submitted_ids.size());
    if (_record.completions < counted) _record.completions = counted;
    return true;
}

namespace {

// The time in an id made by make_completion_id, as (ms, µs); nullopt for an id of another form.
std::optional<std::pair<uint64_t, uint64_t>> completion_time_of(std::string_view id) {
    constexpr std::string_view PREFIX = "campaign_";
    if (id.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
    id.remove_prefix(PREFIX.size());
    const size_t cut = id.find('_');
    if (cut == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits) -> std::optional<uint64_t> {
        uint64_t n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // from_chars stops quietly at the first non-digit, so the end check is what rejects "12x",
        // and also "campaign_5_6_7", whose second part is "6_7". A number too large for 64 bits is
        // reported through ec.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return n;
    };
    const auto ms = number(id.substr(0, cut));
    const auto us = number(id.substr(cut + 1));
    if (!ms || !us) return std::nullopt;
    return std::pair{*ms, *us};
}

}  // namespace

std::vector<std::string> CampaignRecordStore::_kept_ids() const {
    // Newest first: this run's submissions, latest first, then the loaded ids by their time.
    std::vector<const std::string*> order;
    // The lists hold pointers into the two members, which stay unchanged during this call; strings
    // are copied only once they are chosen.
    order.reserve(_submitted_ids.size());
    for (auto it = _submitted_this_run.rbegin(); it != _submitted_this_run.rend(); ++it)
        order.push_back(&*it);
    // This run's ids are in _submitted_ids as well, so they are filtered out of the loaded ones to
    // avoid listing them twice.
    const std::set<std::string> this_run(_submitted_this_run.begin(), _submitted_this_run.end());
    std::vector<const std::string*> loaded;
    for (const std::string& id : _submitted_ids)
        if (!this_run.count(id)) loaded.push_back(&id);
    std::stable_sort(loaded.begin(), loaded.end(), [](const std::string* a, const std::string* b) {
        // The parts compare as numbers, so at equal milliseconds 100 ranks above 34, where text
        // order would reverse them. Ties keep the ascending order of the set.
        return completion_time_of(*a) > completion_time_of(*b);  // nullopt sorts last
    });
    order.insert(order.end(), loaded.begin(), loaded.end());

    std::vector<std::string> kept;
    size_t bytes = 0;
    for (const std::string* id : order) {
        if (kept.size() == MAX_KEPT_COMPLETION_IDS) break;
        // An id that does not fit is skipped instead of ending the loop, so a shorter, older one
        // may still get in: with 65000 bytes used, 600 more exceed the limit of 65536, but 30 do
        // not.
        if (bytes + id->size() > MAX_KEPT_COMPLETION_ID_BYTES) continue;
        bytes += id->size();
        kept.push_back(*id);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Each listed id costs its bytes plus its indent, quotes, comma and line break; the rest of the
// file is a few hundred bytes.
static_assert(CampaignRecordStore::MAX_KEPT_COMPLETION_ID_BYTES +
                      CampaignRecordStore::MAX_KEPT_COMPLETION_IDS * 8 + 4096 <
                  RECORD_FILE_MAX_BYTES,
              "a saved campaign record file must stay under the read cap");

std::string CampaignRecordStore::_file_text() const {
    List ids;
    // _kept_ids returns copies, so moving them out leaves _submitted_ids intact.
    for (std::string& id : _kept_ids()) ids.emplace_back(std::move(id));
    return print_record_json(Value(Dict{
        {"record", Value(_record.to_dict())},
        {"schema_version", Value(SCHEMA_VERSION)},
        {"submitted_completion_ids", Value(std::move(ids))},
    }));
}

bool CampaignRecordStore::_save() {
    return _file.save([this] { return _file_text(); });
}

CampaignRecord CampaignRecordStore::submit_completed_campaign(std::string_view completion_id,
                                                              int campaign_score, int coin_count,
                                                              double completion_time) {
    if (!contract_check(is_stable_id(completion_id), ID_RULE)) return _record;
    if (!contract_check(campaign_score >= 0, "campaign_score must be nonnegative")) return _record;
    if (!contract_check(coin_count >= 0, "coin_count must be nonnegative")) return _record;
    if (!contract_check(std::isfinite(completion_time) && completion_time > 0.0,
                        "completion_time must be finite and greater than zero"))
        return _record;

    const std::string id(completion_id);
    // Without this test a repeated submission would raise completions again.
    if (_submitted_ids.count(id)) return _record;

    const CampaignRecord kept = _record;
    CampaignRecord next = kept;
    next.best_campaign_score = std::max(kept.best_campaign_score, campaign_score);
    next.best_coin_count = std::max(kept.best_coin_count, coin_count);
    // Zero means no time yet and needs its own test, since no valid time is below it. With 95.5
    // stored, 88.0 replaces it and 120.0 does not.
    if (kept.best_completion_time <= 0.0 || completion_time < kept.best_completion_time)
        next.best_completion_time = completion_time;
    next.completions = kept.completions == INT_MAX ? INT_MAX : kept.completions + 1;

    // The members must hold the new state before the save, because _file_text reads them. On
    // failure pop_back removes exactly this id, as it was the last one pushed.
    _record = next;
    _submitted_ids.insert(id);
    _submitted_this_run.push_back(id);
    if (!_save()) {
        _record = kept;
        _submitted_ids.erase(id);
        _submitted_this_run.pop_back();
    }
    return _record;
}

bool CampaignRecordStore::has_submitted_completion(std::string_view completion_id) const {
    if (!contract_check(is_stable_id(completion_id), ID_RULE)) return false;
    return _submitted_ids.count(std::string(completion_id)) > 0;
}

bool CampaignRecordStore::reset_all() {
    // Full copies are taken because the save writes whatever the members hold, so they have to be
    // emptied before its outcome is known.
    const CampaignRecord kept_record = _record;
    std::set<std::string> kept_ids = _submitted_ids;
    std::vector<std::string> kept_this_run = _submitted_this_run;
    _record = CampaignRecord{};
    _submitted_ids.clear();
    _submitted_this_run.clear();
    if (_save()) return true;
    _record = kept_record;
    _submitted_ids = std::move(kept_ids);
    _submitted_this_run = std::move(kept_this_run);
    return false;
}

}  // namespace kel
