// kelvaro-headless: runs the game without a window or audio device, one fixed tick per frame,
// with scripted input, optional PNG frames and an optional trace of every bus emission.
//
//   kelvaro-headless [--scene PATH] [--frames N] [--input FILE] [--user-dir DIR] [--data-root DIR]
//                    [--shot-every N | --shots T1,T2,...] [--out DIR] [--trace-bus [FILE]]
//                    [--show-debug-hud] [--mouse-as-touch] [--help]
//   kelvaro-headless --autopilot [--start-at STAGE_ID] [--first-screens DIR] [--frames MAX]
//                    [--user-dir DIR] [--trace-bus FILE]
//                    [--review-visibility] [--review-frames DIR] [--lose-boss-life]
//
// Frames are 1/60 s, so frame N runs tick N-1. The game's clock moves by exactly one tick a frame,
// so a run does not depend on how fast the machine is. --autopilot plays the campaign from the
// landing screen through the five stages and back (at most MAX frames, 15 minutes of play by
// default), or from the stage button STAGE_ID to the end, writes each stage's first screen and the landing screen at the end as PNG into DIR,
// and reports the scenes it passed and every error logged on the way. --review-visibility measures
// every frame how much of the hero and of each threat the touch controls hide and prints the table
// (visibility_review.h); --review-frames saves that review's moments as PNG into DIR;
// --lose-boss-life lets the hero lose one life in the boss fight first, so the boss retry is seen.
// A shot is the frame drawn after tick T. Every
// argument, the input timeline and the output folder are checked before anything runs: a bad one
// is a message and exit status 2. Bad packaged data stops the run with its sentence and status 1.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/game_arguments.h"
#include "app/game_boot.h"
#include "core/campaign_flow.h"
#include "engine/app/application.h"
#include "engine/app/input_timeline.h"
#include "engine/audio/audio_server.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/os/headless_clock.h"
#include "engine/os/os.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "autopilot.h"
#include "headless_trace.h"
#include "visibility_review.h"

namespace {

// Ten million frames is about 46 hours of play: more than any scripted run needs, and a number that
// cannot make the driver run for ever by mistake.
constexpr long MAX_FRAMES = 10'000'000;

constexpr const char* USAGE =
    "usage: kelvaro-headless [--scene PATH] [--frames N] [--input FILE] [--user-dir DIR]\n"
    "                        [--data-root DIR] [--shot-every N | --shots T1,T2,...] [--out DIR]\n"
    "                        [--trace-bus [FILE]] [--show-debug-hud] [--mouse-as-touch] [--help]\n"
    "       kelvaro-headless --autopilot [--start-at STAGE_ID] [--first-screens DIR] [--frames MAX]\n"
    "                        [--user-dir DIR] [--trace-bus FILE]\n"
    "                        [--review-visibility] [--review-frames DIR] [--lose-boss-life]\n";

// The autopilot's default frame limit: fifteen minutes of play.
constexpr long AUTOPILOT_MAX_FRAMES = 15 * 60 * 60;

struct Options {
    std::string scene;
    long frames = 60;
    bool frames_given = false;
    bool autopilot = false;
    std::string start_at;
    std::string first_screens_dir;
    bool review_visibility = false;
    std::string review_frames_dir;
    bool lose_boss_life = false;
    std::string input_file;
    long shot_every = 0;
    std::set<long> shots;
    std::string out_dir = ".";
    bool trace_bus = false;
    std::string trace_file;  // empty: standard output
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "kelvaro-headless: %s\n%s", why.c_str(), USAGE);
    std::exit(kel::EXIT_BAD_ARGUMENTS);
}

long parse_count(const std::string& s, const char* what) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno == ERANGE || v < 0 || v > MAX_FRAMES)
        usage(kel::strf("%s (0 to %ld), not '%s'", what, MAX_FRAMES, s.c_str()));
    return v;
}

// Splits our own options off; the engine's (--data-root, --user-dir, --scene) go on to the
// application in their "--name=value" form.
Options parse(int argc, char** argv, std::vector<std::string>& engine_args) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> std::string {
            const std::string prefix = std::string(name) + "=";
            if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
            if (i + 1 >= argc) usage(std::string(name) + " needs a value");
            return argv[++i];
        };
        auto is = [&](const char* name) { return a == name || a.rfind(std::string(name) + "=", 0) == 0; };
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (is("--scene")) {
            o.scene = value("--scene");
            engine_args.push_back("--scene=" + o.scene);
        } else if (is("--frames")) {
            o.frames = parse_count(value("--frames"), "--frames takes a whole number");
            o.frames_given = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (is("--start-at")) {
            o.start_at = value("--start-at");
            if (!kel::Autopilot::is_stage_id(o.start_at)) usage("--start-at takes a stage id, not '" + o.start_at + "'");
        } else if (is("--first-screens")) {
            o.first_screens_dir = value("--first-screens");
            if (o.first_screens_dir.empty()) usage("--first-screens needs a folder");
        } else if (a == "--review-visibility") {
            o.review_visibility = true;
        } else if (is("--review-frames")) {
            o.review_frames_dir = value("--review-frames");
            if (o.review_frames_dir.empty()) usage("--review-frames needs a folder");
        } else if (a == "--lose-boss-life") {
            o.lose_boss_life = true;
        } else if (is("--input")) {
            o.input_file = value("--input");
        } else if (is("--user-dir")) {
            engine_args.push_back("--user-dir=" + value("--user-dir"));
        } else if (is("--data-root")) {
            engine_args.push_back("--data-root=" + value("--data-root"));
        } else if (is("--shot-every")) {
            o.shot_every = parse_count(value("--shot-every"), "--shot-every takes a whole number");
        } else if (is("--shots")) {
            std::string list = value("--shots");
            size_t start = 0;
            while (start <= list.size()) {
                const size_t comma = list.find(',', start);
                o.shots.insert(parse_count(list.substr(start, comma - start), "--shots takes ticks"));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (is("--out")) {
            o.out_dir = value("--out");
            if (o.out_dir.empty()) usage("--out needs a folder");
        } else if (a == "--trace-bus") {
            o.trace_bus = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') o.trace_file = argv[++i];
        } else if (a.rfind("--trace-bus=", 0) == 0) {
            o.trace_bus = true;
            o.trace_file = a.substr(12);
        } else if (a == "--") {
            for (; i < argc; ++i) engine_args.push_back(argv[i]);  // the game's own arguments
        } else if (kel::is_game_flag(a)) {
            engine_args.push_back(a);
        } else {
            usage("unknown option '" + a + "'");
        }
    }
    if (o.autopilot && (!o.input_file.empty() || o.shot_every > 0 || !o.shots.empty() || !o.scene.empty()))
        usage("--autopilot plays the campaign itself: no --input, --scene, --shots or --shot-every");
    if ((!o.first_screens_dir.empty() || !o.start_at.empty() || o.review_visibility || !o.review_frames_dir.empty() ||
         o.lose_boss_life) &&
        !o.autopilot)
        usage("--first-screens, --start-at, --review-visibility, --review-frames and --lose-boss-life need --autopilot");
    // A shot at a tick the run never reaches would leave no frame and no word of why.
    if (!o.shots.empty() && *o.shots.rbegin() >= o.frames)
        usage(o.frames == 0 ? kel::strf("--shots asks for tick %ld, but --frames 0 runs no tick", *o.shots.rbegin())
                            : kel::strf("--shots asks for tick %ld, but --frames %ld runs ticks 0 to %ld",
                                        *o.shots.rbegin(), o.frames, o.frames - 1));
    if (!o.review_frames_dir.empty()) o.review_visibility = true;
    if (o.autopilot && !o.frames_given) o.frames = AUTOPILOT_MAX_FRAMES;
    return o;
}

bool make_folder(const std::string& dir, const char* option) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec))
        usage(kel::strf("%s: cannot make the folder '%s'", option, dir.c_str()));
    return true;
}

// A stage that cannot be opened ends a run at once, with the loader's sentence.
int stop_for(const std::string& open_failure) {
    std::fprintf(stderr, "kelvaro-headless: %s\n", open_failure.c_str());
    return kel::EXIT_CANNOT_RUN;
}

// Plays the campaign with the autopilot. Frames are drawn only for the first screens it saves.
int run_autopilot(const Options& o, kel::SceneTree& tree, kel::HeadlessClock& clock,
                  const std::string& open_failure) {
    kel::Renderer& renderer = tree.ext<kel::Renderer>();
    const bool screens = !o.first_screens_dir.empty();
    if (screens) make_folder(o.first_screens_dir, "--first-screens");
    if (!o.review_frames_dir.empty()) make_folder(o.review_frames_dir, "--review-frames");
    if (screens || !o.review_frames_dir.empty()) renderer.use_software_surface();
    renderer.set_frame_drawing(false);
    // Art is decoded only when a frame that shows it is drawn.
    kel::Textures::set_deferred_decoding(true);
    kel::Autopilot pilot(tree, o.start_at);
    pilot.set_lose_one_boss_life(o.lose_boss_life);
    std::unique_ptr<kel::VisibilityReview> review;
    if (o.review_visibility) review = std::make_unique<kel::VisibilityReview>(tree, o.review_frames_dir);
    long f = 0;
    // Wall time of every frame, and apart those in which a new scene came in (its loading).
    double wall = 0.0, load_wall = 0.0;
    long loads = 0;
    for (; f < o.frames && !pilot.done(); ++f) {
        pilot.before_frame();
        if (pilot.done()) break;
        const std::string screen = screens ? pilot.screen_due() : std::string();
        renderer.set_frame_drawing(!screen.empty());
        const kel::Node* scene_before = tree.current_scene();
        const auto frame_start = std::chrono::steady_clock::now();
        clock.advance_seconds(kel::SceneTree::TICK_SECONDS);
        tree.step_frame(kel::SceneTree::TICK_SECONDS);
        if (!open_failure.empty()) return stop_for(open_failure);
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - frame_start).count();
        wall += spent;
        if (tree.current_scene() != scene_before) {
            load_wall += spent;
            ++loads;
        }
        // A frame that brought a new scene in is the autopilot's next scene: it names it next frame.
        if (review && !pilot.scenes().empty() && tree.current_scene() == scene_before)
            review->observe(pilot.scenes().back(), pilot.scene_ticks());
        if (!screen.empty()) {
            const std::string file = o.first_screens_dir + "/" + screen + ".png";
            if (!renderer.save_png(file)) {
                std::fprintf(stderr, "kelvaro-headless: could not write %s\n", file.c_str());
                return kel::EXIT_CANNOT_RUN;
            }
        }
    }
    renderer.set_frame_drawing(true);
    std::string road;
    for (const std::string& s : pilot.scenes()) road += (road.empty() ? "" : " > ") + s;
    const bool development = kel::OS::get().is_development_build();
    std::fprintf(stderr, "autopilot: %s after %ld frames (%.1f s of play), %s build: %s\n",
                 pilot.done() ? "campaign done" : "campaign NOT done", f, double(f) * kel::SceneTree::TICK_SECONDS,
                 development ? "development" : "release", road.c_str());
    std::fprintf(stderr, "autopilot: landing screen record \"%s\"\n", pilot.record_line().c_str());
    for (const kel::StageTally& t : pilot.tallies())
        std::fprintf(stderr, "autopilot: %s: hits %d, lives lost %d\n", t.stage.c_str(), t.hits, t.lives_lost);
    // Speed: wall time of the frames against the play time they stood for, and the steady frames
    // (those without a scene coming in) on their own.
    const double play = double(f) * kel::SceneTree::TICK_SECONDS;
    const long steady = f - loads;
    std::fprintf(stderr,
                 "autopilot: %.3f s of wall time for %.1f s of play (%.0fx), %.1f us a frame; %ld steady frames at "
                 "%.1f us, %ld scene loads in %.3f s\n",
                 wall, play, wall > 0.0 ? play / wall : 0.0, f ? wall * 1e6 / double(f) : 0.0, steady,
                 steady ? (wall - load_wall) * 1e6 / double(steady) : 0.0, loads, load_wall);
    if (review) {
        review->print(stdout);
        for (const std::string& file : review->frames_written()) std::fprintf(stderr, "review frame: %s\n", file.c_str());
    }
    return pilot.done() ? 0 : kel::EXIT_CANNOT_RUN;
}

int run(const Options& o, kel::Application& app) {
    kel::SceneTree& tree = app.tree();
    // The game's clock: Unix time from now on, moved by one tick a frame.
    auto clock = std::make_shared<kel::HeadlessClock>(kel::OS::get().unix_time_msec());
    kel::OS::get().set_clock(clock);
    kel::InputTimeline timeline;
    if (!o.input_file.empty()) {
        std::string error;
        if (!timeline.load_file(o.input_file, &error))
            usage(kel::strf("--input %s: %s", o.input_file.c_str(), error.c_str()));
    }
    const bool shooting = o.shot_every > 0 || !o.shots.empty();
    if (shooting) {
        std::error_code ec;
        std::filesystem::create_directories(o.out_dir, ec);
        if (ec || !std::filesystem::is_directory(o.out_dir, ec))
            usage(kel::strf("--out: cannot make the folder '%s'", o.out_dir.c_str()));
        tree.ext<kel::Renderer>().use_software_surface();
    }

    // Nobody hears the driver: voices move on as they would, without their samples being summed.
    tree.ext<kel::AudioServer>().set_output_discarded(true);
    kel::boot_game(tree);
    if (std::string error; !timeline.check_actions(tree.ext<kel::Input>(), &error))
        usage(kel::strf("--input %s: %s", o.input_file.c_str(), error.c_str()));
    std::unique_ptr<kel::HeadlessTrace> trace;
    if (o.trace_bus) {
        trace = std::make_unique<kel::HeadlessTrace>(tree, o.trace_file);
        if (!trace->ok()) return kel::EXIT_BAD_ARGUMENTS;
    }
    kel::Object open_watch;
    std::string open_failure;
    if (auto* flow = kel::CampaignFlow::find(tree))
        flow->stage_open_failed.connect(&open_watch, [&](const std::string&, const std::string& sentence) {
            if (open_failure.empty()) open_failure = sentence;
        });
    if (kel::open_first_scene(tree, kel::first_scene_path()) != kel::Error::OK)
        return stop_for(kel::strf("scene '%s' could not be opened", kel::first_scene_path().c_str()));
    // The first scene enters at the end of this zero-length frame, before any tick.
    tree.step_frame(0.0);
    if (o.autopilot) return run_autopilot(o, tree, *clock, open_failure);

    for (long f = 0; f < o.frames; ++f) {
        const uint64_t tick = tree.tick_count();
        timeline.feed_until(tree, tick);
        clock->advance_seconds(kel::SceneTree::TICK_SECONDS);
        tree.step_frame(kel::SceneTree::TICK_SECONDS);
        const long done_tick = long(tick);
        if ((o.shot_every > 0 && (done_tick + 1) % o.shot_every == 0) || o.shots.count(done_tick)) {
            const std::string file = o.out_dir + "/" + kel::strf("frame_%06ld.png", done_tick);
            if (!tree.ext<kel::Renderer>().save_png(file)) {
                std::fprintf(stderr, "kelvaro-headless: could not write %s\n", file.c_str());
                return kel::EXIT_CANNOT_RUN;
            }
        }
        // After the frame's shot, so the frame that shows the failure is still written.
        if (!open_failure.empty()) return stop_for(open_failure);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> engine_args{"kelvaro-headless", "--headless"};
    const Options o = parse(argc, argv, engine_args);
    std::vector<char*> app_argv;
    for (auto& s : engine_args) app_argv.push_back(s.data());
    kel::Application app(int(app_argv.size()), app_argv.data());
    if (std::string why = kel::check_shared_arguments(); !why.empty()) usage(why);
    // The autopilot keeps the error log and reports it tagged at the end, so a check can tell
    // errors from warnings.
    std::unique_ptr<kel::LogCapture> log;
    if (o.autopilot) log = std::make_unique<kel::LogCapture>();
    auto report_log = [&] {
        if (!log) return;
        for (const std::string& line : log->warnings()) std::fprintf(stderr, "WARNING: %s\n", line.c_str());
        for (const std::string& line : log->errors()) std::fprintf(stderr, "ERROR: %s\n", line.c_str());
    };
    try {
        const int status = run(o, app);
        report_log();
        return status;
    } catch (const kel::ContractViolation& e) {
        report_log();
        std::fprintf(stderr, "kelvaro-headless: stopped by bad packaged data: %s\n", e.what());
        return kel::EXIT_CANNOT_RUN;
    }
}
