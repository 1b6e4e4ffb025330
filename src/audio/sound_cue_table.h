#pragma once
// SoundCueTable: every sound effect of the side-scrolling stages by cue id, merged once at start-up
// from the base and stage-01 cue manifests and the stage-02 cue contract, which must agree with the
// generated stage-02 asset manifest (paths, digests, the voice budget).
//
// Each failed check is a broken contract with its sentence: a development build stops there;
// otherwise the load goes on without the broken entry (or the broken file) and keeps every sentence
// with the file it came from. Entries keep their JSON object whole: keys the game does not read are
// carried along.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/value.h"

namespace kel {

// One cue as the voice pool reads it, taken from the entry when the cue is played.
struct SoundCue {
    std::string cue_id;
    std::string file;  // packaged path
    double gain_db = 0.0;
    int64_t cooldown_msec = 0;  // cooldown_seconds x 1000, truncated
    int64_t voice_limit = 1;    // truncated
    std::string priority;
};

class SoundCueTable {
public:
    static constexpr const char* MANIFEST_PATH = "content/combat_sfx.cues.v1.json";
    static constexpr const char* STAGE01_MANIFEST_PATH = "content/stage01_audio.cues.v1.json";
    static constexpr const char* STAGE02_ASSET_MANIFEST_PATH = "assets/audio/stage02/MANIFEST.generated.json";
    static constexpr const char* STAGE02_CUE_CONTRACT_PATH = "content/stage02_audio.cues.v1.json";
    static constexpr const char* STAGE02_ID = "swamp_walk_02";

    // The voice budget of stage 02, which the contract's mix/voice_budget must repeat.
    static constexpr int STAGE02_HARD_ACTIVE_VOICE_CEILING = 24;
    static constexpr int STAGE02_EXPECTED_ACTIVE_VOICE_PEAK = 20;
    static constexpr int STAGE02_REUSED_SFX_VOICES = 12;
    static constexpr int STAGE02_NEW_ONE_SHOT_VOICES = 5;
    static constexpr int STAGE02_ACTIVE_MUSIC_CROSSFADE_VOICES = 2;
    static constexpr int STAGE02_ACTIVE_AMBIENCE_VOICES = 1;

    // Whether a loadable sound stream stands at a packaged path.
    using StreamProbe = std::function<bool(const std::string& packaged_path)>;

    // Reads the four files; answers whether every check passed (outside a development build the
    // load goes on past a broken one).
    bool load(const StreamProbe& has_stream, bool development_build);

    // Every broken check of the load, with the packaged path of the file it found broken.
    struct Broken {
        std::string file;
        std::string sentence;
    };
    const std::vector<Broken>& broken() const { return _broken; }

    // The whole entry for a cue id, or null.
    const Dict* entry(std::string_view cue_id) const;
    bool has(std::string_view cue_id) const { return entry(cue_id) != nullptr; }
    // The played fields of an entry; none (after a broken contract) when one is missing or the voice
    // limit is below 1.
    static std::optional<SoundCue> read_cue(std::string_view cue_id, const Dict& entry);
    // Packaged path of the file that holds a cue's entry ("" for none).
    std::string source(std::string_view cue_id) const;
    // Cue ids in load order.
    const std::vector<std::string>& cue_ids() const { return _order; }
    size_t size() const { return _order.size(); }

    // Ranks for stealing: ambient 0, low 100, medium 200, medium_high 250, high 300, the five
    // critical names 400; anything else -1.
    static int priority_rank(std::string_view priority);
    static bool is_priority_name(std::string_view priority);

private:
    bool _load_sfx_manifest(const char* path);
    bool _add(const std::string& cue_id, Dict entry, const char* file);
    // contract_check() that also keeps the sentence with its file.
    bool _check(bool cond, const char* file, std::string sentence);
    bool _gain_playable(const char* file, const std::string& cue_id, const Dict& entry);

    std::unordered_map<std::string, Dict> _entries;
    std::vector<std::string> _order;
    std::vector<Broken> _broken;
    std::unordered_map<std::string, std::string> _sources;
};

}  // namespace kel
