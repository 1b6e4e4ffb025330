// The campaign record file: whatever a player's disk holds loads (or is taken as corrupt), and then
// a finished campaign is saved. The target traps when a file that could not be read is not set
// aside byte for byte, when a save fails (the file system here cannot fail), or when the saved file
// does not read back as the record the store holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/campaign_record_store.h"
#include "fuzz_support.h"
#include "memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    fuzz::init_once();
    fuzz::QuietInput quiet;
    const std::string file = "/records/campaign_records.v1.json";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::MemoryFileSystem fs;
    fs.files[file] = bytes;
    CampaignRecordStore store(file, false, fs);
    const bool unreadable = store.last_io_error() != Error::OK;
    if (unreadable) fuzz::QuietInput::refused(error_name(store.last_io_error()));
    const CampaignRecord before = store.get_record();
    store.submit_completed_campaign("campaign_1_2", 1200, 30, 95.5);
    if (store.last_io_error() != Error::OK) fuzz::fault("a save to memory failed");
    if (unreadable && fs.files[file + ".corrupt"] != bytes) fuzz::fault("the unreadable file was not set aside whole");
    const CampaignRecord after = store.get_record();
    if (after.completions < before.completions) fuzz::fault("the completion count went down");
    CampaignRecordStore again(file, false, fs);
    if (again.last_io_error() != Error::OK) fuzz::fault("the saved file does not load");
    if (!(again.get_record() == after)) fuzz::fault("the saved file does not read back as the record");
    if (!again.has_submitted_completion("campaign_1_2")) fuzz::fault("the saved file lost the completion id");
    return 0;
}
