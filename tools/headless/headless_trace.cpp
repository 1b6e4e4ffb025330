#include "headless_trace.h"

#include "engine/core/scene_tree.h"

namespace kel {

HeadlessTrace::HeadlessTrace(SceneTree& tree, const std::string& file_path) : _tree(tree) {
    if (file_path.empty()) {
        _out = stdout;
    } else {
        _out = std::fopen(file_path.c_str(), "w");
        _owns = _out != nullptr;
        if (!_out) std::fprintf(stderr, "kelvaro-headless: cannot write %s\n", file_path.c_str());
    }
}

HeadlessTrace::~HeadlessTrace() {
    if (_owns) std::fclose(_out);
}

}  // namespace kel
