// kelvaro-content-check: loads every packaged data resource, manifest and story contract under the
// data root and runs each record's own validation, printing every sentence with the file it came
// from ("<packaged path>: <sentence>"). Exit status 1 when any sentence was printed.
//
//   kelvaro-content-check [--data-root=DIR]
//
// Every file named like data must be a regular file inside the data root: a folder or FIFO named
// like one, a symlink loop, or a symlink leading out of the root is a sentence. A missing stage
// catalog is a sentence, and so is a file that a catalog row names but that is not there.
//
// Records whose rules need their stage (encounters, hazard sets) are validated with the bounds of
// the catalog stage they name; the catalog and the stage definitions cover their children with
// their own rules, story contracts included. A development build also compares the stage-01 asset
// manifest's digests with the files.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/actor_types.h"
#include "content/asset_manifest.h"
#include "content/attack_definition.h"
#include "content/attack_shape.h"
#include "content/boss_definition.h"
#include "content/contact_damage_profile.h"
#include "content/contact_policy.h"
#include "content/content_types.h"
#include "content/difficulty_profile.h"
#include "content/directional_pit_definition.h"
#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/hurt_region.h"
#include "content/move_catalog.h"
#include "content/pit_hazard_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "content/wave_definition.h"
#include "engine/app/engine_types.h"
#include "engine/core/contract.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/io/sha256.h"
#include "engine/os/os.h"
#include "engine/resource/resource_loader.h"
#include "lanes/bonus_course_definition.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_types.h"
#include "ui/ui_types.h"

namespace fs = std::filesystem;
using namespace kel;

namespace {

// Development samples (the bare arena) use stage ids and layouts the campaign rules refuse on purpose;
// they are not shipped content, so the check leaves them out.
constexpr const char* SAMPLES_FOLDER = "samples";
constexpr const char* CATALOG_PATH = "production/content/catalogs/kelvaro_stage_catalog.res.json";

class ContentCheck {
public:
    int run() {
        const fs::path root = PackagedData::data_root();
        std::vector<std::string> files;
        std::error_code ec;
        // Symlinked folders are not followed; every call takes an error code, so nothing found on
        // disk can throw.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string rel = it->path().lexically_relative(root).generic_string();
            std::error_code sec;
            if (rel == SAMPLES_FOLDER && fs::is_directory(it->symlink_status(sec))) {
                it.disable_recursion_pending();
                continue;
            }
            if (!ends_with(rel, ".json")) continue;
            const fs::file_status st = fs::status(it->path(), sec);
            if (sec)
                report(rel, sec == std::errc::too_many_symbolic_link_levels
                                ? "symlink loop"
                                : "cannot be read: " + sec.message());
            else if (fs::is_directory(st))
                report(rel, "a folder named like a data file");
            else if (!fs::is_regular_file(st))
                report(rel, "not a regular file");
            else
                files.push_back(rel);
        }
        if (ec) {
            std::printf("%s: the data root cannot be read\n", root.string().c_str());
            return 1;
        }
        std::sort(files.begin(), files.end());

        _catalog = ResourceLoader::load_as<StageCatalog>(CATALOG_PATH);
        if (!std::binary_search(files.begin(), files.end(), std::string(CATALOG_PATH)) &&
            !PackagedData::exists(CATALOG_PATH, FileKind::RESOURCE))
            report(CATALOG_PATH, "the stage catalog is missing");
        int checked = 0;
        for (const std::string& path : files) {
            if (ends_with(path, ".res.json")) {
                check_resource(path);
                ++checked;
            } else if (ends_with(path, ".json")) {
                check_json(path);
                ++checked;
            }
        }
        std::fprintf(stderr, "kelvaro-content-check: %d files, %d sentences\n", checked, _sentences);
        return _sentences == 0 ? 0 : 1;
    }

private:
    static bool ends_with(const std::string& s, std::string_view suffix) {
        return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    void report(const std::string& path, const std::string& sentence) {
        std::printf("%s: %s\n", path.c_str(), sentence.c_str());
        ++_sentences;
    }
    // A loader's message may name the file already; the report names it once.
    void report_load_failure(const std::string& path, const std::string& message) {
        const std::string prefix = path + ": ";
        report(path, message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message);
    }
    void report_all(const std::string& path, const std::vector<std::string>& sentences) {
        for (const std::string& s : sentences) report(path, s);
    }
    // Records whose rules are assertions: the first broken one is the sentence.
    void assert_rules(const std::string& path, const std::function<void()>& validate) {
        try {
            validate();
        } catch (const ContractViolation& e) {
            report(path, e.sentence());
        }
    }

    void check_json(const std::string& path) {
        JsonRead read = read_json(path);
        if (!read.ok())
            report_load_failure(path, read.message.empty() ? "does not parse as JSON" : read.message);
    }

    // The catalog stage a record names, for its walkable bounds.
    std::shared_ptr<const StageDefinition> stage(const std::string& stage_id) const {
        return _catalog ? _catalog->get_stage_definition(stage_id) : nullptr;
    }

    void check_resource(const std::string& path) {
        ResourceLoadResult loaded = ResourceLoader::load(path);
        if (!loaded.ok()) {
            report_load_failure(path, loaded.message);
            return;
        }
        const Resource* r = loaded.resource.get();
        try {
            validate(path, r);
        } catch (const std::exception& e) {
            report(path, e.what());
        }
    }

    void validate(const std::string& path, const Resource* r) {
        if (auto* c = dynamic_cast<const StageCatalog*>(r)) {
            report_all(path, c->get_validation_errors());
            return check_named_files(path, *c);
        }
        if (auto* d = dynamic_cast<const StageDefinition*>(r))
            return report_all(path, d->get_validation_errors());
        if (auto* e = dynamic_cast<const EncounterDefinition*>(r)) {
            auto owner = stage(e->stage_id);
            return report_all(
                path, owner ? e->get_validation_errors(owner->stage_bounds_min_x, owner->stage_bounds_max_x)
                            : e->get_validation_errors());
        }
        if (auto* h = dynamic_cast<const Stage02HazardSet*>(r)) {
            auto owner = stage(h->stage_id);
            if (owner)
                return report_all(path, h->get_validation_errors(owner->stage_bounds_min_x,
                                                                 owner->stage_bounds_max_x, owner->ground_y));
            return report_all(path, h->get_validation_errors(EncounterDefinition::DEFAULT_STAGE_MIN_X,
                                                             EncounterDefinition::DEFAULT_STAGE_MAX_X, 704));
        }
        if (auto* a = dynamic_cast<const EnemyArchetype*>(r))
            return report_all(path, a->get_validation_errors());
        if (auto* p = dynamic_cast<const DifficultyProfile*>(r))
            return report_all(path, p->get_validation_errors());
        if (auto* m = dynamic_cast<const MoveCatalog*>(r))
            return report_all(path, m->get_validation_errors());
        if (auto* b = dynamic_cast<const BossDefinition*>(r))
            return report_all(path, b->get_validation_errors());
        if (auto* o = dynamic_cast<const TraversalObstacleDefinition*>(r))
            return report_all(path, o->get_validation_errors(EncounterDefinition::DEFAULT_STAGE_MIN_X,
                                                             EncounterDefinition::DEFAULT_STAGE_MAX_X, 704));
        if (auto* p = dynamic_cast<const PitHazardDefinition*>(r))
            return report_all(path, p->get_validation_errors(EncounterDefinition::DEFAULT_STAGE_MIN_X,
                                                             EncounterDefinition::DEFAULT_STAGE_MAX_X, 704));
        if (auto* v = dynamic_cast<const SporeVentDefinition*>(r))
            return report_all(path, v->get_validation_errors(EncounterDefinition::DEFAULT_STAGE_MIN_X,
                                                             EncounterDefinition::DEFAULT_STAGE_MAX_X, 704));
        if (auto* m = dynamic_cast<const AssetManifest*>(r)) return check_manifest(path, *m);
        if (auto* b = dynamic_cast<const BonusCourseDefinition*>(r))
            return report_all(path, b->get_validation_errors());
        if (auto* g = dynamic_cast<const LaneGauntletCourseDefinition*>(r))
            return report_all(path, g->get_validation_errors());
        if (auto* e = dynamic_cast<const EnemyDefinition*>(r))
            return assert_rules(path, [e] { e->validate(); });
        if (auto* a = dynamic_cast<const AttackDefinition*>(r))
            return assert_rules(path, [a] { a->validate(); });
        if (auto* c = dynamic_cast<const ContactDamageProfile*>(r))
            return assert_rules(path, [c] { c->validate(); });
        if (auto* h = dynamic_cast<const HurtRegion*>(r)) return assert_rules(path, [h] { h->validate(); });
        if (auto* s = dynamic_cast<const AttackShape*>(r)) return assert_rules(path, [s] { s->validate(); });
        if (auto* c = dynamic_cast<const ContactPolicy*>(r))
            return assert_rules(path, [c] { c->validate(); });
        if (auto* p = dynamic_cast<const DirectionalPitDefinition*>(r))
            return assert_rules(path, [p] { p->validate(); });
        if (auto* w = dynamic_cast<const WaveDefinition*>(r))
            return assert_rules(path, [w] { w->validate(); });
        // Other records (string tables, HUD profiles, themes, courses) have no rules checked here.
    }

    // The files the catalog's rows name must be there.
    void check_named_files(const std::string& path, const StageCatalog& c) {
        for (const Dict& row : c.stages) {
            const std::string stage_id = row.get("stage_id", Value()).as_text();
            for (auto [key, kind] : {std::pair{"definition_path", FileKind::RESOURCE},
                                     std::pair{"scene_path", FileKind::SCENE}}) {
                const Value* named = row.find(key);
                if (!named || !named->is_text() || named->as_text().empty()) continue;
                if (!PackagedData::exists(named->as_text(), kind))
                    report(path,
                           "Stage '" + stage_id + "': " + key + " names a missing file: " + named->as_text());
            }
        }
    }

    void check_manifest(const std::string& path, const AssetManifest& m) {
        try {
            m.validate();
        } catch (const ContractViolation& e) {
            report(path, e.sentence());
            return;
        }
        if (!OS::get().is_development_build()) return;
        for (size_t i = 0; i < m.runtime_assets.size(); ++i) {
            const std::string& asset = m.runtime_assets[i];
            std::optional<std::string> digest = sha256_packaged(asset);
            if (!digest)
                report(path, "runtime asset " + asset + " is missing");
            else if (*digest != m.sha256[i])
                report(path, "runtime asset " + asset + " digest does not match the file");
        }
    }

    std::shared_ptr<const StageCatalog> _catalog;
    int _sentences = 0;
};

}  // namespace

int main(int argc, char** argv) {
    OS::get().set_command_line(argc, argv);
    set_contract_mode(ContractMode::THROW);
    // Every record type the game registers, so each packaged file names a known type.
    register_engine_types();
    register_content_types();
    register_actor_types();
    register_ui_types();
    register_lane_types();
    try {
        return ContentCheck().run();
    } catch (const std::exception& e) {
        std::printf("kelvaro-content-check: stopped: %s\n", e.what());
        return 1;
    }
}
