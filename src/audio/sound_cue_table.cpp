/*
 * Gathers sound cue entries from two SFX manifests and the stage-02 contract into one table keyed
 * by cue id, and turns an entry into a SoundCue when asked. Stage 02 is checked from both sides:
 * its asset manifest first gives a path and a digest per cue, and each contract cue must then
 * agree with its record. A broken entry is reported, left out and makes load() return false, while
 * the rest still loads. A stage-02 document that does not parse or has the wrong header ends the
 * load there, with the cues added so far kept.
 */
#include "audio/sound_cue_table.h"

#include <cmath>
#include <unordered_set>

#include "engine/audio/audio_mixer.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/io/sha256.h"

namespace kel {

namespace {

// A name added here also needs a rank in priority_rank(). Otherwise it passes the load check and
// then ranks -1, below ambient.
constexpr const char* PRIORITY_NAMES[] = {"ambient",  "low",           "medium",          "medium_high",
                                          "high",     "critical",      "critical_tell",   "critical_hazard",
                                          "critical_opportunity", "critical_state"};

// The file parsed as JSON; a missing or unreadable file reads as empty text, which is no JSON.
Value parse_packaged(const char* path) {
    Value v;
    // Failure gives a null Value, which the callers' is_dict() check then reports under the file's
    // path.
    if (!parse_json(PackagedData::read_text(path).text, v)) return Value();
    return v;
}

// Missing and non-text values both read as "", so a caller needs one test for an absent id.
std::string text_of(const Dict& d, std::string_view key) { return json_text(d.get(key, Value())).value_or(""); }

bool is_version_one(const Dict& d) { return json_whole_number(d.get("schema_version", Value())) == int64_t(1); }

// The result points into d, or at a shared empty list when the key is absent or holds something
// else. Callers can loop without a test, but d has to outlive the loop.
const List& list_of(const Dict& d, std::string_view key) {
    static const List empty;
    const Value* v = d.find(key);
    return v && v->is_list() ? v->as_list() : empty;
}

// Anything that is not an object reads as an empty one, so a stray number in a list fails as an
// entry without fields instead of breaking the loop.
const Dict& dict_of(const Value& v) {
    static const Dict empty;
    return v.is_dict() ? v.as_dict() : empty;
}

}  // namespace

static_assert(SoundCueTable::STAGE02_REUSED_SFX_VOICES + SoundCueTable::STAGE02_NEW_ONE_SHOT_VOICES +
                      SoundCueTable::STAGE02_ACTIVE_MUSIC_CROSSFADE_VOICES +
                      SoundCueTable::STAGE02_ACTIVE_AMBIENCE_VOICES ==
                  SoundCueTable::STAGE02_EXPECTED_ACTIVE_VOICE_PEAK,
              "the stage-02 voice budget must add up to its expected peak");
static_assert(SoundCueTable::STAGE02_EXPECTED_ACTIVE_VOICE_PEAK <= SoundCueTable::STAGE02_HARD_ACTIVE_VOICE_CEILING,
              "the stage-02 expected peak must stay within its ceiling");

bool SoundCueTable::is_priority_name(std::string_view priority) {
    for (const char* name : PRIORITY_NAMES)
        if (priority == name) return true;
    return false;
}

int SoundCueTable::priority_rank(std::string_view p) {
    if (p == "ambient") return 0;
    if (p == "low") return 100;
    if (p == "medium") return 200;
    if (p == "medium_high") return 250;
    if (p == "high") return 300;
    // The critical names share one rank, so none of them outranks another; the finer names only
    // tell them apart in the data.
    if (p == "critical" || p == "critical_tell" || p == "critical_hazard" || p == "critical_opportunity" ||
        p == "critical_state")
        return 400;
    // Below every real rank, so an unknown name cannot pass for ambient, which is 0.
    return -1;
}

// Null for an unknown id. Otherwise the pointer leads into the table and is good no longer than
// the table is.
const Dict* SoundCueTable::entry(std::string_view cue_id) const {
    const auto it = _entries.find(std::string(cue_id));
    return it == _entries.end() ? nullptr : &it->second;
}

// Callers must have ruled out a duplicate first: emplace keeps the old entry, but the id would
// still be appended to the order a second time. The entry is its own copy, so the parsed document
// can go afterwards.
bool SoundCueTable::_add(const std::string& cue_id, Dict entry, const char* file) {
    _entries.emplace(cue_id, std::move(entry));
    _order.push_back(cue_id);
    _sources.emplace(cue_id, file);
    return true;
}

std::string SoundCueTable::source(std::string_view cue_id) const {
    const auto it = _sources.find(std::string(cue_id));
    return it == _sources.end() ? std::string() : it->second;
}

// Stores the file and the sentence before contract_check() is called, so the list of broken
// entries is already complete when the failure is reported.
bool SoundCueTable::_check(bool cond, const char* file, std::string sentence) {
    if (cond) return true;
    _broken.push_back(Broken{file, sentence});
    return contract_check(false, sentence);
}

bool SoundCueTable::_gain_playable(const char* file, const std::string& cue_id, const Dict& entry) {
    // A missing or non-numeric gain is the played cue's own broken contract (read_cue); a number is
    // checked here, since no later step could tell 1e308 dB from a gain that was meant.
    const std::optional<double> gain = json_number(entry.get("gain_db", Value()));
    // Only the top is limited: a very quiet finite gain passes, and an infinite one fails.
    return _check(!gain || (std::isfinite(*gain) && *gain <= AudioMixer::MAX_GAIN_DB), file,
                  strf("Sound cue %s in %s has gain_db %s, above the loudest level a voice plays at (%s dB)",
                       cue_id.c_str(), file, real_text(gain.value_or(0.0)).c_str(),
                       real_text(AudioMixer::MAX_GAIN_DB).c_str()));
}

bool SoundCueTable::_load_sfx_manifest(const char* path) {
    const Value doc = parse_packaged(path);
    if (!_check(doc.is_dict(), path, strf("SFX manifest failed to parse: %s", path))) return false;
    bool ok = true;
    // A manifest without this list adds no cues and still counts as loaded.
    for (const Value& element : list_of(doc.as_dict(), "runtime_events")) {
        // An element that is not an object ends up with an empty id here and is turned away by the
        // first check below.
        const Dict& e = dict_of(element);
        const std::string id = text_of(e, "cue_id");
        // Past a broken entry (outside a development build) the load goes on without it.
        if (!_check(!id.empty(), path, strf("SFX manifest %s holds a cue entry without a cue_id", path)) ||
            !_check(!has(id), path, strf("Duplicate typed audio cue id: %s", id.c_str())) ||
            !_gain_playable(path, id, e)) {
            // The checks stop at the first failure, so an entry gets one report, and the flag
            // carries it to the caller after the loop.
            ok = false;
            continue;
        }
        _add(id, e, path);
    }
    return ok;
}

bool SoundCueTable::load(const StreamProbe& has_stream, bool development_build) {
    bool ok = _load_sfx_manifest(MANIFEST_PATH);
    // The call stands left of && so that the second manifest is read even when the first had a
    // broken entry. Swapped round, one bad cue would cost all of these.
    ok = _load_sfx_manifest(STAGE01_MANIFEST_PATH) && ok;

    // The generated asset manifest: what the stage-02 sounds are and what their bytes must be.
    const Value manifest_doc = parse_packaged(STAGE02_ASSET_MANIFEST_PATH);
    if (!_check(manifest_doc.is_dict(), STAGE02_ASSET_MANIFEST_PATH, "Stage 02 audio asset manifest failed to parse"))
        return false;
    const Dict& manifest = manifest_doc.as_dict();
    if (!_check(is_version_one(manifest) && text_of(manifest, "stage_id") == STAGE02_ID, STAGE02_ASSET_MANIFEST_PATH,
                "Stage 02 audio asset manifest must be schema 1 of swamp_walk_02"))
        return false;
    struct AssetRecord {
        std::string path;
        std::string sha256;
    };
    // Lives only for this load: it carries each accepted asset's path and digest across to the
    // contract check.
    std::unordered_map<std::string, AssetRecord> records;
    const List& assets = list_of(manifest, "event_assets");
    const char* manifest_path = STAGE02_ASSET_MANIFEST_PATH;
    for (const Value& element : assets) {
        const Dict& r = dict_of(element);
        const std::string id = text_of(r, "cue_id");
        const std::string path = text_of(r, "path");
        const std::string digest = text_of(r, "sha256");
        // A SHA-256 digest is 32 bytes, so its hex text has 64 characters; the length is all that
        // is tested here.
        if (!_check(!records.count(id) && digest.size() == 64, manifest_path,
                    strf("Stage 02 audio asset record is repeated or has a malformed digest: %s", id.c_str())) ||
            !_check(has_stream(path), manifest_path, strf("Stage 02 SFX missing: %s", path.c_str()))) {
            ok = false;
            continue;
        }
        // Hashing reads every file in full, so it is done in development builds alone; the stream
        // check above runs in all of them. The digests are compared as text, so the manifest must
        // spell them as sha256_packaged() does.
        if (development_build) {
            const auto actual = sha256_packaged(path);
            if (!_check(actual && *actual == digest, manifest_path, strf("Stage 02 SFX bytes drifted: %s", id.c_str()))) {
                ok = false;
                continue;
            }
        }
        // Reached only by an asset that passed. A rejected one has no record, so its contract cue
        // fails the lookup further down and is reported as well.
        records.emplace(id, AssetRecord{path, digest});
    }

    // The typed contract: the stage-02 cues themselves, matching the manifest one for one.
    const char* contract_path = STAGE02_CUE_CONTRACT_PATH;
    const Value contract_doc = parse_packaged(contract_path);
    if (!_check(contract_doc.is_dict(), contract_path, "Stage 02 typed audio cue contract failed to parse"))
        return false;
    const Dict& contract = contract_doc.as_dict();
    if (!_check(is_version_one(contract) && text_of(contract, "stage_id") == STAGE02_ID &&
                    text_of(contract, "source_manifest") == STAGE02_ASSET_MANIFEST_PATH,
                contract_path, "Stage 02 typed audio cue contract must be schema 1 of swamp_walk_02 from its asset manifest"))
        return false;
    const List& events = list_of(contract, "sfx_runtime_events");
    // Together with the loop below this proves a one-to-one match. Each accepted cue has its own
    // id and a record, so with equal counts no asset can be left without a cue. The list sizes are
    // compared, not the accepted records, so a rejected asset does not upset the count too.
    ok = _check(events.size() == assets.size(), contract_path,
                "Stage 02 cue contract and asset manifest must cover the same SFX set") &&
         ok;
    for (const Value& element : events) {
        const Dict& e = dict_of(element);
        const std::string id = text_of(e, "cue_id");
        const auto record = records.find(id);
        // This test must stay first: the next one reads through the record, and || keeps it from
        // running when there is none. has() also sees the two earlier manifests, so a stage-02 cue
        // cannot reuse one of their ids.
        if (!_check(!has(id) && record != records.end(), contract_path,
                    strf("Stage 02 cue is missing or duplicated: %s", id.c_str())) ||
            !_check(text_of(e, "file") == record->second.path && text_of(e, "sha256") == record->second.sha256,
                    contract_path,
                    strf("Stage 02 cue contract disagrees with generated asset manifest: %s", id.c_str()))) {
            ok = false;
            continue;
        }
        const auto cooldown = json_number(e.get("cooldown_seconds", Value()));
        const auto limit = json_number(e.get("voice_limit", Value()));
        // A cooldown of 0 is allowed, a voice limit under 1 is not. Cues from the two SFX
        // manifests do not get this check at load; read_cue() looks at their fields when a cue is
        // read.
        const bool metadata_ok = cooldown && *cooldown >= 0.0 && limit && clamp_to_int64(*limit) >= 1 &&
                                 is_priority_name(text_of(e, "priority"));
        if (!_check(metadata_ok, contract_path, strf("Stage 02 cue runtime metadata is invalid: %s", id.c_str())) ||
            !_gain_playable(contract_path, id, e)) {
            ok = false;
            continue;
        }
        _add(id, e, contract_path);
    }

    const Dict& budget = dict_of(dict_of(contract.get("mix", Value())).get("voice_budget", Value()));
    // A key that is missing or not a whole number gives nothing to compare and so counts as a
    // mismatch.
    auto pinned = [&](const char* key, int value) {
        return json_whole_number(budget.get(key, Value())) == int64_t(value);
    };
    // The compiled constants and the contract must be changed together. The static_asserts above
    // only prove that the constants agree among themselves.
    const bool budget_ok = pinned("hard_ceiling", STAGE02_HARD_ACTIVE_VOICE_CEILING) &&
                           pinned("expected_peak", STAGE02_EXPECTED_ACTIVE_VOICE_PEAK) &&
                           pinned("reserved_reused_combat_player_ui_voices", STAGE02_REUSED_SFX_VOICES) &&
                           pinned("new_package_one_shots_max", STAGE02_NEW_ONE_SHOT_VOICES) &&
                           pinned("new_package_music_during_crossfade_max", STAGE02_ACTIVE_MUSIC_CROSSFADE_VOICES) &&
                           pinned("inherited_ambience_max", STAGE02_ACTIVE_AMBIENCE_VOICES);
    return _check(budget_ok, contract_path, "Stage 02 runtime voice constants drifted from the typed audio contract") &&
           ok;
}

// Returns nothing at the first field that is missing or of the wrong kind, after naming it, so a
// caller never gets a half-filled cue. The priority only has to be text here; whether it is a
// known name is not tested.
std::optional<SoundCue> SoundCueTable::read_cue(std::string_view cue_id, const Dict& e) {
    SoundCue cue;
    cue.cue_id = std::string(cue_id);
    // Reports the key and hands back nullopt, so each check below can fail in a single return.
    auto missing = [&](const char* key) {
        contract_check(false, strf("Sound cue %s lacks a valid %s", cue.cue_id.c_str(), key));
        return std::nullopt;
    };
    const auto file = json_text(e.get("file", Value()));
    if (!file) return missing("file");
    const auto gain = json_number(e.get("gain_db", Value()));
    if (!gain) return missing("gain_db");
    const auto cooldown = json_number(e.get("cooldown_seconds", Value()));
    if (!cooldown) return missing("cooldown_seconds");
    const auto limit = json_number(e.get("voice_limit", Value()));
    if (!limit) return missing("voice_limit");
    const auto priority = json_text(e.get("priority", Value()));
    if (!priority) return missing("priority");
    cue.file = *file;
    cue.gain_db = *gain;
    // Truncated to whole milliseconds: 0.0995 s is 99 ms. The product is rounded to the nearest
    // microsecond-scale value first so that 0.12 s stays 120 ms despite binary fractions.
    cue.cooldown_msec = clamp_to_int64(std::trunc(*cooldown * 1000.0 + 1e-9));
    cue.voice_limit = clamp_to_int64(*limit);
    cue.priority = *priority;
    // The oldest-voice choice needs at least one voice of the cue's own.
    if (!contract_check(cue.voice_limit >= 1, strf("Sound cue %s needs a voice_limit of at least 1", cue.cue_id.c_str())))
        return std::nullopt;
    return cue;
}

}  // namespace kel
