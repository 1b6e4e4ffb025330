#pragma once
// A HUD from the packaged HUD scene, with a profile made in the test, as the child "HUD" of a
// stand-in stage builder, in a tree with the game's services; 1/64 s frames.
#include <memory>
#include <string>

#include "ui_world.h"

#include "actors/stage_loader_base.h"
#include "engine/core/contract.h"
#include "engine/ui/control.h"
#include "ui/hud_profile.h"
#include "ui/stage_hud.h"

namespace kel::test {

struct HudWorld : UiWorld {
    StageLoaderBase* stage = nullptr;
    StageHUD* hud = nullptr;

    static std::shared_ptr<HudProfile> profile(const std::string& status = HudProfile::STATUS_OBJECTIVE,
                                               const std::string& boss = HudProfile::BOSS_NONE) {
        auto p = std::make_shared<HudProfile>();
        p->profile_id = "probe";
        p->status_mode = status;
        p->boss_bar_mode = boss;
        return p;
    }

    // The HUD scene instanced but not yet in the tree.
    std::unique_ptr<StageHUD> instance(std::shared_ptr<const HudProfile> prof) {
        auto loaded = SceneFile::load(StageHUD::SCENE_PATH);
        EXPECT_TRUE(loaded.ok()) << loaded.message;
        if (!loaded.ok()) return nullptr;
        std::string msg;
        auto h = loaded.scene->instantiate_as<StageHUD>(&msg);
        EXPECT_NE(h, nullptr) << msg;
        if (h) h->hud_profile = std::move(prof);
        return h;
    }

    // Enters a builder holding the given HUD as the current scene.
    StageHUD* enter(std::unique_ptr<StageHUD> h) {
        if (!tree) boot();
        auto root = std::make_unique<StageLoaderBase>("Stage");
        stage = root.get();
        hud = stage->add_owned(std::move(h));
        tree->set_current_scene(std::move(root));
        step();
        return hud;
    }

    StageHUD* make(std::shared_ptr<const HudProfile> prof) { return enter(instance(std::move(prof))); }

    template <class T>
    T* part(const std::string& path) {
        T* p = hud->part<T>(path);
        EXPECT_NE(p, nullptr) << path;
        return p;
    }
    bool shows(const std::string& path) { return hud->part<Control>(path)->visible_in_scene(); }
};

// The sentence of the contract that fn breaks, or "" when it breaks none.
template <class Fn>
std::string broken_contract(Fn&& fn) {
    try {
        fn();
    } catch (const ContractViolation& e) {
        return e.sentence();
    }
    return "";
}

}  // namespace kel::test
