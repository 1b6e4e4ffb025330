#include "core/campaign_record_store.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "core/record_file_save.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/io/atomic_save.h"
#include "engine/io/bounded_read.h"
#include "engine/io/json_value.h"
#include "engine/io/user_data_folder.h"

namespace kel {

namespace {

constexpr const char* ID_RULE = "completion_id must be lower_snake_case";

}  // namespace

CampaignRecordStore::CampaignRecordStore(std::string path, bool use_in_memory, FileSystem& fs) : _fs(fs) {
    configure(std::move(path), use_in_memory);
}

bool CampaignRecordStore::is_stable_id(std::string_view id) {
    if (id.empty() || !(id[0] >= 'a' && id[0] <= 'z')) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string CampaignRecordStore::make_completion_id(int64_t unix_time_msec, int64_t ticks_usec) {
    const int64_t ms = unix_time_msec < 0 ? 0 : unix_time_msec;
    const int64_t us = ticks_usec < 0 ? 0 : ticks_usec % 1000000;
    return strf("campaign_%" PRId64 "_%" PRId64, ms, us);
}

void CampaignRecordStore::configure(std::string path, bool use_in_memory) {
    _storage_path = std::move(path);
    _in_memory = use_in_memory;
    _last_io_error = Error::OK;
    _record = CampaignRecord{};
    _submitted_ids.clear();
    _unreadable_file_on_disk = false;
    _file_path.clear();
    if (!contract_check(_in_memory || !_storage_path.empty(),
                        "Persistent CampaignRecordStore requires a storage path")) {
        _last_io_error = Error::INVALID_PARAMETER;
        return;
    }
    if (_in_memory) return;
    _file_path = record_file_path(_storage_path);
    if (_file_path.empty()) {
        _last_io_error = Error::UNAVAILABLE;
        return;
    }
    _load();
}

void CampaignRecordStore::_load() {
    const std::string bak = backup_path_of(_file_path);
    // A save interrupted between moving the file aside and promoting the new one leaves only the
    // backup: it is the player's last good record.
    Error restore_error = Error::OK;
    if (!_fs.exists(_file_path) && _fs.exists(bak)) restore_error = _fs.rename(bak, _file_path);
    // When the backup cannot be renamed back it is still read, so the next save carries its records
    // into the file instead of leaving them behind in a backup that a later save may remove.
    const bool from_backup = restore_error != Error::OK;
    const std::string source = from_backup ? bak : _file_path;
    if (!_fs.exists(source)) return;

    std::string text;
    // A file over the cap is corrupt: no record file of this game comes near it.
    if (Error e = _fs.read_all(source, text, RECORD_FILE_MAX_BYTES); e != Error::OK) {
        _last_io_error = from_backup ? restore_error : e;
        _unreadable_file_on_disk = !from_backup;
        return;
    }

    Value root;
    bool good = parse_json(text, root) && root.is_dict();
    if (good) {
        const Dict& d = root.as_dict();
        const Value* schema = d.find("schema_version");
        const std::optional<double> version = schema ? json_number(*schema) : std::nullopt;
        const Value* record = d.find("record");
        const Value* ids = d.find("submitted_completion_ids");
        good = version && std::trunc(*version) == double(SCHEMA_VERSION) && record && record->is_dict() &&
               ids && ids->is_list();
        if (good) {
            _record = CampaignRecord::sanitised(*record);
            for (const Value& id : ids->as_list())
                if (id.is_text() && is_stable_id(id.as_text())) _submitted_ids.insert(id.as_text());
        }
    }
    if (!good) {
        _last_io_error = from_backup ? restore_error : Error::FILE_CORRUPT;
        _unreadable_file_on_disk = !from_backup;
        return;
    }
    const int counted = _submitted_ids.size() > size_t(INT_MAX) ? INT_MAX : int(_submitted_ids.size());
    if (_record.completions < counted) _record.completions = counted;
    _last_io_error = restore_error;
}

std::string CampaignRecordStore::_file_text() const {
    List ids;
    for (const std::string& id : _submitted_ids) ids.emplace_back(id);
    return print_record_json(Value(Dict{
        {"record", Value(_record.to_dict())},
        {"schema_version", Value(SCHEMA_VERSION)},
        {"submitted_completion_ids", Value(std::move(ids))},
    }));
}

bool CampaignRecordStore::_save() {
    if (_in_memory) {
        _last_io_error = Error::OK;
        return true;
    }
    if (_file_path.empty()) {
        if (_last_io_error == Error::OK) _last_io_error = Error::UNAVAILABLE;
        return false;
    }
    _last_io_error = save_record_file(_fs, _file_path, _file_text(), _unreadable_file_on_disk, "CampaignRecordStore");
    if (_last_io_error == Error::OK) _unreadable_file_on_disk = false;
    return _last_io_error == Error::OK;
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
    if (_submitted_ids.count(id)) return _record;

    const CampaignRecord kept = _record;
    CampaignRecord next = kept;
    next.best_campaign_score = std::max(kept.best_campaign_score, campaign_score);
    next.best_coin_count = std::max(kept.best_coin_count, coin_count);
    if (kept.best_completion_time <= 0.0 || completion_time < kept.best_completion_time)
        next.best_completion_time = completion_time;
    next.completions = kept.completions == INT_MAX ? INT_MAX : kept.completions + 1;

    _record = next;
    _submitted_ids.insert(id);
    if (!_save()) {
        _record = kept;
        _submitted_ids.erase(id);
    }
    return _record;
}

bool CampaignRecordStore::has_submitted_completion(std::string_view completion_id) const {
    if (!contract_check(is_stable_id(completion_id), ID_RULE)) return false;
    return _submitted_ids.count(std::string(completion_id)) > 0;
}

bool CampaignRecordStore::reset_all() {
    const CampaignRecord kept_record = _record;
    std::set<std::string> kept_ids = _submitted_ids;
    _record = CampaignRecord{};
    _submitted_ids.clear();
    if (_save()) return true;
    _record = kept_record;
    _submitted_ids = std::move(kept_ids);
    return false;
}

}  // namespace kel
