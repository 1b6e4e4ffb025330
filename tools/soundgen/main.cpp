// kelvaro-soundgen: renders the game's synthesized sounds into the packaged data folder.
//
//   kelvaro-soundgen [--out DATA_ROOT] [--check] [--list]
//   kelvaro-soundgen --mixdown DIR     records the scripted mixdowns into DIR (docs/audio)
//
// Every file is 16-bit PCM WAV with its loop, if any, in a "smpl" chunk; each folder gets a
// "sounds.manifest.json" listing its files with rate, channels, frames and loop frames. The
// output depends on the recipes alone, so a second run writes the same bytes. --check writes
// nothing and fails when a file on disk differs from what would be written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cue_recipes.h"
#include "engine/io/sha256.h"
#include "mixdown.h"
#include "sound_catalog.h"
#include "wav_encoder.h"

namespace fs = std::filesystem;

namespace {

struct ManifestRow {
    std::string file;
    std::string description;
    int rate;
    int channels;
    int64_t frames;
    std::optional<kel::WavLoop> loop;
};

std::string json_text(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string manifest_text(const std::vector<ManifestRow>& rows) {
    std::string t = "{\n  \"schema_version\": 1,\n  \"generator\": \"kelvaro-soundgen\",\n  \"sounds\": [\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const ManifestRow& r = rows[i];
        t += "    {\n";
        t += "      \"file\": " + json_text(r.file) + ",\n";
        t += "      \"description\": " + json_text(r.description) + ",\n";
        t += "      \"sample_rate\": " + std::to_string(r.rate) + ",\n";
        t += "      \"channels\": " + std::to_string(r.channels) + ",\n";
        t += "      \"frames\": " + std::to_string(r.frames) + ",\n";
        if (r.loop)
            t += "      \"loop\": {\"begin_frames\": " + std::to_string(r.loop->begin) +
                 ", \"end_frames\": " + std::to_string(r.loop->end) + "}\n";
        else
            t += "      \"loop\": null\n";
        t += i + 1 < rows.size() ? "    },\n" : "    }\n";
    }
    return t + "  ]\n}\n";
}

bool same_as_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return have == bytes;
}

bool write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A small file sits in the stream's buffer until it closes, so only the close tells whether
    // it reached the disk.
    out.close();
    return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out_root = KELVARO_DEFAULT_DATA_ROOT;
    bool check = false;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out_root = argv[++i];
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (std::strcmp(argv[i], "--mixdown") == 0 && i + 1 < argc) {
            // Records what the game's audio services mix for a scripted scene (docs/audio).
            return kel::write_mixdowns(argv[i + 1]) ? 0 : 1;
        } else {
            std::fprintf(stderr, "usage: kelvaro-soundgen [--out DATA_ROOT] [--check] [--list] | --mixdown DIR\n");
            return 2;
        }
    }

    std::vector<kel::SoundRecipe> catalog = kel::sound_catalog();
    const std::vector<kel::CueRecipe> cues = kel::cue_recipes();
    for (const auto& c : cues) catalog.push_back(c.sound);
    if (list) {
        for (const auto& r : catalog) std::printf("%s\t%s\n", r.path.c_str(), r.description.c_str());
        return 0;
    }

    int drifted = 0;
    auto emit = [&](const fs::path& p, const std::vector<uint8_t>& bytes) {
        if (check) {
            if (!same_as_file(p, bytes)) {
                std::fprintf(stderr, "soundgen: %s differs from its recipe\n", p.c_str());
                ++drifted;
            }
        } else if (!write_file(p, bytes)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", p.c_str());
            ++drifted;
        }
    };

    // Folder (packaged path) -> rows, ordered by name so the manifests are stable.
    std::map<std::string, std::vector<ManifestRow>> folders;
    std::map<std::string, std::string> digests;  // packaged path -> SHA-256 of the bytes written
    for (const auto& recipe : catalog) {
        const kel::GeneratedSound sound = recipe.render();
        const kel::WavLoop* loop = sound.loop ? &*sound.loop : nullptr;
        const std::vector<uint8_t> bytes = kel::encode_wav(sound.pcm, loop);
        digests[recipe.path] = kel::sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        emit(fs::path(out_root) / recipe.path, bytes);
        const fs::path packaged(recipe.path);
        folders[packaged.parent_path().string()].push_back(
            ManifestRow{packaged.filename().string(), recipe.description, sound.pcm.rate(),
                        sound.pcm.channels(), sound.pcm.frames(), sound.loop});
    }
    for (auto& [folder, rows] : folders) {
        const std::string text = manifest_text(rows);
        emit(fs::path(out_root) / folder / "sounds.manifest.json",
             std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The cue files name every effect with its gain, cooldown, voice limit and priority; the stage-02
    // ones also carry the digests of the bytes above.
    for (const kel::TextOutput& t : kel::cue_files(cues, digests))
        emit(fs::path(out_root) / t.path, std::vector<uint8_t>(t.text.begin(), t.text.end()));
    if (drifted) return 1;
    if (!check) std::printf("soundgen: %zu sounds written under %s\n", catalog.size(), out_root.c_str());
    return 0;
}
