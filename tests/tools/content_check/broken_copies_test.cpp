// kelvaro-content-check against the game itself: copies of the packaged data with one file broken
// (or changed harmlessly), each run through the check and through headless starts of the stage it
// affects, a plain start of its scene and the autopilot playing on from it. The check must refuse
// exactly the copies the game cannot start or play, and name the broken file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/render/png_file.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// A copy of the packaged data, its files hard links to the originals: a file is broken by writing a
// new file in its place, never by writing through the link.
class DataCopy {
public:
    DataCopy() {
        // The target folder already exists, so the contents of the data root land directly in it.
        // Folders are made anew and only files are linked, which keeps a copy cheap. Hard links
        // cannot cross file systems: the temporary directory has to be on the same one as the
        // packaged data, or fs::copy throws.
        fs::copy(KELVARO_DEFAULT_DATA_ROOT, _root.path(), fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }
    const std::string& root() const { return _root.path(); }
    std::string read(const std::string& rel) const { return _root.read(rel); }
    void write(const std::string& rel, const std::string& bytes) const {
        // Removing the name first drops only this copy's link. Opening the linked file for writing
        // would truncate the one file that the packaged data and the other copies share, so a
        // single case would spoil the source data and the cases running beside it.
        fs::remove(_root.file(rel));
        _root.write(rel, bytes);
    }
    // Changes the first occurrence only and matches the text literally, so the spacing after a
    // colon has to agree with the file. When the text is missing, the expectation records a
    // failure and the file is written back unchanged; the case then carries on with an unbroken
    // copy.
    void replace(const std::string& rel, const std::string& from, const std::string& to) const {
        std::string text = read(rel);
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << rel << " holds no " << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        write(rel, text);
    }
    // Sets the first `"key": value` of the file to `value`, whatever the authored value is.
    void set_field(const std::string& rel, const std::string& key, const std::string& value) const {
        std::string text = read(rel);
        // The space after the colon is part of the match, so a key written without it is not
        // found.
        const std::string head = "\"" + key + "\": ";
        const size_t at = text.find(head);
        EXPECT_NE(at, std::string::npos) << rel << " holds no " << key;
        if (at == std::string::npos) return;
        const size_t from = at + head.size();
        // The old value runs up to the next comma, closing brace or line break: in `"speed": 420,
        // "x": 1` only 420 is replaced. That suits numbers and other plain values; an array, or a
        // string with a comma in it, would be replaced only in part. If no such end follows,
        // replace stops at the end of the text.
        text.replace(from, text.find_first_of(",}\n", from) - from, value);
        write(rel, text);
    }
    // Keeps the first `keep` bytes. A file that is no longer than that stays whole, so a case has
    // to pick a number below the file's size for the cut to change anything.
    void cut(const std::string& rel, size_t keep) const { write(rel, read(rel).substr(0, keep)); }
    void cut_half(const std::string& rel) const { cut(rel, read(rel).size() / 2); }
    void remove(const std::string& rel) const { fs::remove(_root.file(rel)); }
    // The path still exists afterwards, but as a directory. This tells apart code that only asks
    // whether a path exists from code that reads the file.
    void folder(const std::string& rel) const {
        remove(rel);
        fs::create_directories(_root.file(rel));
    }
    void png(const std::string& rel, int w, int h) const {
        // Unlinks the original before the save, for the same reason as in write. The new picture
        // has one opaque colour throughout, so a case built on it is about the picture's size and
        // not about damaged data.
        remove(rel);
        PngFile::save(_root.file(rel), w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0xFF3366CCu));
    }
    // Moves the loop end of the WAV's "smpl" chunk (the loop's last frame) to `end`.
    void wav_loop_end(const std::string& rel, uint32_t end) const {
        std::string bytes = read(rel);
        const size_t smpl = bytes.find("smpl");
        ASSERT_NE(smpl, std::string::npos) << rel;
        // From the chunk's name, 8 bytes skip the name and the size field, 36 the fixed header,
        // and 12 the first loop's identifier, type and start; the next 4 bytes are its end. The
        // value is copied in the machine's own byte order, which has to be little-endian to suit a
        // WAV file.
        std::memcpy(bytes.data() + smpl + 8 + 36 + 12, &end, 4);
        write(rel, bytes);
    }
    // Adds a "smpl" chunk looping the whole sound.
    void wav_add_loop(const std::string& rel) const {
        std::string bytes = read(rel);
        uint32_t data_size = 0;
        std::memcpy(&data_size, bytes.data() + bytes.find("data") + 4, 4);
        // Two bytes a frame holds for mono 16-bit sound only. With 4000 data bytes there are 2000
        // frames, and the loop written below ends at frame 1999, since the end is the last frame
        // played and not the one after it.
        const uint32_t frames = data_size / 2;
        auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        bytes += "smpl";
        // The size counts what follows it: 36 bytes of header (seven zeros, the loop count of 1
        // and a zero for extra data, nine values of 4 bytes) and one 24-byte loop record of six
        // values.
        u32(60);
        for (int i = 0; i < 7; ++i) u32(0);
        u32(1);
        u32(0);
        for (uint32_t v : {0u, 0u, 0u, frames - 1, 0u, 0u}) u32(v);
        // The RIFF size at byte 4 covers everything after the first 8 bytes. It is computed after
        // the append so that it includes the new chunk; with the old size, a reader that trusts it
        // would stop before the loop.
        const uint32_t riff = uint32_t(bytes.size() - 8);
        std::memcpy(bytes.data() + 4, &riff, 4);
        write(rel, bytes);
    }

private:
    TempFolder _root;
};

// One row of the table. `file` is searched for as plain text in what the check prints, so it has
// to be spelled as the path relative to the data root. `stage` has to be one that uses the file,
// or the game would play on untouched; the file may lie in another stage's folder, as the rider
// sheet does.
struct Case {
    const char* name;
    const char* file;   // the file the change touches, which the check must name
    const char* stage;  // the stage the change affects: the game starts it and plays on from it
    std::function<void(const DataCopy&)> change;
    bool playable;  // the game starts and plays the copy without a sentence
};

std::string scene_of(const std::string& stage) { return "stages/" + stage + "/" + stage + ".scene.json"; }

// The check's result is kept apart from the two game runs, so the test can judge the game first
// and then compare the check with it.
struct Outcome {
    CommandResult check;
    CommandResult start;  // the stage's scene opened first, a second of play
    CommandResult play;   // the autopilot from the landing screen's stage button to the end
};

// The game fails a copy when it stops, or says anything on the way: an error or a warning is what a
// release build would play past. (A clean start prints nothing; the autopilot tags what was logged.)
bool game_refuses(const Outcome& o) {
    // A run killed by a signal has exit status -1, so it counts as a failure here too. Anything on
    // the error stream fails the plain start, whereas the play run below is searched for the two
    // tags, because the autopilot may print other lines there.
    const bool start_failed = o.start.exit_status != 0 || !o.start.err.empty();
    const bool play_failed = o.play.exit_status != 0 || o.play.err.find("ERROR: ") != std::string::npos ||
                             o.play.err.find("WARNING: ") != std::string::npos;
    return start_failed || play_failed;
}

// Runs on a worker thread and touches only its own copy and folders, which are deleted when it
// returns; the captured results are all that outlives it. The three programs run one after another
// on the same changed copy. Both game runs share one user folder, so the second begins with
// whatever the first saved there.
Outcome run_case(const Case& c) {
    DataCopy copy;
    // The change has to be complete before any program starts. An ASSERT that fails inside it
    // leaves only that function, so the programs still run, on a copy that may be unbroken.
    c.change(copy);
    TempFolder user;
    Outcome o;
    o.check = run_command(program("kelvaro-content-check") + " --data-root=" + copy.root());
    const std::string game = program("kelvaro-headless") + " --data-root " + copy.root() + " --user-dir " + user.path();
    // The plain start draws its last frame, so every texture the stage shows at its start is decoded
    // as a window decodes it (undrawn, a texture decodes on a background worker that the run may end
    // before); the autopilot plays undrawn.
    TempFolder shots;
    // Frames count from 0, so shot 59 is the last of 60. This run opens the stage by scene path,
    // while the next one is given the stage id.
    o.start = run_command(game + " --frames 60 --shots 59 --out " + shots.path() + " --scene " + scene_of(c.stage));
    o.play = run_command(game + " --autopilot --start-at " + c.stage);
    return o;
}

TEST(BrokenCopies, TheCheckRefusesExactlyTheCopiesTheGameCannotPlayAndNamesTheFile) {
    for (const char* tool : {"kelvaro-content-check", "kelvaro-headless"})
        if (!fs::exists(std::string(KELVARO_BIN_DIR) + "/" + tool)) GTEST_SKIP() << tool << " not built";
    // Each row starts from its own fresh copy, so changes never add up between rows. Rows marked
    // playable keep the check from being too strict: harmless changes have to pass without a word.
    // For a broken reference, the file to name is the one holding the reference, not the target
    // that is absent.
    const std::vector<Case> cases = {
        // Scenes.
        {"a stage scene cut in half", "stages/swamp_walk_01/swamp_walk_01.scene.json", "swamp_walk_01",
         [](const DataCopy& d) { d.cut_half("stages/swamp_walk_01/swamp_walk_01.scene.json"); }, false},
        {"a scene naming a HUD profile that is not there", "stages/mire_crossing_05/mire_crossing_05.scene.json",
         "mire_crossing_05",
         [](const DataCopy& d) {
             // The profile itself stays in place under its old name. Only the reference dangles,
             // so the scene file is the one at fault.
             d.replace("stages/mire_crossing_05/mire_crossing_05.scene.json", "ui/hud_profiles/mire_crossing_05.res.json",
                       "ui/hud_profiles/mire_crossing_5.res.json");
         },
         false},
        {"the shared HUD scene with a prop of the wrong type", "ui/stage_hud.scene.json", "blackwater_bonus_run_01",
         [](const DataCopy& d) {
             // The file stays valid JSON, and the property still has a value. Only its type is
             // wrong: an array where a string stood.
             d.replace("ui/stage_hud.scene.json", "\"mouse_filter\": \"ignore\"", "\"mouse_filter\": [1, 2, 3]");
         }, false},
        // Courses.
        {"a gauntlet speed of 1e308", "content/stage04/rootway_gauntlet_04.res.json", "rootway_gauntlet_04",
         [](const DataCopy& d) {
             // 1e308 still fits a double, whose largest value is about 1.8e308, so it parses as an
             // ordinary finite number. Doubling it already overflows to infinity, which a test for
             // a positive number alone would not foresee.
             d.set_field("content/stage04/rootway_gauntlet_04.res.json", "speed", "1e308");
         },
         false},
        {"a gauntlet jump peak of 1e308", "content/stage04/rootway_gauntlet_04.res.json", "rootway_gauntlet_04",
         [](const DataCopy& d) {
             d.set_field("content/stage04/rootway_gauntlet_04.res.json", "jump_peak_height", "1e308");
         },
         false},
        {"a bonus token in lane 5", "content/bonus/rootway_token_run.res.json", "blackwater_bonus_run_01",
         [](const DataCopy& d) {
             d.replace("content/bonus/rootway_token_run.res.json", "\"lane_index\": 1", "\"lane_index\": 5");
         },
         false},
        {"a folder in place of the bonus course", "content/bonus/rootway_token_run.res.json", "blackwater_bonus_run_01",
         [](const DataCopy& d) { d.folder("content/bonus/rootway_token_run.res.json"); }, false},
        // Stage definitions.
        {"a drifted stage-05 completion line", "content/stage05/mire_crossing_05_stage_definition.res.json",
         "mire_crossing_05",
         [](const DataCopy& d) {
             // The new value has the same type and differs by one, so neither the parser nor a
             // type check can tell it from the authored one.
             d.replace("content/stage05/mire_crossing_05_stage_definition.res.json", "\"completion_trigger_x\": 3520",
                       "\"completion_trigger_x\": 3521");
         },
         false},
        {"a bonus stage definition of the wrong JSON type", "content/bonus/blackwater_bonus_run_01_stage_definition.res.json",
         "blackwater_bonus_run_01",
         [](const DataCopy& d) { d.write("content/bonus/blackwater_bonus_run_01_stage_definition.res.json", "[1, 2]"); },
         false},
        // HUD profiles.
        {"three health pips", "ui/hud_profiles/swamp_walk_02.res.json", "swamp_walk_02",
         [](const DataCopy& d) {
             d.replace("ui/hud_profiles/swamp_walk_02.res.json", "\"health_pips\": 5", "\"health_pips\": 3");
         },
         false},
        {"an empty HUD profile file", "ui/hud_profiles/rootway_gauntlet_04.res.json", "rootway_gauntlet_04",
         [](const DataCopy& d) { d.write("ui/hud_profiles/rootway_gauntlet_04.res.json", ""); }, false},
        // Cue files.
        {"a cue gain of 1e308 dB", "content/combat_sfx.cues.v1.json", "swamp_walk_01",
         [](const DataCopy& d) { d.replace("content/combat_sfx.cues.v1.json", "\"gain_db\": -", "\"gain_db\": 1e308, \"x\": -"); },
         false},
        {"a cue whose sound is not there", "content/stage01_audio.cues.v1.json", "swamp_walk_01",
         [](const DataCopy& d) {
             // The real sound file is left alone; the cue file now asks for a name that no file
             // has, and so it is the cue file that has to be named.
             d.replace("content/stage01_audio.cues.v1.json", "assets/audio/stage01/sfx_player_land_mud.wav",
                       "assets/audio/stage01/sfx_player_land_bog.wav");
         },
         false},
        {"a drifted stage-02 voice budget", "content/stage02_audio.cues.v1.json", "swamp_walk_02",
         [](const DataCopy& d) {
             d.replace("content/stage02_audio.cues.v1.json", "\"expected_peak\": 20", "\"expected_peak\": 21");
         },
         false},
        {"a cue entry with a key nobody reads", "content/combat_sfx.cues.v1.json", "swamp_walk_01",
         [](const DataCopy& d) {
             // Adds a key in front of the first cue_id and leaves the authored ones as they were.
             // This row has to pass: an unknown key must not count as an error.
             d.replace("content/combat_sfx.cues.v1.json", "\"cue_id\":", "\"reviewer_note\": \"ok\", \"cue_id\":");
         },
         true},
        // Story contracts.
        {"a story event without its persistence key", "content/stage01_home_ward.narrative.v1.json", "swamp_walk_01",
         [](const DataCopy& d) { d.replace("content/stage01_home_ward.narrative.v1.json", "\"persistent\": false,", ""); },
         false},
        {"a story contract cut in half", "content/stage05/mire_crossing_05.narrative.v1.json", "mire_crossing_05",
         [](const DataCopy& d) { d.cut_half("content/stage05/mire_crossing_05.narrative.v1.json"); }, false},
        // String tables.
        {"a string table in French", "content/localization/stage01_home_ward.en.res.json", "swamp_walk_01",
         [](const DataCopy& d) {
             d.replace("content/localization/stage01_home_ward.en.res.json", "\"locale\": \"en\"", "\"locale\": \"fr\"");
         },
         false},
        {"a string table that is not there", "content/localization/kv9_narrative_continuity.en.res.json",
         "rootway_gauntlet_04",
         [](const DataCopy& d) { d.remove("content/localization/kv9_narrative_continuity.en.res.json"); }, false},
        // WAV files.
        {"a jump sound cut short", "assets/audio/stage01/sfx_player_jump_takeoff.wav", "swamp_walk_01",
         [](const DataCopy& d) { d.cut("assets/audio/stage01/sfx_player_jump_takeoff.wav", 5000); }, false},
        {"a music loop ending past its data", "assets/audio/music/traverse_base_loop.wav", "mire_crossing_05",
         [](const DataCopy& d) { d.wav_loop_end("assets/audio/music/traverse_base_loop.wav", 480000); }, false},
        {"an empty music loop", "assets/audio/bonus/music_blackwater_bonus_loop.wav", "blackwater_bonus_run_01",
         [](const DataCopy& d) { d.wav_loop_end("assets/audio/bonus/music_blackwater_bonus_loop.wav", 0); }, false},
        {"random bytes for a stage-02 sound", "assets/audio/stage02/sfx_boss_root_tell.wav", "swamp_walk_02",
         [](const DataCopy& d) { d.write("assets/audio/stage02/sfx_boss_root_tell.wav", std::string(4000, '\x5a')); },
         false},
        {"a sound effect that carries loop points", "assets/audio/sfx/sfx_enemy_hurt.wav", "swamp_walk_01",
         [](const DataCopy& d) { d.wav_add_loop("assets/audio/sfx/sfx_enemy_hurt.wav"); }, true},
        // PNG files.
        {"a 1 x 1 prize token", "assets/bonus/blackwater_bonus_run_01/token.png", "blackwater_bonus_run_01",
         [](const DataCopy& d) { d.png("assets/bonus/blackwater_bonus_run_01/token.png", 1, 1); }, false},
        {"a rider sheet one cell short", "assets/bonus/blackwater_bonus_run_01/rider_rootboard.png",
         "rootway_gauntlet_04",
         [](const DataCopy& d) { d.png("assets/bonus/blackwater_bonus_run_01/rider_rootboard.png", 960, 128); }, false},
        {"a hero atlas of the wrong width", "assets/animations/run.png", "mire_crossing_05",
         [](const DataCopy& d) { d.png("assets/animations/run.png", 4000, 320); }, false},
        {"an enemy strip of random bytes", "assets/enemies/leech_hound/walk.png", "swamp_walk_01",
         [](const DataCopy& d) { d.write("assets/enemies/leech_hound/walk.png", std::string(3000, '\x11')); }, false},
        {"a spider strip that is not there", "assets/stage05/mud_spider/push.png", "mire_crossing_05",
         [](const DataCopy& d) { d.remove("assets/stage05/mud_spider/push.png"); }, false},
        {"a touch-stick knob whose picture data is damaged behind a whole header", "assets/ui/touch/stick_knob.png",
         "swamp_walk_01",
         [](const DataCopy& d) {
             std::string bytes = d.read("assets/ui/touch/stick_knob.png");
             const size_t idat = bytes.find("IDAT");
             ASSERT_NE(idat, std::string::npos);
             // The first 4 bytes from idat are the chunk's type, so this is byte 36 of the
             // compressed data. XOR with a value other than zero is sure to change the byte. The
             // stored CRC is left as it was and no longer matches, while the header chunk before
             // it stays whole.
             bytes[idat + 40] = char(bytes[idat + 40] ^ 0x5A);
             d.write("assets/ui/touch/stick_knob.png", bytes);
         },
         false},
        {"a mire backdrop whose picture data is damaged under whole chunks, their CRCs made to match",
         "assets/stage05/mire_crossing_05/mire_backdrop_01.png", "mire_crossing_05",
         [](const DataCopy& d) {
             std::string bytes = d.read("assets/stage05/mire_crossing_05/mire_backdrop_01.png");
             const size_t idat = bytes.find("IDAT");
             ASSERT_NE(idat, std::string::npos);
             uint32_t length = 0;
             // The chunk's length is the four big-endian bytes before its type: 00 00 20 00 builds
             // up as 0, 0, 32, 8192. The cast to uint8_t matters, because a char above 127 may be
             // negative and would set all the higher bits.
             for (size_t i = 0; i < 4; ++i) length = length << 8 | uint8_t(bytes[idat - 4 + i]);
             // Makes sure that the changed byte lies inside this chunk's data and not in its CRC
             // or in the next chunk.
             ASSERT_GT(length, 40u);
             bytes[idat + 40] = char(bytes[idat + 40] ^ 0x5A);
             // A PNG chunk's CRC covers the type and the data but not the length field, hence
             // length + 4 bytes from idat. It has to be computed after the byte is changed. A
             // reader that compares CRCs alone then accepts the chunk, and the damage shows only
             // when the data is decompressed.
             const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + idat),
                                     uInt(length + 4));
             // Stored big-endian right after the data: for a length of 8192 at idat + 8196 to idat
             // + 8199, highest byte first.
             for (size_t i = 0; i < 4; ++i) bytes[idat + 4 + length + i] = char(crc >> (24 - 8 * i) & 0xFF);
             d.write("assets/stage05/mire_crossing_05/mire_backdrop_01.png", bytes);
         },
         false},
        {"a stage-01 panel cut in half", "assets/stages/phase08_expansion/panorama_chunk_02_x1349.png", "swamp_walk_01",
         [](const DataCopy& d) { d.cut_half("assets/stages/phase08_expansion/panorama_chunk_02_x1349.png"); }, false},
        {"a warden that is not there", "assets/stage04/rootway_gauntlet_04/rootway_warden.png", "rootway_gauntlet_04",
         [](const DataCopy& d) { d.remove("assets/stage04/rootway_gauntlet_04/rootway_warden.png"); }, false},
        // Record resources.
        {"an enemy with health of the wrong type", "content/enemies/leech_hound.res.json", "swamp_walk_01",
         [](const DataCopy& d) { d.replace("content/enemies/leech_hound.res.json", "\"health\": 2", "\"health\": \"two\""); },
         false},
        {"a boss definition that is not there", "content/boss/bogroot_matriarch.res.json", "swamp_walk_02",
         [](const DataCopy& d) { d.remove("content/boss/bogroot_matriarch.res.json"); }, false},
        {"the mud spider cut in half", "content/stage05/mud_spider.res.json", "mire_crossing_05",
         [](const DataCopy& d) { d.cut_half("content/stage05/mud_spider.res.json"); }, false},
        // Two files broken: the check goes on past the first and names the second, which it meets later.
        {"an enemy with health of the wrong type and a jump sound cut short",
         "assets/audio/stage01/sfx_player_jump_takeoff.wav", "swamp_walk_01",
         [](const DataCopy& d) {
             d.replace("content/enemies/leech_hound.res.json", "\"health\": 2", "\"health\": \"two\"");
             d.cut("assets/audio/stage01/sfx_player_jump_takeoff.wav", 5000);
         },
         false},
        {"a record file laid out anew", "content/enemies/mire_grunt.res.json", "swamp_walk_02",
         [](const DataCopy& d) {
             std::string text = d.read("content/enemies/mire_grunt.res.json");
             // Turns the first two spaces of an indented line into a tab and a space. Both strings
             // are three bytes long, so the file keeps its size while its bytes change. A JSON
             // string cannot hold a raw line break, so only the blanks between tokens are touched
             // and the record means the same.
             for (size_t at = 0; (at = text.find("\n  ", at)) != std::string::npos; at += 4) text.replace(at, 3, "\n\t ");
             d.write("content/enemies/mire_grunt.res.json", text);
         },
         true},
    };

    // Four copies at a time: each is checked and played on its own.
    std::vector<Outcome> outcomes(cases.size());
    // A group has to finish before the next one starts, so the slowest copy sets its pace. Results
    // are stored by index and line up with the table whatever order the runs end in. The workers
    // hold references into `cases`, which therefore must not change or go away while they run;
    // get() also passes on an exception thrown in one.
    for (size_t first = 0; first < cases.size(); first += 4) {
        std::vector<std::future<Outcome>> running;
        for (size_t i = first; i < std::min(cases.size(), first + 4); ++i)
            running.push_back(std::async(std::launch::async, run_case, std::cref(cases[i])));
        for (size_t i = first; i < std::min(cases.size(), first + 4); ++i) outcomes[i] = running[i - first].get();
    }

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(o.check.killed_by_signal);
        // Tests the table's own claim against the game before the check is held to it. A row whose
        // change turns out harmless fails here, even if the check refuses the copy.
        EXPECT_EQ(game_refuses(o), !c.playable) << "start:\n" << o.start.err << "\nplay:\n" << o.play.err;
        if (c.playable) {
            EXPECT_EQ(o.check.exit_status, 0) << o.check.out;
            EXPECT_EQ(o.check.out, "");
        } else {
            // Exactly 1 is wanted, so neither a crash, which reads as -1, nor some other error
            // status can pass for a refusal.
            EXPECT_EQ(o.check.exit_status, 1) << o.check.out;
            EXPECT_NE(o.check.out.find(c.file), std::string::npos) << "the check names " << c.file << ":\n" << o.check.out;
        }
    }
}

}  // namespace
}  // namespace kel::test
