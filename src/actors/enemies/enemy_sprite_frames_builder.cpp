/*
 * Turns an enemy definition into an animation set, one strip image per listed animation, and gives
 * the draw offset for either facing. The definition is validated first because the loop reads
 * several parallel lists with one index. A strip that is missing or too small is passed over, and
 * the rest of the set is still built.
 */
#include "actors/enemies/enemy_sprite_frames_builder.h"

#include "content/enemy_definition.h"
#include "core/texture_cells.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/render/textures.h"

namespace kel {

// Mirroring moves the pivot from x 128 to 384 - 128 = 256 in the cell, and 192 - 256 = -64, so
// only x changes sign.
Vector2 EnemySpriteFramesBuilder::root_offset_for_facing(bool facing_right) {
    return facing_right ? ROOT_OFFSET : Vector2(-ROOT_OFFSET.x, ROOT_OFFSET.y);
}

std::string EnemySpriteFramesBuilder::strip_path(const EnemyDefinition& definition, const std::string& name) {
    return definition.art_directory + "/" + name + ".png";
}

std::shared_ptr<AnimationSet> EnemySpriteFramesBuilder::build(const EnemyDefinition& definition) {
    definition.validate();
    auto set = std::make_shared<AnimationSet>();
    // The parallel lists have equal lengths once validated.
    for (size_t i = 0; i < definition.animation_names.size(); ++i) {
        const std::string& name = definition.animation_names[i];
        set->add_animation(name, double(definition.animation_fps[i]), definition.animation_loops[i]);
        const std::string path = strip_path(definition, name);
        const std::shared_ptr<Texture> strip = Textures::load(path);
        if (!contract_check(strip != nullptr, strf("Missing enemy atlas: %s", path.c_str()))) continue;
        // The strip must hold its frames' cells, or they would draw clipped or empty.
        if (!check_cell_row(strip.get(), path, {int(CELL.x), int(CELL.y)}, definition.animation_frames[i])) continue;
        set->add_strip_frames(name, strip, CELL, definition.animation_frames[i]);
    }
    return set;
}

}  // namespace kel
