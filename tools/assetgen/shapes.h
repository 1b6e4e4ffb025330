#pragma once
// Filled shapes the art families share, on top of Image's rectangles, circles and polygons.
#include "image.h"

namespace kel::assetgen {

// An axis-aligned ellipse (nothing below half a pixel of radius).
void fill_ellipse(Image& img, Vector2 centre, float rx, float ry, Color c);
// A tapered limb or stroke: a quad between two round ends of radii ra and rb.
void fill_capsule(Image& img, Vector2 a, Vector2 b, float ra, float rb, Color c);
// A soft round glow: four rings from the rim colour at low alpha to the hot centre.
void soft_glow(Image& img, Vector2 centre, float r, Color rim, Color hot, float strength);

}  // namespace kel::assetgen
