// The narrative check: route sentences, coda, contract resolution, and each event rule.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "content/narrative_contract_check.h"
#include "engine/io/json_value.h"
#include "stage_fixtures.h"

namespace kel::test {
namespace {

using Strings = std::vector<std::string>;

// A lane-style definition (no review contract) whose three events are: 0 textured transient,
// 1 markerless transient, 2 markerless completion rendered at completion.
StageDefinition gauntlet_definition() {
    // The definition starts from StageDefinition's defaults and sets just the identity, the story
    // route and the contract path. The coda fields keep their defaults, which
    // ValidRouteAndContractPass expects to pass, so a test that wants a coda sentence has to
    // change them itself.
    StageDefinition d;
    d.stage_id = "rootway_gauntlet_04";
    // The three story lists run in parallel: entry i of each describes event i, and event i of the
    // contract must repeat that same id, marker and key. A change here needs the same change in
    // GAUNTLET_CONTRACT.
    d.story_event_ids = {"gauntlet_start", "warden_arrives", "gauntlet_cleared"};
    // Events 1 and 2 share "warden_marker". A marker may repeat along the route, while event ids
    // and localization keys must be unique.
    d.story_marker_ids = {"gauntlet_marker", "warden_marker", "warden_marker"};
    d.story_localization_keys = {"story.gauntlet.start", "story.gauntlet.warden", "story.gauntlet.cleared"};
    // NarrativeRouteTest writes the contract text to this path inside its data folder. Tests that
    // go through contract_errors() hand over an already parsed contract instead.
    d.narrative_contract_path = "content/gauntlet.narrative.v1.json";
    return d;
}

// This contract gives no sentence as it stands, so whatever a case reports comes from that case's
// own edit. It also carries accepted variants: order 1.0 and hold 3 show that whole and real
// numbers are both taken, event 0 has no markerless key, event 1 has two source lines, and event 2
// has no hold, since a persistent completion may not declare one.
const char* GAUNTLET_CONTRACT = R"({
  "schema_version": 1, "stage_id": "rootway_gauntlet_04",
  "events": [
    {"order": 0, "event_id": "gauntlet_start", "marker_id": "gauntlet_marker",
     "localization_key": "story.gauntlet.start", "source_lines": ["The rootway opens."],
     "fallback_text": "The rootway opens.", "score_delta": 0, "persistent": false, "max_hold_seconds": 2.5},
    {"order": 1.0, "event_id": "warden_arrives", "marker_id": "warden_marker",
     "localization_key": "story.gauntlet.warden", "markerless": true, "text_redundant": true,
     "controls_remain_live": true, "source_lines": ["The warden wakes.", "Shoot it down."],
     "fallback_text": "The warden wakes.", "score_delta": 0, "persistent": false, "max_hold_seconds": 3},
    {"order": 2, "event_id": "gauntlet_cleared", "marker_id": "warden_marker",
     "localization_key": "story.gauntlet.cleared", "markerless": true, "text_redundant": true,
     "render_on_completion": true, "source_lines": ["The rootway is clear."],
     "fallback_text": "The rootway is clear.", "score_delta": 0, "persistent": true}
  ]})";

// The check inside is EXPECT, not ASSERT, because a function that returns a value cannot use
// ASSERT. After a failed parse the test is marked failed but still runs on with whatever v holds.
Value parsed(std::string_view text) {
    Value v;
    EXPECT_TRUE(parse_json(text, v)) << text;
    return v;
}

// Parses afresh on each call, so a test can edit its contract freely without the edit reaching
// another case.
Value gauntlet_contract() { return parsed(GAUNTLET_CONTRACT); }

// Runs the contract rules alone, without the route, coda or file lookup that
// get_validation_errors() goes through. The sentences are appended to an empty list, so the result
// holds exactly what this contract caused, in reporting order.
Strings contract_errors(const StageDefinition& d, const Value& contract) {
    Strings errors;
    NarrativeContractCheck::append_contract_errors(d, contract.as_dict(), errors);
    return errors;
}

// Returns a reference into the contract itself, so set() and erase() on it change the contract
// under test. Nothing is checked on the way: "events" must be a list and entry i a dictionary, so
// call it before replacing either with another type.
Dict& event(Value& contract, size_t i) {
    return *(*contract.dict_ptr()->find("events")->list_ptr())[i].dict_ptr();
}

// One row of the table: a single key of a single event is changed, and the full list of sentences
// that must follow is given.
struct EventCase {
    const char* name;
    // Position in the events list, 0 to 2. It picks the kind of event the rule is tried on: 0
    // textured transient, 1 markerless transient, 2 markerless completion.
    size_t index;
    const char* key;
    // The text is parsed as JSON, so a string value needs its own quotes inside the raw literal:
    // "0" is the number zero, while R"("0")" is a piece of text and fails the order rule.
    std::optional<const char*> json;  // the new value as JSON; none removes the key
    // Compared as a whole, so an extra sentence, a missing one or a different order fails the
    // case. An empty list means the edit must be accepted.
    Strings expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of EventCase. Failures then show the case name instead of raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class NarrativeEventRules : public ::testing::TestWithParam<EventCase> {};

// Applies one edit to an otherwise valid contract and compares the complete output. Because the
// list must match exactly, a row also proves that its edit does not set off neighbouring rules.
TEST_P(NarrativeEventRules, GivesExactlyItsSentences) {
    const EventCase& c = GetParam();
    Value contract = gauntlet_contract();
    // A missing key and a key with a wrong value are different inputs, and some rules treat them
    // differently. For event 1, text_redundant set to 1 must be reported as not boolean, while
    // removing it is reported as not text-redundant.
    if (c.json)
        event(contract, c.index).set(c.key, parsed(*c.json));
    else
        event(contract, c.index).erase(c.key);
    // The definition is built anew here and stays unedited, so a mismatch between it and the
    // contract can come only from the contract side.
    EXPECT_EQ(contract_errors(gauntlet_definition(), contract), c.expected);
}

// The longest line that passes and the shortest that fails, one character apart, to pin the limit
// at exactly 42.
const std::string LINE_42(42, 'x');
const std::string LINE_43(43, 'x');
// 42 code points of two bytes each.
std::string accented_line() {
    // The two bytes C3 A9 are the UTF-8 form of one accented letter, so the result is 84 bytes
    // long. A limit counted in bytes would reject it, which is what makes it useful beside
    // LINE_42.
    std::string s;
    for (int i = 0; i < 42; ++i) s += "\xC3\xA9";
    return s;
}

// Several rows fix how rules combine. three_bad_lines expects the count sentence and then one
// sentence per blank line, so a wrong count does not stop the line checks. score_delta must be
// present, yet 0.0 is as good as 0. collapse_eligible may be absent, but when present it must be
// the opposite of persistence: true for the transient event, false for the completion. Hold limits
// are inclusive, so 0.5 and 3.0 pass while 0.49 and 3.01 fail. The closing lambda turns the row
// name into the test name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, NarrativeEventRules,
    ::testing::Values(
        EventCase{"valid", 0, "order", "0", {}},
        EventCase{"order_gap", 1, "order", "2", {"narrative event 1 order must be contiguous"}},
        EventCase{"order_missing", 0, "order", std::nullopt, {"narrative event 0 order must be contiguous"}},
        EventCase{"order_text", 0, "order", R"("0")", {"narrative event 0 order must be contiguous"}},
        EventCase{"event_id",
                  0,
                  "event_id",
                  R"("other")",
                  {"narrative event 0 id must match the typed declaration"}},
        EventCase{"marker",
                  2,
                  "marker_id",
                  R"("other")",
                  {"narrative event 2 marker must match the typed declaration"}},
        EventCase{"key",
                  1,
                  "localization_key",
                  std::nullopt,
                  {"narrative event 1 localization key must match the typed declaration"}},
        EventCase{"redundant_not_bool",
                  1,
                  "text_redundant",
                  "1",
                  {"markerless narrative event 1 text_redundant must be boolean"}},
        EventCase{"redundant_missing",
                  1,
                  "text_redundant",
                  std::nullopt,
                  {"markerless narrative event 1 must be text-redundant"}},
        EventCase{"redundant_false_textured", 0, "text_redundant", "false", {}},
        EventCase{"lines_not_array",
                  0,
                  "source_lines",
                  R"("a line")",
                  {"narrative event 0 source_lines must be an array"}},
        EventCase{"lines_missing",
                  0,
                  "source_lines",
                  std::nullopt,
                  {"narrative event 0 must author one or two source lines"}},
        EventCase{"three_lines",
                  0,
                  "source_lines",
                  R"(["a", "b", "c"])",
                  {"narrative event 0 must author one or two source lines"}},
        EventCase{"blank_line",
                  0,
                  "source_lines",
                  R"(["   "])",
                  {"narrative event 0 source line must be nonempty text"}},
        EventCase{"number_line",
                  0,
                  "source_lines",
                  R"(["ok", 4])",
                  {"narrative event 0 source line must be nonempty text"}},
        EventCase{"three_bad_lines",
                  0,
                  "source_lines",
                  R"(["", " ", "\t"])",
                  {"narrative event 0 must author one or two source lines",
                   "narrative event 0 source line must be nonempty text",
                   "narrative event 0 source line must be nonempty text",
                   "narrative event 0 source line must be nonempty text"}},
        EventCase{"fallback_missing",
                  2,
                  "fallback_text",
                  std::nullopt,
                  {"narrative event 2 requires authored fallback text"}},
        EventCase{"fallback_is_key",
                  0,
                  "fallback_text",
                  R"(" story.gauntlet.start ")",
                  {"narrative event 0 requires authored fallback text"}},
        EventCase{"score_missing", 0, "score_delta", std::nullopt, {"narrative event 0 cannot mutate score"}},
        EventCase{"score_real_zero", 0, "score_delta", "0.0", {}},
        EventCase{"score_nonzero", 0, "score_delta", "5", {"narrative event 0 cannot mutate score"}},
        EventCase{"transient_persistent",
                  0,
                  "persistent",
                  "true",
                  {"only the ordered completion narrative may be persistent"}},
        EventCase{"transient_persistent_missing", 0, "persistent", std::nullopt, {}},
        EventCase{"completion_persistent_missing",
                  2,
                  "persistent",
                  std::nullopt,
                  {"only the ordered completion narrative may be persistent"}},
        EventCase{"render_not_bool",
                  2,
                  "render_on_completion",
                  R"("yes")",
                  {"narrative completion render policy must be a boolean"}},
        EventCase{"render_on_transient",
                  1,
                  "render_on_completion",
                  "true",
                  {"only the final markerless narrative may render on completion"}},
        EventCase{"render_on_textured",
                  0,
                  "render_on_completion",
                  "true",
                  {"only the final markerless narrative may render on completion"}},
        EventCase{"render_false_transient", 1, "render_on_completion", "false", {}},
        EventCase{"collapse_transient_false",
                  1,
                  "collapse_eligible",
                  "false",
                  {"markerless narrative collapse policy must match persistence"}},
        EventCase{"collapse_transient_true", 1, "collapse_eligible", "true", {}},
        EventCase{"collapse_completion_true",
                  2,
                  "collapse_eligible",
                  "true",
                  {"markerless narrative collapse policy must match persistence"}},
        EventCase{"collapse_completion_false", 2, "collapse_eligible", "false", {}},
        EventCase{"controls_false",
                  1,
                  "controls_remain_live",
                  "false",
                  {"markerless transient narrative must keep gameplay controls live"}},
        EventCase{"controls_missing",
                  1,
                  "controls_remain_live",
                  std::nullopt,
                  {"markerless transient narrative must keep gameplay controls live"}},
        EventCase{"controls_empty_array",
                  1,
                  "controls_remain_live",
                  "[]",
                  {"markerless transient narrative must keep gameplay controls live"}},
        EventCase{"controls_array", 1, "controls_remain_live", R"(["move_left"])", {}},
        EventCase{"hold_low_edge", 0, "max_hold_seconds", "0.5", {}},
        EventCase{"hold_high_edge", 0, "max_hold_seconds", "3.0", {}},
        EventCase{"hold_below",
                  0,
                  "max_hold_seconds",
                  "0.49",
                  {"narrative event 0 max hold must remain within 0.5..3.0 seconds"}},
        EventCase{"hold_above",
                  0,
                  "max_hold_seconds",
                  "3.01",
                  {"narrative event 0 max hold must remain within 0.5..3.0 seconds"}},
        EventCase{"hold_text",
                  1,
                  "max_hold_seconds",
                  R"("2")",
                  {"narrative event 1 max hold must remain within 0.5..3.0 seconds"}},
        EventCase{"hold_missing",
                  1,
                  "max_hold_seconds",
                  std::nullopt,
                  {"narrative event 1 max hold must remain within 0.5..3.0 seconds"}},
        EventCase{"hold_on_completion",
                  2,
                  "max_hold_seconds",
                  "2.0",
                  {"persistent completion narrative cannot declare a transient hold"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries the length limit with plain and two-byte characters, since only the second kind tells a
// code point count from a byte count.
TEST(NarrativeContractCheck, SourceLinesCountCodePointsUpTo42) {
    // The last entry is 42 accented letters plus "x": 43 code points in 85 bytes, which must fail
    // although the 84-byte line before it passes.
    for (const auto& [line, passes] : std::vector<std::pair<std::string, bool>>{
             {LINE_42, true}, {LINE_43, false}, {accented_line(), true}, {accented_line() + "x", false}}) {
        Value contract = gauntlet_contract();
        // The line goes in as a Value rather than as JSON text, so its raw bytes reach the rule
        // without any escaping. The list has one entry, which keeps the one-or-two-lines rule
        // satisfied.
        event(contract, 0).set("source_lines", List{Value(line)});
        Strings expected;
        if (!passes) expected = {"narrative event 0 source line exceeds 42 Unicode characters"};
        EXPECT_EQ(contract_errors(gauntlet_definition(), contract), expected) << line;
    }
}

// Covers the rules on the contract as a whole, which decide whether single events are looked at.
// The same variable is edited in stages, so note where it is reloaded and where earlier edits
// carry over.
TEST(NarrativeContractCheck, ContractLevelRules) {
    const StageDefinition d = gauntlet_definition();
    Value contract = gauntlet_contract();
    // Both header fields are made wrong at once. Two sentences are expected, so a wrong schema
    // version does not end the check and the stage id is still compared.
    contract.dict_ptr()->set("schema_version", 2);
    contract.dict_ptr()->set("stage_id", "swamp_walk_01");
    EXPECT_EQ(contract_errors(d, contract),
              (Strings{"narrative contract schema_version must be 1",
                       "narrative contract stage_id must match 'rootway_gauntlet_04'"}));

    contract = gauntlet_contract();
    // A real number equal to 1 is accepted for the version, as JSON text may write the same number
    // either way.
    contract.dict_ptr()->set("schema_version", 1.0);
    EXPECT_EQ(contract_errors(d, contract), Strings{});

    // The version edit above is still in place and harmless. An "events" value of the wrong type
    // gets its own sentence, unlike a missing one.
    contract.dict_ptr()->set("events", Dict{});
    EXPECT_EQ(contract_errors(d, contract), Strings{"narrative contract events must be an array"});

    // With the key gone the answer is the count sentence, not the array sentence: a missing list
    // is reported like one of the wrong length.
    contract.dict_ptr()->erase("events");
    EXPECT_EQ(contract_errors(d, contract),
              Strings{"narrative contract events must match the typed declaration count"});

    // Two events for a three-event route: the count sentence and nothing about single events.
    contract = gauntlet_contract();
    contract.dict_ptr()->find("events")->list_ptr()->pop_back();
    // Order 7 would break the order rule of event 0. Its absence from the expected list proves
    // that the single events are not examined once the counts differ.
    event(contract, 0).set("order", 7);
    EXPECT_EQ(contract_errors(d, contract),
              Strings{"narrative contract events must match the typed declaration count"});

    // The count is right again, so events are examined one by one. The text in slot 1 gives one
    // sentence and no follow-up for its missing keys, and event 2 after it still passes.
    contract = gauntlet_contract();
    (*contract.dict_ptr()->find("events")->list_ptr())[1] = Value("not an event");
    EXPECT_EQ(contract_errors(d, contract), Strings{"narrative event 1 must be a dictionary"});
}

// ---- route, coda and file resolution, through the stage definition ----

class NarrativeRouteTest : public ::testing::Test {
protected:
    // Runs after both members are built and before the test body, so the contract file already
    // exists at the path the definition names. A test that changes that path afterwards leaves
    // this file where it is.
    void SetUp() override { data.folder.write(definition.narrative_contract_path, GAUNTLET_CONTRACT); }
    StageDataRoot data;
    StageDefinition definition = gauntlet_definition();
};

// The baseline for this fixture: route, coda defaults and contract file together give nothing, so
// sentences in the tests below come from their own edits.
TEST_F(NarrativeRouteTest, ValidRouteAndContractPass) {
    EXPECT_EQ(definition.get_validation_errors(), Strings{});
}

// All three lists are cleared together, so they still agree in length and no list mismatch is
// reported. The contract file still holds three events against none declared, which adds the
// second sentence.
TEST_F(NarrativeRouteTest, EmptyRouteIsReportedThenTheCountMismatch) {
    definition.story_event_ids.clear();
    definition.story_marker_ids.clear();
    definition.story_localization_keys.clear();
    EXPECT_EQ(definition.get_validation_errors(),
              (Strings{"story_event_ids must declare at least one ordered narrative event",
                       "narrative contract events must match the typed declaration count"}));
}

TEST_F(NarrativeRouteTest, ShortMarkerListComesBeforeTheContractCount) {
    // Three events and keys now stand against two markers. The file still has three events, equal
    // to the number of event ids, yet the contract count is reported too, so the marker list's
    // length counts there as well. No event rule follows, which matters because event 2 has no
    // declared marker to compare with.
    definition.story_marker_ids.pop_back();
    EXPECT_EQ(definition.get_validation_errors(),
              (Strings{"story_marker_ids must match the narrative event count",
                       "narrative contract events must match the typed declaration count"}));
}

TEST_F(NarrativeRouteTest, LongKeyListComesBeforeTheContractCount) {
    // The same rule from the other side: four keys for three events. A list that is too long is
    // refused just like one that is too short.
    definition.story_localization_keys.push_back("story.gauntlet.extra");
    EXPECT_EQ(definition.get_validation_errors(),
              (Strings{"story_localization_keys must match the narrative event count",
                       "narrative contract events must match the typed declaration count"}));
}

// Index 0 is good in all three lists. Index 1 has a repeated id, an empty key and an empty marker,
// three sentences in that order. Index 2 has an empty id and a repeated key, two more, while its
// repeated marker "m" is allowed. That makes the five expected sentences.
TEST_F(NarrativeRouteTest, RepeatedAndEmptyIdsAreReportedPerIndex) {
    definition.story_event_ids = {"gauntlet_start", "gauntlet_start", ""};
    definition.story_localization_keys = {"story.a", "", "story.a"};
    definition.story_marker_ids = {"m", "", "m"};
    Strings errors = definition.get_validation_errors();
    // Drops what the contract comparison adds after the route sentences, since the file no longer
    // matches the edited lists. If fewer than five came back, resize() pads with empty strings and
    // the comparison below fails.
    errors.resize(5);
    EXPECT_EQ(errors, (Strings{"story_event_ids must contain unique nonempty IDs",
                               "story_localization_keys must contain unique nonempty keys",
                               "story_marker_ids must contain nonempty logical marker IDs",
                               "story_event_ids must contain unique nonempty IDs",
                               "story_localization_keys must contain unique nonempty keys"}));
}

TEST_F(NarrativeRouteTest, SharedMarkerPassesButSharedKeyDoesNot) {
    // Confirms the starting point: the markers really are shared, so the fixture's clean result
    // elsewhere covers that case. If the fixture changed, this line would show it.
    EXPECT_EQ(definition.story_marker_ids[1], definition.story_marker_ids[2]);
    definition.story_localization_keys[2] = definition.story_localization_keys[1];
    Strings errors = definition.get_validation_errors();
    // Stops the test before errors[0] is read, as indexing an empty vector is undefined. Only the
    // first sentence is compared, because the changed key also disagrees with event 2 of the
    // contract file.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "story_localization_keys must contain unique nonempty keys");
}

// Three separate problems are set at once and all three must be reported, cue first, stream
// second, contract last. An unresolved coda therefore does not keep the contract from being looked
// up.
TEST_F(NarrativeRouteTest, CodaSentencesComeBeforeAnUnresolvedContract) {
    definition.completion_coda_cue_id = "";
    definition.completion_coda_stream_path = "assets/audio/missing.wav";
    definition.narrative_contract_path = "content/missing.narrative.v1.json";
    EXPECT_EQ(definition.get_validation_errors(),
              (Strings{"completion_coda_cue_id is required narrative metadata",
                       "completion coda stream is unresolved: assets/audio/missing.wav",
                       "narrative contract is unresolved: content/missing.narrative.v1.json"}));
}

TEST_F(NarrativeRouteTest, PathsOutsidePackagedDataAreUnresolved) {
    // The last path would lead to the file written in SetUp if ".." were worked out, so its
    // refusal comes from the form of the path and not from a missing file. The sentence quotes the
    // path as given, even when it is empty.
    for (const char* path :
         {"", "/etc/passwd", "../outside.json", "content/../content/gauntlet.narrative.v1.json"}) {
        definition.narrative_contract_path = path;
        EXPECT_EQ(definition.get_validation_errors(),
                  Strings{std::string("narrative contract is unresolved: ") + path});
    }
}

TEST_F(NarrativeRouteTest, CodaMustBeASoundStream) {
    // Two files exist but still must not resolve: one has a .wav name with text inside, the other
    // holds the bytes of tiny_wav() under an .ogg name. So neither the name nor the content is
    // enough alone. The empty path covers the unset field.
    data.folder.write("assets/audio/not_sound.wav", "plain text, not RIFF");
    data.folder.write("assets/audio/coda.ogg", tiny_wav());
    for (const char* path : {"assets/audio/not_sound.wav", "assets/audio/coda.ogg", ""}) {
        definition.completion_coda_stream_path = path;
        EXPECT_EQ(definition.get_validation_errors(),
                  Strings{std::string("completion coda stream is unresolved: ") + path});
    }
}

TEST_F(NarrativeRouteTest, ContractThatIsNotAnObjectEndsTheCheck) {
    // An array is valid JSON but not a dictionary, the next two do not parse, and 1e999 is beyond
    // the range of a double. All four end in the same single sentence, with no version, stage or
    // event rule run afterwards.
    for (const char* text : {"[1, 2]", "{not json", "", "{\"schema_version\": 1e999}"}) {
        data.folder.write(definition.narrative_contract_path, text);
        EXPECT_EQ(definition.get_validation_errors(),
                  Strings{"narrative contract must parse as a dictionary"})
            << text;
    }
}

}  // namespace
}  // namespace kel::test
