#pragma once
// BonusLaneStageDirector: the bonus token run. The rider runs the course on its own; the player
// changes lanes to take the prize tokens. On the lane frame it steps one BonusRunModel, reports each
// prize (burst, coin voice, the "+%d" flash, bonus_token_collected), feeds the HUD's motor row and
// prize legend, and completes with bonus_run_completed and the hand-off to the lane gauntlet.
#include <memory>
#include <string>

#include "lanes/bonus_course_definition.h"
#include "lanes/bonus_record_store.h"
#include "lanes/bonus_run_model.h"
#include "stages/lane_stage_director.h"

namespace kel {

class BonusLaneStageDirector : public LaneStageDirector {
public:
    static constexpr const char* STAGE_ID = "blackwater_bonus_run_01";
    static constexpr double RIDER_X = 196.0;
    static constexpr double PRIZE_FLASH_SECONDS = 0.9;
    static constexpr const char* COLLECT_CUE_ID = "sfx_bonus_token_collect";
    static constexpr const char* DEFAULT_COURSE_PATH = "content/bonus/rootway_token_run.res.json";
    static constexpr const char* DEFAULT_DEFINITION_PATH =
        "content/bonus/blackwater_bonus_run_01_stage_definition.res.json";

    static LaneStageValues bonus_values();

    explicit BonusLaneStageDirector(std::string name = "BlackwaterBonusRun01");

    // The course; the packaged one when the scene sets none.
    std::shared_ptr<const BonusCourseDefinition> course;

    const BonusRunModel* run() const { return _run.get(); }
    const BonusRecordStore* record_store() const { return _store.get(); }
    double prize_flash_remaining() const { return _prize_flash; }
    // "PRIZES %d  B%d S%d G%d" of the run as it stands.
    std::string prize_legend() const;

    bool set_prop(std::string_view name, const Value& value) override;
    void on_ready() override;

protected:
    void _validate_course() override;
    const LaneCourse& _lane_course() const override { return *course; }
    const std::vector<std::shared_ptr<const BonusTokenDefinition>>& _course_tokens() const override {
        return course->tokens;
    }
    void _create_run() override;
    void _restart_run() override { _run->restart(); }
    bool _run_step_lane(int direction) override { return _run->step_lane(direction); }
    std::vector<std::shared_ptr<const BonusTokenDefinition>> _advance_run(double seconds) override;
    int _run_points() const override { return _run->points(); }
    double _run_elapsed() const override { return _run->elapsed(); }
    bool _run_completed() const override { return _run->completed(); }
    double _run_lane_y() const override { return _run->current_lane_y(); }
    double _run_lane_position() const override { return _run->current_lane_position(); }
    int _run_target_lane() const override { return _run->target_lane_index(); }
    bool _run_is_token_collected(const std::string& id) const override { return _run->is_token_collected(id); }
    double _scroll_distance() const override { return _run->distance(); }
    Dict _submit_run() override;
    int _entry_score(const CampaignFlow& flow) const override;
    void _emit_run_completed(StageBus& bus, const Dict& record, int total) override;
    void _report_prize(const BonusTokenDefinition& token) override;
    bool _prize_visible_at(double x) const override;
    void _refresh_hud() override;
    void _run_flash_timers(double delta) override;
    void _reset_flash_timers() override { _prize_flash = 0.0; }
    void _on_hud_outcome_action(const std::string& action) override;

private:
    std::unique_ptr<BonusRunModel> _run;
    std::unique_ptr<BonusRecordStore> _store;
    double _prize_flash = 0.0;
};

}  // namespace kel
