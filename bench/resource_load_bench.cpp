// Loading costs: JSON parsing and record printing, typed record building, scene instancing.
#include <benchmark/benchmark.h>

#include "engine/core/node.h"
#include "engine/io/json_value.h"
#include "engine/resource/resource_class.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"

namespace {

struct BenchShape : kel::Resource {
    std::string shape_id;
    kel::Rect2 rect;
};

// Mixes scalars, a list of nested records and a free-form dictionary, so that building one record
// goes through each of these field kinds.
struct BenchAttack : kel::Resource {
    std::string attack_id;
    double total_seconds = 0.0;
    std::vector<std::shared_ptr<const BenchShape>> shapes;
    kel::Dict tuning;
};

// The names given here must match the keys that attack_json writes. The library may enter a
// benchmark function several times, so this registration can run more than once in a process.
void register_bench_types() {
    kel::register_resource_class<BenchShape>("BenchShape")
        .field("shape_id", &BenchShape::shape_id)
        .field("rect", &BenchShape::rect);
    kel::register_resource_class<BenchAttack>("BenchAttack")
        .field("attack_id", &BenchAttack::attack_id)
        .field("total_seconds", &BenchAttack::total_seconds)
        .field("shapes", &BenchAttack::shapes)
        .field("tuning", &BenchAttack::tuning);
}

// The shape objects carry no type key, so their class has to come from the shapes field. The comma
// goes before each item but the first, which keeps the array valid for 0 or 1 shapes.
std::string attack_json(int shapes) {
    std::string s =
        R"({"type": "BenchAttack", "attack_id": "jab", "total_seconds": 0.5, "tuning": {"a": 1, "b": [1, 2]}, "shapes": [)";
    for (int i = 0; i < shapes; ++i) {
        if (i) s += ", ";
        s += R"({"shape_id": "s", "rect": [0, -8, 16, 8]})";
    }
    return s + "]}";
}

void BM_ParseRecordText(benchmark::State& state) {
    register_bench_types();
    const std::string text = attack_json(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kel::ResourceLoader::parse_text(text, "bench.res.json"));
    // Iterations times text length gives the total bytes, which the library reports as throughput,
    // so the 4 and 256 shape runs can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseRecordText)->Arg(4)->Arg(256);

void BM_PrintRecordFile(benchmark::State& state) {
    kel::Dict records;
    for (int i = 0; i < state.range(0); ++i)
        records.set("course_" + std::to_string(i),
                    kel::Dict{{"best_points", i}, {"best_time", 12.5}, {"best_tokens", 3}});
    // The whole value is built before the loop, which leaves only the printing in the timing.
    const kel::Value file(kel::Dict{{"records", records}, {"schema_version", 1}});
    for (auto _ : state) benchmark::DoNotOptimize(kel::print_record_json(file));
}
BENCHMARK(BM_PrintRecordFile)->Arg(8)->Arg(512);

void BM_InstantiateScene(benchmark::State& state) {
    std::string text = R"({"type": "Node2D", "name": "Root", "children": [)";
    for (int i = 0; i < state.range(0); ++i) {
        if (i) text += ", ";
        text += R"({"type": "Node2D", "name": "N)" + std::to_string(i) +
                R"(", "props": {"position": [1, 2]}, "groups": ["g"]})";
    }
    text += "]}";
    // Parsed once, ahead of the timing. Each pass then creates a result and drops it at the end of
    // the statement, so its destruction is timed too.
    auto scene = kel::SceneFile::parse_text(text, "bench.scene.json").scene;
    for (auto _ : state) benchmark::DoNotOptimize(scene->instantiate());
}
BENCHMARK(BM_InstantiateScene)->Arg(16)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
