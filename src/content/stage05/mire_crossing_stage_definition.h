#pragma once
// The stage definition of the mud crossing: a StageDefinition whose walkable ground is divided into
// mud spans ("mud": the hero and shoved spiders sink; "safe": firm footing) from the left to the
// right root bound, plus the stage-05 contract of pinned values.
#include <string>
#include <vector>

#include "content/stage_definition.h"

namespace kel {

class MireCrossingStageDefinition : public StageDefinition {
public:
    // Rows {"x_range": [start x, end x], "surface": "mud" | "safe"}, left to right, each starting
    // where the previous one ends.
    std::vector<Dict> mud_spans;

    // The index of the first span holding root_x (start <= x < end; the last span also holds its
    // end); -1 outside every span.
    int span_at_x(double root_x) const;
    // The surface of the span holding root_x; "safe" outside every span or for a span without a
    // surface.
    std::string surface_at_x(double root_x) const;

    // The base definition's sentences, then the stage-05 contract's.
    std::vector<std::string> get_validation_errors() const override;
    // Throws "MireCrossingStageDefinition failed:\n- ..." on a non-empty list.
    void validate() const override;
};

}  // namespace kel
