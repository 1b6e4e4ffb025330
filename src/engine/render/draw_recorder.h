#pragma once
// DrawRecorder: what the last frame drew, per canvas item, in screen coordinates with final colours
// (command colour x the item's final tint, unclamped). Tests read it instead of pixels.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/draw_command.h"

namespace kel {

struct DrawRecord {
    ObjectId item = 0;
    std::string item_name;
    int layer = 0;
    DrawCommand command;
};

class DrawRecorder {
public:
    void clear() { _records.clear(); }
    void add(DrawRecord r) { _records.push_back(std::move(r)); }
    const std::vector<DrawRecord>& records() const { return _records; }
    // Records of one item, in drawing order.
    std::vector<const DrawRecord*> of_item(ObjectId item) const;
    // Records whose item has this name.
    std::vector<const DrawRecord*> of_name(const std::string& name) const;
    size_t count(DrawKind kind) const;

private:
    std::vector<DrawRecord> _records;
};

}  // namespace kel
