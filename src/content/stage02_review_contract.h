#pragma once
// The reviewed values that the swamp_walk_02 stage definition must keep: environment and world
// bounds, completion anchor and checkpoint, score contract, victory reprise, durations, the three
// encounter ids, the hazard set and boss (whose own sentences are appended unprefixed) and the nine
// beats.
#include <string>
#include <vector>

namespace kel {

class StageDefinition;

class Stage02ReviewContract {
public:
    struct Beat {
        const char* beat_id;
        int min_seconds;
        int max_seconds;
    };
    static const std::vector<Beat>& beats();
    static const std::vector<std::string>& encounter_ids();

    static void append_errors(const StageDefinition& definition, std::vector<std::string>& errors);
};

}  // namespace kel
