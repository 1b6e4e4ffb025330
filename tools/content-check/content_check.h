#pragma once
// The content check: every packaged file through the game's own loaders and checks, then every
// stage scene started as the game starts it (headless, nothing drawn). Each sentence is printed as
// "<packaged path>: <sentence>" on standard output; run() answers the exit status.
//
// It runs as a release build plays: a broken contract is printed and the check goes on, so every
// sentence is printed, not only the first; what a release build plays on past (a sound that does not
// load, a texture left out) is a sentence too.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kel {

class SceneTree;
class StageCatalog;
class StageDefinition;
class Resource;
class Texture;

class ContentCheck {
public:
    explicit ContentCheck(SceneTree& tree);
    int run();

private:
    // Prints the sentence with its file. In the passes that run the game's own steps, a sentence
    // that only repeats one printed before (a scene's start-up naming a record already reported, the
    // same broken texture met by two scenes) is left out.
    void _report(const std::string& file, const std::string& sentence);
    // Runs one loading step for a file and reports each sentence it logs and the failure it throws.
    void _run_for(const std::string& file, const std::function<void()>& step);

    void _walk();
    void _check_resource(const std::string& path);
    void _validate(const Resource& r);
    void _check_scene_file(const std::string& path);
    void _check_sounds();
    void _check_textures();
    void _check_cues();
    void _check_music();
    void _check_stories();
    void _check_actors();
    void _check_scenes();

    std::shared_ptr<const StageDefinition> _stage(const std::string& stage_id) const;

    SceneTree& _tree;
    std::shared_ptr<const StageCatalog> _catalog;
    std::vector<std::string> _json, _wav, _png;
    // Stage definitions by stage id, from the catalog and from their own files.
    std::map<std::string, std::shared_ptr<const StageDefinition>> _definitions;
    std::vector<std::shared_ptr<Texture>> _held_textures;  // decoded once, for the stages too
    std::vector<std::string> _printed;
    int _sentences = 0;
    bool _later_pass = false;
};

}  // namespace kel
