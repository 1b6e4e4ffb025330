/*
 * Keeps the best tokens, points and time for each course id and writes them through RecordFile.
 * configure empties the map and may refill it from the file by way of _take; each accepted
 * submission or reset changes the map first and then saves the whole of it. Values from a file
 * pass through BonusRecord::sanitised, and submitted values through contract checks, before they
 * reach the map. Course ids must be stable ids on every path in.
 */
#include "lanes/bonus_record_store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "engine/core/contract.h"
#include "engine/io/json_value.h"
#include "lanes/bonus_run_model.h"
#include "lanes/lane_rules.h"

namespace kel {

namespace {

constexpr const char* ID_RULE = "course_id must be lower_snake_case";

// Counts are clamped while still a double, because converting an out-of-range double to int is
// undefined. 7.9 gives 7, -4 gives 0 and 3000000000 gives 2147483647. NaN is turned away first,
// since clamp would not bound it.
int sanitised_count(const Value* v) {
    const std::optional<double> n = v ? json_number(*v) : std::nullopt;
    if (!n || std::isnan(*n)) return 0;
    return int(std::trunc(std::clamp(*n, 0.0, double(INT_MAX))));
}

// Infinity becomes 0.0 here, not a large number as for counts: a time of 0.0 means "none yet", so
// the next completed run can replace it.
double sanitised_time(const Value* v) {
    const std::optional<double> n = v ? json_number(*v) : std::nullopt;
    if (!n || !std::isfinite(*n) || *n < 0.0) return 0.0;
    return *n;
}

}  // namespace

BonusRecord BonusRecord::sanitised(const Value& source) {
    BonusRecord r;
    if (!source.is_dict()) return r;
    const Dict& d = source.as_dict();
    r.best_tokens = sanitised_count(d.find("best_tokens"));
    r.best_points = sanitised_count(d.find("best_points"));
    r.best_time = sanitised_time(d.find("best_time"));
    return r;
}

Dict BonusRecord::to_dict() const {
    return Dict{{"best_points", Value(best_points)}, {"best_time", Value(best_time)}, {"best_tokens", Value(best_tokens)}};
}

BonusRecordStore::BonusRecordStore(std::string path, bool use_in_memory, FileSystem& fs)
    : _file(fs, "BonusRecordStore") {
    configure(std::move(path), use_in_memory);
}

// Clears the records before anything is loaded, so those of the previous path never mix with the
// new file's.
void BonusRecordStore::configure(std::string path, bool use_in_memory) {
    _records.clear();
    if (_file.configure(std::move(path), use_in_memory))
        _file.load(SCHEMA_VERSION, [this](const Dict& root) { return _take(root); });
}

// A bad entry is skipped without rejecting the file: one with an unusable course id or a value
// that is not a dictionary is dropped, and the others are kept. As _file_text writes only
// _records, the next written file lacks the dropped ones.
bool BonusRecordStore::_take(const Dict& root) {
    // A missing "records" counts as an empty object.
    const Value* records = root.find("records");
    if (!records) return true;
    if (!records->is_dict()) return false;
    for (const auto& [course_id, value] : records->as_dict()) {
        if (lanes::is_stable_id(course_id) && value.is_dict()) _records[course_id] = BonusRecord::sanitised(value);
    }
    return true;
}

std::string BonusRecordStore::_file_text() const {
    Dict records;
    for (const auto& [course_id, record] : _records) records.set(course_id, Value(record.to_dict()));
    return print_record_json(Value(Dict{{"records", Value(std::move(records))}, {"schema_version", Value(SCHEMA_VERSION)}}));
}

// Passes a callback, not finished text, so RecordFile decides when the text is built from
// _records.
void BonusRecordStore::_save() {
    _file.save([this] { return _file_text(); });
}

// An unknown course gives an empty record, the same as one never completed, and adds nothing to
// the map.
BonusRecord BonusRecordStore::get_record(const std::string& course_id) const {
    if (!contract_check(lanes::is_stable_id(course_id), ID_RULE)) return {};
    const auto it = _records.find(course_id);
    return it == _records.end() ? BonusRecord{} : BonusRecord::sanitised(Value(it->second.to_dict()));
}

// A refused count or time leaves the map and the file alone and answers the record as it stands.
// The time must be above zero because 0.0 is the mark for no time.
BonusRecord BonusRecordStore::submit_completed_run(const std::string& course_id, int tokens, int points,
                                                   double completion_time) {
    if (!contract_check(lanes::is_stable_id(course_id), ID_RULE)) return {};
    if (!contract_check(tokens >= 0, "tokens must be nonnegative")) return get_record(course_id);
    if (!contract_check(points >= 0, "points must be nonnegative")) return get_record(course_id);
    if (!contract_check(std::isfinite(completion_time) && completion_time > 0.0,
                        "completion_time must be finite and greater than zero"))
        return get_record(course_id);
    BonusRecord merged = get_record(course_id);
    // Each best is merged on its own, so a record can combine several runs. Stored 10 tokens, 200
    // points and 60.0 s with a run of 12, 150 and 55.5 s gives 12, 200 and 55.5 s.
    merged.best_tokens = std::max(merged.best_tokens, tokens);
    merged.best_points = std::max(merged.best_points, points);
    if (merged.best_time <= 0.0 || completion_time < merged.best_time) merged.best_time = completion_time;
    _records[course_id] = merged;
    _save();
    return merged;
}

// The course is checked before completion, because the refusal of an unfinished run still needs
// its course id to answer the stored record.
BonusRecord BonusRecordStore::submit_model(const BonusRunModel* run) {
    if (!contract_check(run != nullptr && run->course() != nullptr, "submit_model requires a configured run"))
        return {};
    if (!contract_check(run->completed(), "only completed bonus runs can update records"))
        return get_record(run->course()->course_id);
    return submit_completed_run(run->course()->course_id, run->tokens_collected(), run->points(), run->elapsed());
}

bool BonusRecordStore::reset_course(const std::string& course_id) {
    if (!contract_check(lanes::is_stable_id(course_id), ID_RULE)) return false;
    if (_records.erase(course_id) == 0) return false;
    _save();
    return true;
}

// Saves even when there was nothing to clear, unlike reset_course.
void BonusRecordStore::reset_all() {
    _records.clear();
    _save();
}

}  // namespace kel
