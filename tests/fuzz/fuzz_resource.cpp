// Typed resources: any text loads as a record (with "$ref" into the packaged data) or is refused
// with a message; a record that loads is validated by its own rules, whose broken contracts are
// exceptions, never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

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
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "content/wave_definition.h"
#include "engine/resource/resource_loader.h"
#include "fuzz_support.h"

namespace {

// Calls validate() on the record as the first listed type it matches. The fold over || stops at
// the first true, so a record is validated at most once, and one that matches no listed type
// passes through without a check.
template <class... T>
void validate_any(const kel::Resource* r) {
    auto one = [r](auto* typed) {
        using R = std::remove_pointer_t<decltype(typed)>;
        // The null pointer only carries the type R into the lambda and is never dereferenced; this
        // cast on the real record decides the match. A type derived from a listed one matches too,
        // so list order matters where listed types are related.
        if (auto* x = dynamic_cast<const R*>(r)) {
            x->validate();
            return true;
        }
        return false;
    };
    (one(static_cast<T*>(nullptr)) || ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    // Must come before parsing: it registers the types and makes a broken contract throw, which
    // the catch below relies on.
    fuzz::init_once();
    fuzz::QuietInput quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ResourceLoadResult loaded = ResourceLoader::parse_text(text, "fuzz.res.json");
    if (!loaded.ok()) {
        fuzz::QuietInput::refused(loaded.message);
        return 0;
    }
    // Only validation sits inside the try, so an exception escaping parse_text would end the run
    // as a crash.
    try {
        validate_any<StageCatalog, StageDefinition, EncounterDefinition, EnemyArchetype, DifficultyProfile,
                     MoveCatalog, BossDefinition, AssetManifest, EnemyDefinition, AttackDefinition,
                     ContactDamageProfile, HurtRegion, AttackShape, ContactPolicy, DirectionalPitDefinition,
                     WaveDefinition>(loaded.resource.get());
    } catch (const ContractViolation& e) {
        fuzz::QuietInput::refused(e.what());
    }
    return 0;
}
