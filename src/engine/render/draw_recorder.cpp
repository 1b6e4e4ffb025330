/*
 * Linear scans over the recorded draws; the lookups hand back pointers into the record vector, so
 * a later add() or clear() leaves them dangling.
 */
#include "engine/render/draw_recorder.h"

namespace kel {

std::vector<const DrawRecord*> DrawRecorder::of_item(ObjectId item) const {
    std::vector<const DrawRecord*> out;
    for (auto& r : _records)
        if (r.item == item) out.push_back(&r);
    return out;
}

std::vector<const DrawRecord*> DrawRecorder::of_name(const std::string& name) const {
    std::vector<const DrawRecord*> out;
    for (auto& r : _records)
        if (r.item_name == name) out.push_back(&r);
    return out;
}

size_t DrawRecorder::count(DrawKind kind) const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& r : _records) n += r.command.kind == kind;
    return n;
}

}  // namespace kel
