// Stage start-up costs of the content model: the whole-catalog validation that every stage builder
// runs before it builds (it re-reads both story contracts and probes both coda streams), and the
// linear lookups a director makes at each encounter start.
#include <benchmark/benchmark.h>

#include "content/content_types.h"
#include "content/stage_catalog.h"
#include "content/wave_definition.h"
#include "engine/io/packaged_data.h"
#include "engine/resource/resource_loader.h"

namespace {

using namespace kel;

std::shared_ptr<const StageCatalog> packaged_catalog() {
    register_content_types();
    PackagedData::reset_data_root();
    return ResourceLoader::load_as<StageCatalog>(
        "production/content/catalogs/kelvaro_stage_catalog.res.json");
}

void BM_ValidatePackagedCatalog(benchmark::State& state) {
    auto catalog = packaged_catalog();
    if (!catalog) return state.SkipWithError("packaged catalog did not load");
    for (auto _ : state) benchmark::DoNotOptimize(catalog->get_validation_errors());
}
BENCHMARK(BM_ValidatePackagedCatalog);

void BM_EncounterStartLookups(benchmark::State& state) {
    auto catalog = packaged_catalog();
    if (!catalog) return state.SkipWithError("packaged catalog did not load");
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog->get_encounter("swamp_walk_02__gate_pair_02"));
        benchmark::DoNotOptimize(catalog->build_wave_definition("swamp_walk_02__gate_pair_02"));
    }
}
BENCHMARK(BM_EncounterStartLookups);

}  // namespace

BENCHMARK_MAIN();
