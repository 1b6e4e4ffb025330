// kelvaro-assetgen: writes the game's generated art into the packaged data tree.
//   kelvaro-assetgen [--out DIR]     DIR defaults to the repository's data/ folder
// Every asset family is one function; the output is byte-identical from run to run, and the
// SHA-256 of every file written is listed in assets/generated-art.sha256.
#include <cstdio>
#include <cstring>
#include <string>

#include "asset_writer.h"
#include "enemy_art.h"
#include "boss_art.h"
#include "gauntlet_art.h"
#include "hero_art.h"
#include "lane_art.h"
#include "mire_art.h"
#include "sample_art.h"
#include "ui_art.h"
#include "stage_art.h"

namespace {

struct Family {
    const char* name;
    void (*generate)(kel::assetgen::AssetWriter&);
};

// Add a family here as its art lands.
constexpr Family FAMILIES[] = {
    {"samples", kel::assetgen::generate_sample_art},
    {"hero", kel::assetgen::generate_hero_art},
    {"ui", kel::assetgen::generate_ui_art},
    {"enemies", kel::assetgen::generate_enemy_art},
    {"stages", kel::assetgen::generate_stage_art},
    {"boss", kel::assetgen::generate_boss_art},
    {"gauntlet", kel::assetgen::generate_gauntlet_art},
    {"lanes", kel::assetgen::generate_lane_art},
    {"mire", kel::assetgen::generate_mire_art},
};

constexpr const char* DIGEST_LIST = "assets/generated-art.sha256";

}  // namespace

int main(int argc, char** argv) {
    std::string out = KELVARO_DEFAULT_DATA_ROOT;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kelvaro-assetgen [--out DIR]\n");
            return 2;
        }
    }
    kel::assetgen::AssetWriter writer(out);
    for (const Family& f : FAMILIES) {
        const size_t before = writer.written().size();
        f.generate(writer);
        std::printf("%s: %zu files\n", f.name, writer.written().size() - before);
    }
    if (!writer.write_digest_list(DIGEST_LIST)) {
        std::fprintf(stderr, "assetgen: could not write %s\n", DIGEST_LIST);
        return 1;
    }
    return writer.failed() ? 1 : 0;
}
