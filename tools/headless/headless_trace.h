#pragma once
// HeadlessTrace: writes every bus emission as one JSON line {"tick", "signal", "args"}, once the
// game's bus exists; until then it writes nothing.
#include <cstdio>
#include <string>

namespace kel {

class SceneTree;

class HeadlessTrace {
public:
    HeadlessTrace(SceneTree& tree, const std::string& file_path);
    ~HeadlessTrace();
    bool ok() const { return _out != nullptr; }

private:
    SceneTree& _tree;
    std::FILE* _out = nullptr;
    bool _owns = false;
};

}  // namespace kel
