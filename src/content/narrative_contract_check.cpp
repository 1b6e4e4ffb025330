/*
 * Checks that a stage's story route is consistent in itself and that the story contract file
 * repeats it event by event. append_errors tests the typed lists and the coda, loads the contract,
 * and hands the parsed dictionary to append_contract_errors, which walks the events by index.
 * Problems are added as messages to the caller's vector, so one run can report many of them. An
 * early return happens only where the later steps would have nothing sound to read: no file, no
 * dictionary, no event array or unequal counts.
 */
#include "content/narrative_contract_check.h"

#include <optional>

#include "content/stage_definition.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/text/text_util.h"

namespace kel {

namespace {

// A missing value (null pointer) or one that is not a number equals nothing, so callers can pass
// the result of find() straight in.
bool number_equals(const Value* v, double expected) {
    return v && v->is_number() && v->as_real() == expected;
}

// A missing key reads as empty text, which then fails the comparison with a nonempty declared id.
// The empty string is static because the function returns a reference.
const std::string& text_or_empty(const Dict& d, std::string_view key) {
    static const std::string EMPTY;
    const Value* v = d.find(key);
    return v ? v->as_text() : EMPTY;
}

// True only for a real boolean true: a missing key, the number 1 or the text "true" all give
// false. Rules that must tell a missing key from a wrong type look the key up themselves.
bool present_true(const Dict& d, std::string_view key) {
    const Value* v = d.find(key);
    return v && v->is_bool() && v->as_bool();
}

}  // namespace

bool NarrativeContractCheck::sound_stream_exists(std::string_view path) {
    if (!PackagedData::exists(path, FileKind::SOUND)) return false;
    TextRead read = PackagedData::read_text(path);
    // The header test needs bytes 0 to 11: "RIFF", four bytes that are not checked, then "WAVE" at
    // offset 8. The size test comes first so that both comparisons have their full text.
    if (!read.ok() || read.text.size() < 12) return false;
    return read.text.compare(0, 4, "RIFF") == 0 && read.text.compare(8, 4, "WAVE") == 0;
}

void NarrativeContractCheck::append_errors(const StageDefinition& d, std::vector<std::string>& errors) {
    const size_t n = d.story_event_ids.size();
    if (n == 0) errors.push_back("story_event_ids must declare at least one ordered narrative event");
    if (d.story_marker_ids.size() != n)
        errors.push_back("story_marker_ids must match the narrative event count");
    if (d.story_localization_keys.size() != n)
        errors.push_back("story_localization_keys must match the narrative event count");
    // The id list sets the loop's length. The other two lists may be shorter, so each is indexed
    // only behind its own size test; entries beyond n are not looked at, but the count errors
    // above have already reported them.
    for (size_t i = 0; i < n; ++i) {
        const std::string& id = d.story_event_ids[i];
        bool repeated = false;
        // Only earlier entries are compared, so for the ids a, b, a the error is added once, at
        // the third.
        for (size_t j = 0; j < i; ++j) repeated = repeated || d.story_event_ids[j] == id;
        if (id.empty() || repeated) errors.push_back("story_event_ids must contain unique nonempty IDs");
        if (i < d.story_localization_keys.size()) {
            const std::string& key = d.story_localization_keys[i];
            bool key_repeated = false;
            for (size_t j = 0; j < i; ++j) key_repeated = key_repeated || d.story_localization_keys[j] == key;
            if (key.empty() || key_repeated)
                errors.push_back("story_localization_keys must contain unique nonempty keys");
        }
        // Markers need only be nonempty; unlike ids and keys, two events may share one.
        if (i < d.story_marker_ids.size() && d.story_marker_ids[i].empty())
            errors.push_back("story_marker_ids must contain nonempty logical marker IDs");
    }

    if (d.completion_coda_cue_id.empty())
        errors.push_back("completion_coda_cue_id is required narrative metadata");
    if (!sound_stream_exists(d.completion_coda_stream_path))
        errors.push_back(
            strf("completion coda stream is unresolved: %s", d.completion_coda_stream_path.c_str()));

    if (!PackagedData::exists(d.narrative_contract_path, FileKind::FILE)) {
        errors.push_back(strf("narrative contract is unresolved: %s", d.narrative_contract_path.c_str()));
        return;
    }
    TextRead read = PackagedData::read_text(d.narrative_contract_path);
    Value parsed;
    // The order matters: the text is parsed only after a good read, and as_dict() below is reached
    // only for a dictionary.
    if (!read.ok() || !parse_json(read.text, parsed) || !parsed.is_dict()) {
        errors.push_back("narrative contract must parse as a dictionary");
        return;
    }
    append_contract_errors(d, parsed.as_dict(), errors);
}

void NarrativeContractCheck::append_contract_errors(const StageDefinition& d, const Dict& contract,
                                                    std::vector<std::string>& errors) {
    const Value* schema = contract.find("schema_version");
    if (!(schema ? number_equals(schema, 1.0) : false))
        errors.push_back("narrative contract schema_version must be 1");
    const Value* contract_stage = contract.find("stage_id");
    // The type is tested before the text is read, so a numeric stage_id gives this message too.
    if (!contract_stage || !contract_stage->is_text() || contract_stage->as_text() != d.stage_id)
        errors.push_back(strf("narrative contract stage_id must match '%s'", d.stage_id.c_str()));

    const Value* events_value = contract.find("events");
    if (events_value && !events_value->is_list()) {
        errors.push_back("narrative contract events must be an array");
        return;
    }
    static const List NO_EVENTS;
    // A missing events key is treated as an empty array and so falls to the count check below,
    // while a value of another type has been refused above.
    const List& events = events_value ? events_value->as_list() : NO_EVENTS;
    const size_t n = d.story_event_ids.size();
    // The loop below indexes all four sequences with the same i, so their sizes must agree. This
    // is tested again here because the function is public and can be called without append_errors.
    if (events.size() != n || d.story_marker_ids.size() != n || d.story_localization_keys.size() != n) {
        errors.push_back("narrative contract events must match the typed declaration count");
        return;
    }

    for (size_t i = 0; i < n; ++i) {
        const int index = int(i);
        if (!events[i].is_dict()) {
            errors.push_back(strf("narrative event %d must be a dictionary", index));
            continue;
        }
        const Dict& e = events[i].as_dict();
        // The last event is the completion event, and several rules below turn around for it. With
        // n = 3 that is index 2; with n = 1 the only event is the completion.
        const bool completion = i + 1 == n;

        // Orders count from 0 and must equal the array position, so the third event carries order
        // 2.
        if (!number_equals(e.find("order"), double(i)))
            errors.push_back(strf("narrative event %d order must be contiguous", index));
        if (text_or_empty(e, "event_id") != d.story_event_ids[i])
            errors.push_back(strf("narrative event %d id must match the typed declaration", index));
        if (text_or_empty(e, "marker_id") != d.story_marker_ids[i])
            errors.push_back(strf("narrative event %d marker must match the typed declaration", index));
        if (text_or_empty(e, "localization_key") != d.story_localization_keys[i])
            errors.push_back(
                strf("narrative event %d localization key must match the typed declaration", index));

        const bool markerless = present_true(e, "markerless");
        if (markerless) {
            const Value* redundant = e.find("text_redundant");
            // A wrong type gets its own message; a missing key or false falls to the next branch.
            // Either way an event without a marker has to state that its text is redundant.
            if (redundant && !redundant->is_bool())
                errors.push_back(strf("markerless narrative event %d text_redundant must be boolean", index));
            else if (!present_true(e, "text_redundant"))
                errors.push_back(strf("markerless narrative event %d must be text-redundant", index));
        }

        const Value* lines_value = e.find("source_lines");
        if (lines_value && !lines_value->is_list()) {
            errors.push_back(strf("narrative event %d source_lines must be an array", index));
        } else {
            static const List NO_LINES;
            const List& lines = lines_value ? lines_value->as_list() : NO_LINES;
            if (lines.empty() || lines.size() > 2)
                errors.push_back(strf("narrative event %d must author one or two source lines", index));
            for (const Value& line : lines) {
                // An entry that is not text gets no length, and the test below then stops before
                // as_text() is called on it. The length is in code points, so an accented letter
                // stored in two bytes counts once.
                const std::optional<size_t> length =
                    line.is_text() ? utf8_length(line.as_text()) : std::nullopt;
                if (!length || is_blank(line.as_text()))
                    errors.push_back(strf("narrative event %d source line must be nonempty text", index));
                else if (*length > size_t(MAX_SOURCE_LINE_CODE_POINTS))
                    errors.push_back(
                        strf("narrative event %d source line exceeds 42 Unicode characters", index));
            }
        }

        // Trimming comes first, so neither spaces alone nor the localization key padded with
        // spaces passes as fallback text.
        const std::string fallback = trim(text_or_empty(e, "fallback_text"));
        if (fallback.empty() || fallback == d.story_localization_keys[i])
            errors.push_back(strf("narrative event %d requires authored fallback text", index));

        const Value* score = e.find("score_delta");
        // The key is required: an event without score_delta fails just as one with a nonzero value
        // does.
        if (!number_equals(score, 0.0))
            errors.push_back(strf("narrative event %d cannot mutate score", index));

        const bool persistent = present_true(e, "persistent");
        // This works in both directions: an earlier event marked persistent is an error, and so is
        // a last event that is not.
        if (persistent != completion)
            errors.push_back("only the ordered completion narrative may be persistent");

        const Value* render = e.find("render_on_completion");
        // The key may be left out or be false for any event; true is accepted only on the last
        // event, and only if it is markerless.
        if (render && !render->is_bool())
            errors.push_back("narrative completion render policy must be a boolean");
        else if (present_true(e, "render_on_completion") && (!markerless || !completion))
            errors.push_back("only the final markerless narrative may render on completion");

        if (markerless) {
            // Missing, the collapse policy takes the value that matches the event's persistence.
            const Value* collapse = e.find("collapse_eligible");
            // With three events, a collapse_eligible that is present must be true at index 0 and 1
            // and false at index 2.
            const bool matches = !collapse || (collapse->is_bool() && collapse->as_bool() == !completion);
            if (!matches) errors.push_back("markerless narrative collapse policy must match persistence");
        }
        if (markerless && !completion) {
            const Value* live = e.find("controls_remain_live");
            // Two forms are accepted: the boolean true or a list with at least one entry. A
            // missing key, false or an empty list fails.
            const bool keeps_live = live && ((live->is_bool() && live->as_bool()) ||
                                             (live->is_list() && !live->as_list().empty()));
            if (!keeps_live)
                errors.push_back("markerless transient narrative must keep gameplay controls live");
        }

        // Both limits are inclusive, so 0.5 and 3.0 pass. Earlier events must declare the hold,
        // while the last one must not have the key at all, even with a value in range.
        const Value* hold = e.find("max_hold_seconds");
        if (!completion) {
            if (!hold || !hold->is_number() || hold->as_real() < MIN_HOLD_SECONDS ||
                hold->as_real() > MAX_HOLD_SECONDS)
                errors.push_back(
                    strf("narrative event %d max hold must remain within 0.5..3.0 seconds", index));
        } else if (hold) {
            errors.push_back("persistent completion narrative cannot declare a transient hold");
        }
    }
}

}  // namespace kel
