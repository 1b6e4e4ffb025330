// The lane record file: whatever a player's disk holds loads (or is taken as corrupt), every read
// record is a finite, nonnegative one, and a completed run is then saved. The target traps when a
// file that could not be read is not set aside byte for byte, when a save fails (the file system
// here cannot fail), or when the saved file does not read back as the records the store holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lanes/bonus_record_store.h"
#include "memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    fuzz::init_once();
    fuzz::QuietInput quiet;
    const std::string file = "/records/bonus_records.v1.json";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::MemoryFileSystem fs;
    fs.files[file] = bytes;
    BonusRecordStore store(file, false, fs);
    const bool unreadable = store.last_io_error() != Error::OK;
    if (unreadable) fuzz::QuietInput::refused(error_name(store.last_io_error()));
    for (const char* course : {"rootway_token_run", "rootway_gauntlet_04"}) {
        const BonusRecord r = store.get_record(course);
        if (r.best_tokens < 0 || r.best_points < 0 || !std::isfinite(r.best_time) || r.best_time < 0.0)
            fuzz::fault("a record read back out of range");
    }
    const BonusRecord gauntlet = store.get_record("rootway_gauntlet_04");
    const BonusRecord merged = store.submit_completed_run("rootway_token_run", 12, 3100, 10.0);
    if (store.last_io_error() != Error::OK) fuzz::fault("a save to memory failed");
    if (unreadable && fs.files[file + ".corrupt"] != bytes) fuzz::fault("the unreadable file was not set aside whole");
    BonusRecordStore again(file, false, fs);
    if (again.last_io_error() != Error::OK) fuzz::fault("the saved file does not load");
    if (!(again.get_record("rootway_token_run") == merged)) fuzz::fault("the saved file does not read back as the record");
    if (!(again.get_record("rootway_gauntlet_04") == gauntlet)) fuzz::fault("the other course's record changed");
    return 0;
}
