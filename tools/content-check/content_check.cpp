#include "content_check.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/enemies/enemy_sprite_frames_builder.h"
#include "actors/enemies/mud_spider.h"
#include "audio/combat_sfx_manager.h"
#include "audio/music_manager.h"
#include "audio/sound_cue_table.h"
#include "content/asset_manifest.h"
#include "content/attack_definition.h"
#include "content/attack_shape.h"
#include "content/boss_definition.h"
#include "content/contact_damage_profile.h"
#include "content/contact_policy.h"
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
#include "core/campaign_flow.h"
#include "engine/audio/audio_server.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/io/sha256.h"
#include "engine/os/os.h"
#include "engine/render/texture.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "lanes/bonus_course_definition.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "stages/mire_crossing_05/mire_crossing_director.h"
#include "stages/stage_loader.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "ui/hud_profile.h"
#include "ui/stage_narrative_presenter.h"

namespace fs = std::filesystem;

namespace kel {

namespace {

constexpr const char* CATALOG_PATH = "production/content/catalogs/kelvaro_stage_catalog.res.json";
constexpr int STAGE_GROUND_Y = 704;

bool ends_with(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Development samples (the bare arena and its art and sounds) use stage ids and layouts the
// campaign rules refuse on purpose; the game never opens them, so the check leaves them out.
bool is_sample(const std::string& rel) {
    return rel == "samples" || rel.rfind("samples/", 0) == 0 || rel.find("/samples/") != std::string::npos ||
           ends_with(rel, "/samples");
}

// A validate() message "<header>:\n- a\n- b" as its sentences, each with the header; any other
// message as it is.
std::vector<std::string> sentences_of(const std::string& message) {
    const std::string sep = "\n- ";
    const size_t first = message.find(sep);
    if (first == std::string::npos) return {message};
    std::string header = message.substr(0, first);
    std::vector<std::string> out;
    for (size_t at = first; at != std::string::npos;) {
        const size_t next = message.find(sep, at + sep.size());
        out.push_back(header + " " +
                      message.substr(at + sep.size(), next == std::string::npos ? std::string::npos
                                                                                : next - at - sep.size()));
        at = next;
    }
    return out;
}

}  // namespace

ContentCheck::ContentCheck(SceneTree& tree) : _tree(tree) {}

void ContentCheck::_report(const std::string& file, const std::string& text) {
    for (std::string sentence : sentences_of(text)) {
        // A loader's message may name the file already; the report names it once.
        const std::string prefix = file + ": ";
        if (sentence.rfind(prefix, 0) == 0) sentence = sentence.substr(prefix.size());
        const bool repeat = _later_pass && std::any_of(_printed.begin(), _printed.end(), [&](const std::string& earlier) {
            return sentence.find(earlier) != std::string::npos;
        });
        if (repeat) continue;
        std::printf("%s: %s\n", file.c_str(), sentence.c_str());
        _printed.push_back(sentence);
        ++_sentences;
    }
}

void ContentCheck::_run_for(const std::string& file, const std::function<void()>& step) {
    LogCapture log;
    std::string thrown;
    try {
        step();
    } catch (const std::exception& e) {
        thrown = e.what();
    }
    // A release build logs every broken contract and plays on; each one is a sentence here.
    for (const std::string& line : log.errors()) _report(file, line);
    for (const std::string& line : log.warnings()) _report(file, line);
    if (!thrown.empty()) _report(file, thrown);
}

std::shared_ptr<const StageDefinition> ContentCheck::_stage(const std::string& stage_id) const {
    const auto it = _definitions.find(stage_id);
    return it == _definitions.end() ? nullptr : it->second;
}

int ContentCheck::run() {
    const fs::path root = PackagedData::data_root();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::printf("%s: the data root cannot be read\n", root.string().c_str());
        return 1;
    }
    _walk();
    _catalog = ResourceLoader::load_as<StageCatalog>(CATALOG_PATH);
    if (!PackagedData::exists(CATALOG_PATH, FileKind::RESOURCE))
        _report(CATALOG_PATH, "the stage catalog is missing");
    if (_catalog)
        for (size_t i = 0; i < _catalog->definitions.size() && i < _catalog->stage_ids.size(); ++i)
            if (_catalog->definitions[i]) _definitions[_catalog->stage_ids[i]] = _catalog->definitions[i];
    for (const std::string& path : _json) {
        if (ends_with(path, ".res.json")) {
            _check_resource(path);
        } else if (!ends_with(path, ".scene.json")) {
            _run_for(path, [&] {
                const JsonRead read = read_json(path);
                if (!read.ok()) log_error(read.message.empty() ? "does not parse as JSON" : read.message);
            });
        }
    }
    _check_textures();
    _check_sounds();
    // From here on the game's own steps run, which meet files already reported above again.
    _later_pass = true;
    for (const std::string& path : _json)
        if (ends_with(path, ".scene.json")) _check_scene_file(path);
    _check_cues();
    _check_music();
    _check_stories();
    _check_actors();
    _check_scenes();
    std::fprintf(stderr, "kelvaro-content-check: %zu files, %d sentences\n", _json.size() + _wav.size() + _png.size(),
                 _sentences);
    return _sentences == 0 ? 0 : 1;
}

// Every file under the root by its kind. Symlinked folders are not followed, and every call takes
// an error code, so nothing found on disk can throw. A folder, FIFO or link loop named like a data
// file is a sentence.
void ContentCheck::_walk() {
    const fs::path root = PackagedData::data_root();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(root).generic_string();
        std::error_code sec;
        if (is_sample(rel)) {
            if (fs::is_directory(it->symlink_status(sec))) it.disable_recursion_pending();
            continue;
        }
        std::vector<std::string>* kind = ends_with(rel, ".json") ? &_json
                                         : ends_with(rel, ".wav") ? &_wav
                                         : ends_with(rel, ".png") ? &_png
                                                                  : nullptr;
        if (!kind) continue;
        const fs::file_status st = fs::status(it->path(), sec);
        if (sec)
            _report(rel, sec == std::errc::too_many_symbolic_link_levels ? "symlink loop"
                                                                          : "cannot be read: " + sec.message());
        else if (fs::is_directory(st))
            _report(rel, "a folder named like a data file");
        else if (!fs::is_regular_file(st))
            _report(rel, "not a regular file");
        else
            kind->push_back(rel);
    }
    if (ec) _report(root.string(), "the data root cannot be read: " + ec.message());
    for (auto* list : {&_json, &_wav, &_png}) std::sort(list->begin(), list->end());
}

void ContentCheck::_check_resource(const std::string& path) {
    _run_for(path, [&] {
        ResourceLoadResult loaded = ResourceLoader::load(path);
        if (!loaded.ok()) {
            log_error(loaded.message);
            return;
        }
        if (auto* d = dynamic_cast<const StageDefinition*>(loaded.resource.get()))
            _definitions.emplace(d->stage_id,
                                 std::static_pointer_cast<const StageDefinition>(loaded.resource));
        _validate(*loaded.resource);
    });
}

// Each record through its own rules; records whose rules need their stage (encounters, hazard sets)
// with the bounds of the catalog stage they name.
void ContentCheck::_validate(const Resource& r) {
    const auto errors = [](const std::vector<std::string>& sentences) {
        for (const std::string& s : sentences) log_error(s);
    };
    const int min_x = EncounterDefinition::DEFAULT_STAGE_MIN_X;
    const int max_x = EncounterDefinition::DEFAULT_STAGE_MAX_X;
    if (auto* c = dynamic_cast<const StageCatalog*>(&r)) {
        errors(c->get_validation_errors());
        // The files the catalog's rows name must be there.
        for (const Dict& row : c->stages) {
            const std::string stage_id = row.get("stage_id", Value()).as_text();
            for (auto [key, kind] : {std::pair{"definition_path", FileKind::RESOURCE},
                                     std::pair{"scene_path", FileKind::SCENE}}) {
                const Value* named = row.find(key);
                if (named && named->is_text() && !named->as_text().empty() &&
                    !PackagedData::exists(named->as_text(), kind))
                    log_error("Stage '" + stage_id + "': " + key + " names a missing file: " + named->as_text());
            }
        }
    } else if (auto* d = dynamic_cast<const StageDefinition*>(&r)) {
        errors(d->get_validation_errors());
    } else if (auto* e = dynamic_cast<const EncounterDefinition*>(&r)) {
        auto owner = _stage(e->stage_id);
        errors(owner ? e->get_validation_errors(owner->stage_bounds_min_x, owner->stage_bounds_max_x)
                     : e->get_validation_errors());
    } else if (auto* h = dynamic_cast<const Stage02HazardSet*>(&r)) {
        auto owner = _stage(h->stage_id);
        errors(owner ? h->get_validation_errors(owner->stage_bounds_min_x, owner->stage_bounds_max_x, owner->ground_y)
                     : h->get_validation_errors(min_x, max_x, STAGE_GROUND_Y));
    } else if (auto* a = dynamic_cast<const EnemyArchetype*>(&r)) {
        errors(a->get_validation_errors());
    } else if (auto* p = dynamic_cast<const DifficultyProfile*>(&r)) {
        errors(p->get_validation_errors());
    } else if (auto* m = dynamic_cast<const MoveCatalog*>(&r)) {
        errors(m->get_validation_errors());
    } else if (auto* b = dynamic_cast<const BossDefinition*>(&r)) {
        errors(b->get_validation_errors());
    } else if (auto* o = dynamic_cast<const TraversalObstacleDefinition*>(&r)) {
        errors(o->get_validation_errors(min_x, max_x, STAGE_GROUND_Y));
    } else if (auto* p = dynamic_cast<const PitHazardDefinition*>(&r)) {
        errors(p->get_validation_errors(min_x, max_x, STAGE_GROUND_Y));
    } else if (auto* v = dynamic_cast<const SporeVentDefinition*>(&r)) {
        errors(v->get_validation_errors(min_x, max_x, STAGE_GROUND_Y));
    } else if (auto* m = dynamic_cast<const AssetManifest*>(&r)) {
        m->validate();
        // A development build compares the digests with the files, as the stage-01 builder does.
        if (OS::get().is_development_build())
            for (size_t i = 0; i < m->runtime_assets.size() && i < m->sha256.size(); ++i) {
                const std::string& asset = m->runtime_assets[i];
                const std::optional<std::string> digest = sha256_packaged(asset);
                if (!digest)
                    log_error("runtime asset " + asset + " is missing");
                else if (*digest != m->sha256[i])
                    log_error("runtime asset " + asset + " digest does not match the file");
            }
    } else if (auto* b = dynamic_cast<const BonusCourseDefinition*>(&r)) {
        errors(b->get_validation_errors());
    } else if (auto* g = dynamic_cast<const LaneGauntletCourseDefinition*>(&r)) {
        errors(g->get_validation_errors());
    } else if (auto* h = dynamic_cast<const HudProfile*>(&r)) {
        errors(h->get_validation_errors());
    } else if (auto* e = dynamic_cast<const EnemyDefinition*>(&r)) {
        e->validate();
    } else if (auto* a = dynamic_cast<const AttackDefinition*>(&r)) {
        a->validate();
    } else if (auto* c = dynamic_cast<const ContactDamageProfile*>(&r)) {
        c->validate();
    } else if (auto* h = dynamic_cast<const HurtRegion*>(&r)) {
        h->validate();
    } else if (auto* s = dynamic_cast<const AttackShape*>(&r)) {
        s->validate();
    } else if (auto* c = dynamic_cast<const ContactPolicy*>(&r)) {
        c->validate();
    } else if (auto* p = dynamic_cast<const DirectionalPitDefinition*>(&r)) {
        p->validate();
    } else if (auto* w = dynamic_cast<const WaveDefinition*>(&r)) {
        w->validate();
    }
    // String tables and themes have no rules of their own; the story presenter checks the tables
    // it registers when a stage starts (below).
}

// A scene file parses and instances (every resource it names loads, every scene it names exists and
// every prop is taken) outside any tree.
void ContentCheck::_check_scene_file(const std::string& path) {
    _run_for(path, [&] {
        SceneFile::LoadResult loaded = SceneFile::load(path);
        if (!loaded.ok()) {
            log_error(loaded.message);
            return;
        }
        std::string message;
        if (!loaded.scene->instantiate(&message)) log_error(message);
    });
}

// Every texture decodes whole (a file cut short behind a whole header too); they stay loaded, so the
// stages started below find them decoded. The sizes the game pins are checked where the game
// loads each texture.
void ContentCheck::_check_textures() {
    const bool deferred = Textures::is_deferred_decoding();
    Textures::set_deferred_decoding(false);
    std::vector<std::shared_ptr<Texture>> held;
    {
        LogCapture quiet;  // the loader's warnings; the sentence below names the file
        held = Textures::load_all(_png);
        std::vector<const Texture*> loaded;
        for (const auto& t : held)
            if (t) loaded.push_back(t.get());
        Textures::decode_now(loaded);  // loading reads only the header and chunks: decode each body too
    }
    Textures::set_deferred_decoding(deferred);
    for (size_t i = 0; i < _png.size(); ++i)
        if (!held[i] || held[i]->decode_failed()) _report(_png[i], "does not decode as a PNG texture");
    _held_textures = std::move(held);
}

// Every sound decodes with its loop points inside its data and no part cut off.
void ContentCheck::_check_sounds() {
    AudioServer& audio = _tree.ext<AudioServer>();
    for (const std::string& path : _wav) {
        std::string why;
        if (!audio.load(path, &why)) {
            const std::string suffix = ": " + path;
            if (ends_with(why, suffix)) why.resize(why.size() - suffix.size());
            _report(path, why);
        }
    }
}

// The four cue files through the sound-effect service's own table, then every cue as it is played:
// its fields read and its sound loaded.
void ContentCheck::_check_cues() {
    AudioServer& audio = _tree.ext<AudioServer>();
    SoundCueTable table;
    {
        LogCapture quiet;
        table.load([&audio](const std::string& p) { return audio.load(p) != nullptr; },
                   OS::get().is_development_build());
    }
    for (const SoundCueTable::Broken& b : table.broken()) _report(b.file, b.sentence);
    for (const std::string& id : table.cue_ids()) {
        _run_for(table.source(id), [&] {
            const std::optional<SoundCue> cue = SoundCueTable::read_cue(id, *table.entry(id));
            if (!cue) return;
            std::string why;
            if (!audio.load(cue->file, &why)) log_error(strf("Sound cue %s: SFX_LOAD_FAIL %s", id.c_str(), why.c_str()));
        });
    }
}

// Music and the ambience loop from the top to the frame the music service sets: a sound shorter
// than that loops early, so its loop end lies outside its data.
void ContentCheck::_check_music() {
    AudioServer& audio = _tree.ext<AudioServer>();
    for (const auto& [path, loop_end] : MusicManager::STREAM_LOOPS) {
        std::string why;
        const auto stream = audio.load(path, &why);
        if (!stream) {
            if (PackagedData::exists(path)) continue;  // its reason is printed with the file
            _report(path, "MUSIC_LOAD_FAIL: " + why);
        } else if (stream->frame_count() < loop_end) {
            _report(path, strf("the music loops at frame %lld, past the %lld frames of the sound",
                               static_cast<long long>(loop_end), static_cast<long long>(stream->frame_count())));
        }
    }
}

// Each stage's story contract as its presenter loads it, against that stage's definition.
void ContentCheck::_check_stories() {
    for (const auto& entry : _definitions) {
        const StageDefinition& definition = *entry.second;
        const std::string& path = definition.narrative_contract_path;
        if (path.empty()) continue;
        _run_for(path, [&] { StageNarrativePresenter::load_story_contract(definition, path); });
    }
}

// What the stages build only during play: every enemy's strips, the spider's, and the boss with its
// art as the stage-02 director makes it.
void ContentCheck::_check_actors() {
    if (_catalog)
        for (const auto& archetype : _catalog->enemy_archetypes)
            if (archetype && archetype->definition)
                _run_for(archetype->definition->resource_path().empty() ? CATALOG_PATH
                                                                        : archetype->definition->resource_path(),
                         [&] { EnemySpriteFramesBuilder::build(*archetype->definition); });
    _run_for(MireCrossingDirector::SPIDER_DEF_PATH, [&] {
        std::string message;
        auto spider = ResourceLoader::load_as<EnemyDefinition>(MireCrossingDirector::SPIDER_DEF_PATH, &message);
        if (!spider) return;  // its own file's sentence
        spider->validate();
        MudSpider::build_frames(*spider);
    });
}

void ContentCheck::_check_scenes() {
    std::vector<std::string> scenes = {CampaignFlow::LANDING_SCENE_PATH};
    if (_catalog)
        for (const std::string& stage_id : _catalog->stage_ids) {
            const std::string path = _catalog->get_stage_scene_path(stage_id);
            if (!path.empty()) scenes.push_back(path);
        }
    for (const char* path :
         {CampaignFlow::BONUS_STAGE_SCENE_PATH, CampaignFlow::STAGE04_SCENE_PATH, CampaignFlow::STAGE05_SCENE_PATH})
        scenes.emplace_back(path);
    // In campaign order, each once.
    for (size_t i = 1; i < scenes.size(); ++i)
        if (std::find(scenes.begin(), scenes.begin() + std::ptrdiff_t(i), scenes[i]) != scenes.begin() + std::ptrdiff_t(i))
            scenes.erase(scenes.begin() + std::ptrdiff_t(i--));

    std::vector<Node*> services;
    for (const auto& child : _tree.root()->children()) services.push_back(child.get());
    for (const std::string& path : scenes) {
        _run_for(path, [&] {
            if (_tree.switch_scene(path) != Error::OK) return;  // the loader logged why
            // The scene comes in at the end of this frame and starts: every start-up check runs.
            _tree.step_frame(0.0);
            _tree.step_frame(SceneTree::TICK_SECONDS);
            // The boss comes later in play: made and configured as its director does.
            Node* scene = _tree.current_scene();
            auto* director = scene ? scene->node_at_as<Stage02Director>("StageDirector") : nullptr;
            if (!director || !director->stage || !director->stage->stage_root) return;
            const auto definition = _stage("swamp_walk_02");
            std::unique_ptr<BogrootMatriarch> boss = director->make_boss();
            if (!contract_check(boss != nullptr, "boss_scene did not instantiate a BogrootMatriarch") || !definition)
                return;
            BogrootMatriarch* b = director->stage->stage_root->add_owned(std::move(boss));
            b->configure(definition->boss_definition, nullptr);
        });
        // Gone at once, before another frame: a scene whose start-up stopped half way (left under the
        // root without becoming the current scene) must not run.
        _run_for(path, [&] {
            _tree.set_current_scene(nullptr);
            std::vector<Node*> left;
            for (const auto& child : _tree.root()->children())
                if (std::find(services.begin(), services.end(), child.get()) == services.end()) left.push_back(child.get());
            for (Node* n : left) _tree.root()->remove_child(n);
            _tree.step_frame(0.0);
        });
    }
}

}  // namespace kel
