#pragma once
// The narrative check of a stage definition: the story route (three parallel lists), the completion
// coda metadata, and the story contract file named by narrative_contract_path, which must mirror the
// route event by event. It runs inside StageDefinition::get_validation_errors() for every supported
// stage and reads the contract file and probes the coda stream each time; it keeps nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"

namespace kel {

class StageDefinition;

class NarrativeContractCheck {
public:
    // Longest authored source line, in Unicode code points.
    static constexpr int MAX_SOURCE_LINE_CODE_POINTS = 42;
    static constexpr double MIN_HOLD_SECONDS = 0.5;
    static constexpr double MAX_HOLD_SECONDS = 3.0;

    static void append_errors(const StageDefinition& definition, std::vector<std::string>& errors);

    // The contract's rules (steps 9 on) against an already parsed top-level object.
    static void append_contract_errors(const StageDefinition& definition, const Dict& contract,
                                       std::vector<std::string>& errors);

    // Whether a sound stream exists at the packaged path: a .wav file with a RIFF/WAVE header.
    static bool sound_stream_exists(std::string_view path);
};

}  // namespace kel
