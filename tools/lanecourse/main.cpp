// kelvaro-lanecourse: writes the two packaged lane courses from the row lists below.
//   kelvaro-lanecourse [--out DIR]     DIR defaults to the repository's data/ folder
// Each row is one distance with what lies in lanes 0, 1 and 2. The courses are built as the game's
// own records, validated by their own rules, and written as two-space JSON; the output is the same
// bytes on every run.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/strf.h"
#include "lanes/bonus_course_definition.h"
#include "lanes/lane_gauntlet_course_definition.h"

namespace {

using kel::BonusCourseDefinition;
using kel::BonusTokenDefinition;
using kel::LaneGauntletCourseDefinition;
using kel::LaneRunHazardDefinition;
using Json = nlohmann::ordered_json;

// A prize row: the tier letter per lane (b bronze, s silver, g gold, '.' nothing).
struct PrizeRow {
    double distance;
    const char* lanes;
};
// A hazard row, one encounter: the kind letter per lane (B root barrier, P pit gap, S spore trap).
struct HazardRow {
    double distance;
    const char* lanes;
};

// Screen rows of the lanes. The bonus run has no buttons: its lanes sit low enough that the rider in
// the top lane stays clear of the HUD's rows. The gauntlet's bottom lane keeps every hazard above
// its Jump and Shoot buttons when it enters, and its top lane keeps the rider on screen at the top of
// a jump.
const std::vector<float> BONUS_LANE_Y = {194.0f, 248.0f, 302.0f};
const std::vector<float> GAUNTLET_LANE_Y = {150.0f, 206.0f, 262.0f};
// The gauntlet's jump: lower than the course default so the rider stays on screen; a barrier's 44 px
// still clears for the middle 56% of the jump.
constexpr double GAUNTLET_JUMP_PEAK = 64.0;
// A hazard's tell and chevron show 1.6 s before the rider meets it (the rule asks for 1.2 s).
constexpr double TELEGRAPH_DISTANCE = 1536.0;

// The bonus token run: 9000 units at 900 per second. Single prizes teach the lanes, choice rows
// offer a bronze against a richer tier one or two lanes away.
const PrizeRow BONUS_ROWS[] = {
    {600, ".b."},  {1000, "b.."},  {1400, "..b"},  {1800, "b.s"},  {2200, ".b."},  {2600, "s.b"},
    {3000, ".g."}, {3400, "b.b"},  {3800, "..s"},  {4200, "bs."},  {4600, "g.b"},  {5000, ".b."},
    {5400, "s.."}, {5800, ".bg"},  {6200, "b.s"},  {6600, ".s."},  {7000, "g.b"},  {7400, "..b"},
    {7800, "bsg"}, {8200, ".b."},  {8600, "s.g"},
};

// The rootway gauntlet: 38400 units at 960 per second; the warden stops the run at 35520 until it
// falls. Jump rows lie at least 900 apart, so a jump, its landing cooldown and the next take-off fit.
const HazardRow GAUNTLET_HAZARDS[] = {
    {2880, ".B."},  {4320, ".S."},  {5520, "BBB"},  {6720, "S.S"},  {7680, ".P."},  {8880, "SS."},
    {9840, "B.B"},  {11040, ".SS"}, {12000, "PPP"}, {13200, "S.."}, {14160, ".BS"}, {15360, "S.S"},
    {16320, "BPB"}, {17520, ".SS"}, {18480, "PB."}, {19680, "SS."}, {20640, "BBB"}, {21600, "S.S"},
    {22560, "P.P"}, {23760, ".S."}, {24720, "BSB"}, {25920, "SS."}, {26880, "PPP"}, {28080, "S.S"},
    {29040, ".B."}, {30240, "SS."}, {31200, "BPB"}, {32400, ".SS"}, {33360, "BBB"}, {34560, "S.S"},
    {36240, ".B."},
};
const PrizeRow GAUNTLET_PRIZES[] = {
    {1440, ".b."},  {2160, "b.b"},  {3600, "..s"},  {4320, "b.b"},  {5040, ".s."},  {6240, "b.."},
    {6720, ".s."},  {8160, "..b"},  {8880, "..g"},  {10440, ".b."}, {11040, "s.."}, {12600, ".b."},
    {13200, ".s."}, {14760, "b.."}, {15360, ".g."}, {16920, "..b"}, {17520, "s.."}, {19080, ".b."},
    {19680, "..s"}, {21120, "b.b"}, {21600, ".g."}, {23160, ".s."}, {23760, "b.b"}, {25320, "..b"},
    {25920, "..s"}, {27480, ".b."}, {28080, ".g."}, {29640, "b.."}, {30240, "..s"}, {31800, ".b."},
    {32400, "g.."}, {33960, "..b"}, {34560, ".s."}, {36720, ".g."}, {37440, "s.s"},
};

std::shared_ptr<BonusTokenDefinition> make_token(int number, const char* prefix, double distance, int lane,
                                                 char tier) {
    auto t = std::make_shared<BonusTokenDefinition>();
    t->token_id = kel::strf("%s_%02d", prefix, number);
    t->distance = distance;
    t->lane_index = lane;
    const size_t index = tier == 'g' ? 2 : tier == 's' ? 1 : 0;
    t->prize_tier = BonusTokenDefinition::PRIZE_TIERS[index];
    t->point_value = BonusTokenDefinition::PRIZE_TIER_POINT_VALUES[index];
    return t;
}

template <size_t N>
std::vector<std::shared_ptr<const BonusTokenDefinition>> make_tokens(const PrizeRow (&rows)[N], const char* prefix) {
    std::vector<std::shared_ptr<const BonusTokenDefinition>> tokens;
    for (const PrizeRow& row : rows) {
        for (int lane = 0; lane < 3; ++lane) {
            if (row.lanes[lane] != '.')
                tokens.push_back(make_token(int(tokens.size()) + 1, prefix, row.distance, lane, row.lanes[lane]));
        }
    }
    return tokens;
}

std::shared_ptr<LaneRunHazardDefinition> make_hazard(int row_number, double distance, int lane, char kind) {
    auto h = std::make_shared<LaneRunHazardDefinition>();
    h->hazard_id = kel::strf("hazard_%02d_lane%d", row_number, lane);
    h->encounter_id = kel::strf("rootway_row_%02d", row_number);
    h->distance = distance;
    h->lane_index = lane;
    h->telegraph_distance = TELEGRAPH_DISTANCE;
    if (kind == 'P') {
        h->kind = LaneRunHazardDefinition::PIT_GAP;
        h->clear_points = 150;
        h->required_jump_height = 1.0;
        h->longitudinal_extent = LaneRunHazardDefinition::MIN_PIT_EXTENT;
    } else if (kind == 'S') {
        h->kind = LaneRunHazardDefinition::SPORE_TRAP;
        h->clear_points = 0;
        h->required_jump_height = 0.0;
    }
    return h;
}

Json token_json(const BonusTokenDefinition& t) {
    return Json{{"token_id", t.token_id},       {"distance", t.distance},     {"lane_index", t.lane_index},
                {"point_value", t.point_value}, {"prize_tier", t.prize_tier}, {"collect_cue_id", t.collect_cue_id}};
}

template <class Course>
Json tokens_json(const Course& c) {
    Json list = Json::array();
    for (const auto& t : c.tokens) list.push_back(token_json(*t));
    return list;
}

// The fields both courses share, in the order they are written.
template <class Course>
Json course_head(const char* type, const Course& c) {
    return Json{{"type", type},
                {"schema_version", c.schema_version},
                {"course_id", c.course_id},
                {"lane_y_values", c.lane_y_values},
                {"speed", c.speed},
                {"course_length", c.course_length},
                {"lane_change_seconds", c.lane_change_seconds},
                {"token_lane_tolerance", c.token_lane_tolerance}};
}

Json bonus_course() {
    BonusCourseDefinition c;
    c.course_id = "rootway_token_run";
    c.lane_y_values = BONUS_LANE_Y;
    c.tokens = make_tokens(BONUS_ROWS, "token");
    c.validate();
    Json course = course_head("BonusCourseDefinition", c);
    course["tokens"] = tokens_json(c);
    return course;
}

Json gauntlet_course() {
    LaneGauntletCourseDefinition c;
    c.course_id = "rootway_gauntlet_04";
    c.lane_y_values = GAUNTLET_LANE_Y;
    c.jump_peak_height = GAUNTLET_JUMP_PEAK;
    c.tokens = make_tokens(GAUNTLET_PRIZES, "prize");
    int row_number = 0;
    for (const HazardRow& row : GAUNTLET_HAZARDS) {
        ++row_number;
        for (int lane = 0; lane < 3; ++lane) {
            if (row.lanes[lane] != '.') c.hazards.push_back(make_hazard(row_number, row.distance, lane, row.lanes[lane]));
        }
    }
    c.validate();
    Json hazards = Json::array();
    for (const auto& h : c.hazards) {
        hazards.push_back(Json{{"hazard_id", h->hazard_id},
                               {"encounter_id", h->encounter_id},
                               {"distance", h->distance},
                               {"lane_index", h->lane_index},
                               {"kind", h->kind},
                               {"damage", h->damage},
                               {"clear_points", h->clear_points},
                               {"required_jump_height", h->required_jump_height},
                               {"longitudinal_extent", h->longitudinal_extent},
                               {"telegraph_distance", h->telegraph_distance},
                               {"hit_cue_id", h->hit_cue_id},
                               {"clear_cue_id", h->clear_cue_id}});
    }
    Json course = course_head("LaneGauntletCourseDefinition", c);
    course["hazard_lane_tolerance"] = c.hazard_lane_tolerance;
    course["jump_duration"] = c.jump_duration;
    course["jump_peak_height"] = c.jump_peak_height;
    course["jump_landing_buffer"] = c.jump_landing_buffer;
    course["max_integrity"] = c.max_integrity;
    course["invulnerability_seconds"] = c.invulnerability_seconds;
    course["tokens"] = tokens_json(c);
    course["hazards"] = hazards;
    return course;
}

bool write(const std::filesystem::path& root, const char* packaged_path, const Json& course) {
    const std::filesystem::path file = root / packaged_path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << course.dump(2) << '\n';
    out.close();
    if (!out) {
        std::fprintf(stderr, "lanecourse: could not write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s\n", packaged_path);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = KELVARO_DEFAULT_DATA_ROOT;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kelvaro-lanecourse [--out DIR]\n");
            return 2;
        }
    }
    try {
        bool ok = write(out, "content/bonus/rootway_token_run.res.json", bonus_course());
        ok = write(out, "content/stage04/rootway_gauntlet_04.res.json", gauntlet_course()) && ok;
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lanecourse: %s\n", e.what());
        return 1;
    }
}
