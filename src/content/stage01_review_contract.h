#pragma once
// The reviewed values that the swamp_walk_01 stage definition must keep: environment, durations,
// the seven beats, two encounters, two obstacles and two pits clear of each other and of the combat
// arenas, the pinned story route, contract path and completion coda. Every rule runs whatever the
// earlier ones found.
#include <string>
#include <utility>
#include <vector>

namespace kel {

class StageDefinition;

class Stage01ReviewContract {
public:
    struct Beat {
        const char* beat_id;
        int min_seconds;
        int max_seconds;
    };
    static const std::vector<Beat>& beats();
    // Root x ranges of active combat that no pit gap may overlap.
    static const std::vector<std::pair<int, int>>& combat_arenas();

    static void append_errors(const StageDefinition& definition, std::vector<std::string>& errors);
};

}  // namespace kel
