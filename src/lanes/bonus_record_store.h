#pragma once
// BonusRecordStore: the best result of each lane course, keyed by course id, in
// bonus_records.v1.json in the user data folder (shared by both lane stages). A plain object that
// never fails hard on file trouble: it keeps its records in memory and reports the outcome of the
// last load or save in last_io_error.
//
// File layout (keys ascending, two-space indent):
//   {"records": {"<course_id>": {"best_points": 0, "best_time": 0.0, "best_tokens": 0}, ...},
//    "schema_version": 1}
//
// A file found unreadable or corrupt at load is moved aside by the next save before it is replaced,
// under a name no earlier set-aside holds; a lone "<file>.bak" left by an interrupted save is
// restored at load.
#include <map>
#include <string>

#include "core/record_file_save.h"
#include "engine/core/error.h"
#include "engine/core/value.h"
#include "engine/io/file_system.h"

namespace kel {

class BonusRunModel;

struct BonusRecord {
    int best_tokens = 0;
    int best_points = 0;
    double best_time = 0.0;  // shortest completion in seconds; 0.0: none yet

    // Reads the three keys of a dictionary: a value that is not a number (bool, text, null, list,
    // object) or is missing reads as 0; the counts are clamped to 0..2147483647 and cut toward zero,
    // the time read as a finite value of at least 0. Anything but a dictionary reads as empty.
    static BonusRecord sanitised(const Value& source);
    // {"best_points", "best_time", "best_tokens"}.
    Dict to_dict() const;
    bool operator==(const BonusRecord&) const = default;
};

class BonusRecordStore {
public:
    static constexpr int SCHEMA_VERSION = 1;
    // A relative path names a file in the user data folder; an absolute one is used as it is.
    static constexpr const char* DEFAULT_STORAGE_PATH = "bonus_records.v1.json";

    explicit BonusRecordStore(std::string path = DEFAULT_STORAGE_PATH, bool use_in_memory = false,
                              FileSystem& fs = FileSystem::disk());

    // Sets path and flag, forgets every record and loads the file unless in memory.
    void configure(std::string path, bool use_in_memory);

    BonusRecord get_record(const std::string& course_id) const;
    // Merges one completed run, saves, and answers the merged record (kept whatever the save's outcome).
    BonusRecord submit_completed_run(const std::string& course_id, int tokens, int points, double completion_time);
    BonusRecord submit_model(const BonusRunModel* run);
    // False (and nothing saved) when the course has no record; else removes it, saves, true.
    bool reset_course(const std::string& course_id);
    void reset_all();

    const std::string& storage_path() const { return _file.storage_path(); }
    bool in_memory() const { return _file.in_memory(); }
    Error last_io_error() const { return _file.last_io_error(); }
    // The absolute file the store reads and writes; empty when the user data folder is unknown.
    const std::string& file_path() const { return _file.file_path(); }

private:
    // Takes the courses' records from a loaded file; false when "records" is unusable.
    bool _take(const Dict& root);
    void _save();
    std::string _file_text() const;

    RecordFile _file;
    std::map<std::string, BonusRecord> _records;  // ordered, so the file lists courses ascending
};

}  // namespace kel
