#pragma once
// Puts back the process-wide state a game fixture changes: the loader caches, the data root, the
// user-data folder and the OS facts, so one test's files and clock never reach the next.
#include "engine/io/packaged_data.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"

namespace kel::test {

inline void reset_process_state() {
    ResourceLoader::clear_cache();
    SceneFile::clear_cache();
    PackagedData::reset_data_root();
    UserDataFolder::reset_path();
    OS::reset();
}

}  // namespace kel::test
