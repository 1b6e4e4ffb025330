/*
 * Hooks a callback into the stage bus that prints to stdout or a file, and unhooks it on
 * destruction.
 */
#include "headless_trace.h"

#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/io/json_line.h"

namespace kel {

HeadlessTrace::HeadlessTrace(SceneTree& tree, const std::string& file_path) : _tree(tree) {
    if (file_path.empty()) {
        _out = stdout;
    } else {
        _out = std::fopen(file_path.c_str(), "w");
        // The destructor closes only a file opened here, never stdout.
        _owns = _out != nullptr;
        if (!_out) {
            std::fprintf(stderr, "kelvaro-headless: cannot write %s\n", file_path.c_str());
            // No callback is installed on this path, so none prints through a null _out.
            return;
        }
    }
    auto* bus = tree.service<StageBus>(StageBus::SERVICE_NAME);
    if (!bus) return;
    bus->set_trace(
        [this](std::string_view name, const List& args) {
            Dict line{
                {"tick", Value(int64_t(_tree.tick_count()))}, {"signal", Value(name)}, {"args", Value(args)}};
            const std::string text = print_json_line(Value(std::move(line)));
            std::fprintf(_out, "%s\n", text.c_str());
            // Flushed per line, so lines already traced survive an abort.
            std::fflush(_out);
        },
        // A stage definition traces as its stage id.
        [](const StageDefinition& d) { return Value(d.stage_id); });
}

HeadlessTrace::~HeadlessTrace() {
    // The callback captures this, so it must go before the file closes.
    if (auto* bus = _tree.service<StageBus>(StageBus::SERVICE_NAME)) bus->set_trace(nullptr);
    if (_owns) std::fclose(_out);
}

}  // namespace kel
