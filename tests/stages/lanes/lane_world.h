/*
 * Runs the real lane stage frame on a short three-prize course, with the bonus run model answering
 * the frame's questions about the run. SetUp fills the test's data folder and then boots the
 * services; start() builds the scene nodes and adds the director, which starts the stage. From
 * there tests move time with step() or single ticks. They read the results from the bus trace, the
 * music calls and the director's own reports, whose order shows what happened first.
 */
#pragma once
// A lane stage world for the frame's tests: the shell's small campaign (so CampaignFlow runs), a
// recording music service, the bus traced into a list, and a small director on the bonus run model
// with an in-memory record store.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/stage_definition.h"
#include "core/music_service.h"
#include "engine/core/node2d.h"
#include "engine/input/input.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/resource/resource_loader.h"
#include "lanes/bonus_record_store.h"
#include "lanes/bonus_run_model.h"
#include "stages/blackwater_bonus_run_01/bonus_track_renderer.h"
#include "stages/lane_stage_director.h"
#include "support/shell_world.h"
#include "ui/lane_swipe_controls.h"

namespace kel::test {

// Records the calls the lane frame makes.
class RecordingMusic : public Node, public MusicService {
public:
    RecordingMusic() : Node(MusicService::SERVICE_NAME) {}
    // Filled by the two play calls and the replay reset; the mute and volume calls leave no trace,
    // so a test can compare the whole list.
    std::vector<std::string> calls;
    void toggle_muted() override {}
    void set_muted(bool) override {}
    void set_volume_db(double) override {}
    bool is_muted() const override { return false; }
    double get_volume_db() const override { return 0.0; }
    std::string get_playback_mode() const override { return ""; }
    void play_bonus_stage_music() override { calls.push_back("play_bonus_stage_music"); }
    void play_stage04_music() override { calls.push_back("play_stage04_music"); }
    void reset_for_replay() override { calls.push_back("reset_for_replay"); }
};

// Sets the stage's id and sentences and leaves the other values at their defaults, among them the
// rider's x of 196 that the tests count from. The refusal sentence is compared word for word.
inline LaneStageValues bonus_values() {
    LaneStageValues v;
    v.stage_id = "blackwater_bonus_run_01";
    v.entry_refused_sentence = "CampaignFlow rejected the completed bonus-stage entry";
    v.story_order_sentence = "Bonus narrative order is outside the typed StageDefinition route";
    return v;
}

// The frame on the bonus model, recording what it reports.
class ProbeLaneDirector : public LaneStageDirector {
public:
    explicit ProbeLaneDirector(std::shared_ptr<const BonusCourseDefinition> c, LaneStageValues v = bonus_values())
        : LaneStageDirector(std::move(v), "ProbeLaneDirector"), course(std::move(c)) {}

    // Shared with the run model, so both read the same prizes and lanes. It must be set before the
    // director enters the tree, because the overrides below use it without a null check.
    std::shared_ptr<const BonusCourseDefinition> course;
    // Null until the frame calls _create_run() during start-up; a restart keeps the same object
    // and resets it.
    std::unique_ptr<BonusRunModel> run;
    std::unique_ptr<BonusRecordStore> store;
    std::vector<std::string> reports;  // "prize:<id>:<coins at the report>", "outcome:<action>"
    // Set by start() before the director enters the tree. While it is null, reports show -1 in
    // place of a coin count.
    CampaignFlow* flow_for_reports = nullptr;

    using LaneStageDirector::_burst_count;
    using LaneStageDirector::_play_coin;
    using LaneStageDirector::_refresh_view;
    using LaneStageDirector::_spawn_burst;

protected:
    void _validate_course() override { course->validate(); }
    const LaneCourse& _lane_course() const override { return *course; }
    const std::vector<std::shared_ptr<const BonusTokenDefinition>>& _course_tokens() const override {
        return course->tokens;
    }
    void _create_run() override {
        run = std::make_unique<BonusRunModel>(course);
        store = std::make_unique<BonusRecordStore>(BonusRecordStore::DEFAULT_STORAGE_PATH, true);
    }
    void _restart_run() override { run->restart(); }
    bool _run_step_lane(int direction) override { return run->step_lane(direction); }
    std::vector<std::shared_ptr<const BonusTokenDefinition>> _advance_run(double s) override { return run->advance(s); }
    int _run_points() const override { return run->points(); }
    double _run_elapsed() const override { return run->elapsed(); }
    bool _run_completed() const override { return run->completed(); }
    double _run_lane_y() const override { return run->current_lane_y(); }
    double _run_lane_position() const override { return run->current_lane_position(); }
    int _run_target_lane() const override { return run->target_lane_index(); }
    bool _run_is_token_collected(const std::string& id) const override { return run->is_token_collected(id); }
    double _scroll_distance() const override { return run->distance(); }
    // Needs both objects made by _create_run(); the store reads the finished run and its answer
    // goes on as the record of the completion signal.
    Dict _submit_run() override { return store->submit_model(run.get()).to_dict(); }
    int _entry_score(const CampaignFlow& flow) const override { return flow.bonus_entry_score(); }
    void _emit_run_completed(StageBus& bus, const Dict& record, int) override {
        bus.bonus_run_completed.emit(course->course_id, run->tokens_collected(), run->points(), 0, run->elapsed(),
                                     record);
    }
    // Notes the coin balance before doing anything else, so a test can tell whether the prize was
    // already paid. The burst appears at the rider's x and the prize's lane: for bronze_one in
    // lane 1 that is (196, 215).
    void _report_prize(const BonusTokenDefinition& token) override {
        reports.push_back("prize:" + token.token_id + ":" +
                          std::to_string(flow_for_reports ? flow_for_reports->get_coin_count() : -1));
        _hide_prize(token.token_id);
        _spawn_burst({float(values().rider_x), float(course->lane_y(token.lane_index))});
        _play_coin();
    }
    // Allows 64 px beyond either edge of a 640 px wide view. At distance 0 the bronze prize stands
    // at 196 + 900 x 0.5 = 646, which still counts as visible, while the gold one at 4196 does
    // not.
    bool _prize_visible_at(double x) const override { return x >= -64.0 && x <= 640.0 + 64.0; }
    void _refresh_hud() override {}
    void _on_hud_outcome_action(const std::string& action) override { reports.push_back("outcome:" + action); }
};

struct LaneWorld : ShellWorld {
    RecordingMusic* music = nullptr;
    // Runs parallel to emitted_args: the same index gives a signal's name and its arguments, so
    // the two are filled and cleared together.
    std::vector<std::string> emitted;  // bus signal names in order
    std::vector<List> emitted_args;
    // Like the director below, a plain pointer into the tree, which owns the node. It is null
    // until start() sets it.
    Node* scene = nullptr;
    ProbeLaneDirector* director = nullptr;

    // Reads a packaged file byte for byte. A path that cannot be opened gives an empty string, not
    // an error, so a wrong path shows up later, when the empty copy is loaded.
    static std::string repo_file(const std::string& packaged_path) {
        std::ifstream in(std::string(KELVARO_DEFAULT_DATA_ROOT) + "/" + packaged_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void SetUp() override {
        ShellWorld::SetUp();
        write_campaign("Node", "Node", "Landing");
        for (const char* path : {"content/bonus/blackwater_bonus_run_01_stage_definition.res.json",
                                 "content/bonus/blackwater_bonus_run_01.narrative.v1.json",
                                 "content/stage04/rootway_gauntlet_04_stage_definition.res.json",
                                 "content/stage04/rootway_gauntlet_04.narrative.v1.json",
                                 "assets/audio/music/music_stage01_homeward_coda.wav", LaneStageDirector::COIN_SOUND,
                                 LaneStageDirector::RIDER_TEXTURE, LaneStageDirector::PRIZE_TEXTURE,
                                 LaneStageDirector::BURST_TEXTURE,
                                 "assets/stages/stage02_environment/panorama_chunk_01_x0000.png",
                                 "assets/stages/stage02_environment/panorama_chunk_02_x1600.png",
                                 "assets/stages/stage02_environment/panorama_chunk_03_x3200.png",
                                 "assets/stages/stage02_environment/panorama_chunk_04_x4800.png"})
            data.write(path, repo_file(path));
        // Comes after the campaign and the packaged files are written, so that the services find
        // them when they start.
        boot_services();
        music = tree->add_service(std::make_unique<RecordingMusic>());
        // The name arrives as a view and is copied into a string, since the list outlives the
        // call.
        bus->set_trace([this](std::string_view name, const List& args) {
            emitted.emplace_back(name);
            emitted_args.push_back(args);
        });
    }

    // 100 units apart from 900 on: bronze, silver, gold in lanes 1, 1, 0.
    static std::shared_ptr<BonusCourseDefinition> course() {
        // Builds new objects on every call, so a test may change its course or prizes without
        // touching another's.
        auto c = std::make_shared<BonusCourseDefinition>();
        c->course_id = "probe_run";
        c->lane_y_values = {150.0f, 215.0f, 280.0f};
        auto token = [](const char* id, double d, int lane, const char* tier, int points) {
            auto t = std::make_shared<BonusTokenDefinition>();
            t->token_id = id;
            t->distance = d;
            t->lane_index = lane;
            t->prize_tier = tier;
            t->point_value = points;
            return t;
        };
        // At 900 units a second bronze is reached after 1.0 s and silver after about 1.1 s. Both
        // lie in the starting lane, so a run nobody steers collects them and passes by the gold
        // one in lane 0.
        c->tokens = {token("bronze_one", 900, 1, "bronze", 100), token("silver_one", 1000, 1, "silver", 250),
                     token("gold_far", 8000, 0, "gold", 500)};
        return c;
    }

    std::shared_ptr<const StageDefinition> definition(
        const char* path = "content/bonus/blackwater_bonus_run_01_stage_definition.res.json") {
        std::string message;
        auto d = ResourceLoader::load_as<StageDefinition>(path, &message);
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. A failed load is reported and null is returned.
        EXPECT_TRUE(d) << message;
        return d;
    }

    // The director built on its scene nodes; `pending` starts the stage through CampaignFlow first.
    ProbeLaneDirector* start(bool pending, std::shared_ptr<const BonusCourseDefinition> c = course(),
                             LaneStageValues values = bonus_values()) {
        if (pending) {
            EXPECT_EQ(flow->start_fresh_stage(values.stage_id), Error::OK);
            // The flow changes scene over several frames; up to 120 of them, two seconds, are
            // allowed before the checks below.
            for (int i = 0; i < 120 && scene_name() != values.stage_id; ++i) step();
            EXPECT_TRUE(flow->is_stage_entry_pending(values.stage_id));
            scene = tree->current_scene();
        } else {
            scene = tree->set_current_scene(std::make_unique<Node2D>("Scene"));
        }
        auto d = std::make_unique<ProbeLaneDirector>(std::move(c), std::move(values));
        // The bonus definition is used whatever `values` holds, so values for another stage would
        // fail the director's stage check here.
        d->definition_res = definition();
        d->flow_for_reports = flow;
        // The nodes must hang under the director before it enters the tree, because start-up runs
        // at that moment.
        for (const char* layer : {"BackgroundLayer", "TokenLayer", "BurstLayer"})
            d->add_child(std::make_unique<Node2D>(layer));
        d->add_child(std::make_unique<BonusTrackRenderer>());
        d->add_child(std::make_unique<AnimatedSprite2D>("Rider"));
        d->add_child(std::make_unique<Node2D>("MotorControls"))->add_child(std::make_unique<LaneSwipeControls>());
        // Drops what the scene change put on the bus. It stands before add_child because the
        // start-up signals are emitted inside that call and must stay in the trace.
        clear_trace();
        director = static_cast<ProbeLaneDirector*>(scene->add_child(std::move(d)));
        return director;
    }

    void clear_trace() {
        emitted.clear();
        emitted_args.clear();
    }
    void step(double dt = 1.0 / 60.0) { tree->step_frame(dt); }
    Input& input() { return tree->ext<Input>(); }
    // The signals of the stage, without the campaign's own (coins, lives).
    std::vector<std::pair<std::string, List>> stage_signals() const {
        // Pairs names with arguments in order of emission. Coins paid during a run would otherwise
        // put campaign signals, or an extra life, between the stage's own.
        std::vector<std::pair<std::string, List>> out;
        for (size_t i = 0; i < emitted.size(); ++i)
            if (emitted[i].rfind("campaign_", 0) != 0 && emitted[i] != "extra_life_awarded")
                out.emplace_back(emitted[i], emitted_args[i]);
        return out;
    }
    int count(const std::string& name) const { return int(std::count(emitted.begin(), emitted.end(), name)); }
};

}  // namespace kel::test
