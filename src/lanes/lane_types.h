#pragma once
// Registration of the lane course records with the resource loader (idempotent).
namespace kel {

void register_lane_types();

}  // namespace kel
