// Canvas commands and polygon filling.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/canvas.h"
#include "engine/render/software_backend.h"

using namespace kel;

namespace {

// Shoelace formula: the cross products of consecutive corners add up to twice the signed area.
// Taking the absolute value makes the result independent of winding.
double area(const std::vector<Vector2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 u = p[i], v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return std::fabs(a) / 2;
}

// Sums unsigned areas, so triangles that overlap or spill outside push the total above the
// outline's area instead of cancelling out.
double triangles_area(const std::vector<Vector2>& p, const std::vector<int>& idx) {
    double a = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        a += area({p[size_t(idx[i])], p[size_t(idx[i + 1])], p[size_t(idx[i + 2])]});
    return a;
}

// The pit marker's twelve-point water body for a 64 px gap (half 32).
std::vector<Vector2> water_body() {
    const float h = 32;
    return {{-h, -11},  {-0.58f * h, -14}, {-0.2f * h, -11}, {0.18f * h, -14}, {0.58f * h, -10}, {h, -12},
            {h - 6, 4}, {h - 13, 17},      {8, 36},          {-8, 36},         {-h + 13, 17},    {-h + 6, 4}};
}

std::vector<Vector2> star7() {  // seven-point non-convex star
    std::vector<Vector2> p;
    for (int i = 0; i < 14; ++i) {
        // Even steps are tips at radius 20 and odd ones notches at radius 8, with the first tip
        // pointing right from the centre (40, 40).
        const double a = M_PI * i / 7, r = i % 2 ? 8 : 20;
        p.emplace_back(float(40 + r * std::cos(a)), float(40 + r * std::sin(a)));
    }
    return p;
}

}  // namespace

TEST(CanvasPolygon, EarClippingCoversNonConvexShapesInEitherWinding) {
    for (auto shape : {water_body(), star7()}) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto idx = Canvas::triangulate(shape);
            // A simple polygon of n corners splits into n - 2 triangles: 12 corners give 30
            // indices and 14 give 36.
            ASSERT_EQ(idx.size(), (shape.size() - 2) * 3);
            EXPECT_NEAR(triangles_area(shape, idx), area(shape), 1e-3);
            // The second pass gets the same outline with the opposite winding.
            std::reverse(shape.begin(), shape.end());
        }
    }
}

TEST(CanvasPolygon, DegenerateInputDrawsNothing) {
    Canvas c;
    c.draw_polygon({{0, 0}, {1, 1}}, Color::white());
    c.draw_polygon({{0, 0}, {1, 1}, {2, 2}}, Color::white());              // no area
    // Its two lobes wind in opposite directions, so the signed area is zero although the corners
    // are not in line.
    c.draw_polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, Color::white());  // bow tie
    EXPECT_TRUE(c.is_empty());
}

TEST(CanvasPolygon, RasterizedStarLeavesItsNotchesEmpty) {
    SoftwareBackend be(80, 80);
    be.begin_frame(Color::black());
    Canvas c;
    c.draw_polygon(star7(), Color(1, 1, 1, 0.5f));
    const auto& cmd = c.commands().at(0);
    be.fill_triangles(cmd.triangles.data(), cmd.triangles.size(), cmd.color, BlendMode::MIX);
    // Half-transparent white over black gives 127.5, rounded to 128. A pixel covered by two
    // triangles would be blended twice and reach about 191, so this also catches overlap along
    // shared edges.
    EXPECT_EQ(be.pixel_word(40, 40) & 0xff, 128u);  // centre, blended once only
    EXPECT_EQ(be.pixel_word(55, 40) & 0xff, 128u);  // inside the first point
    // Between two points (angle pi/7, radius 15) lies outside.
    const int nx = int(40 + 15 * std::cos(M_PI / 7)), ny = int(40 + 15 * std::sin(M_PI / 7));
    // The outline is only 8 from the centre at this angle, so the sampled pixel (53, 46) is well
    // outside it.
    EXPECT_EQ(be.pixel_word(nx, ny) & 0xff, 0u);
}

TEST(CanvasCommands, ArcsAndCirclesUseTheirPointCount) {
    Canvas c;
    c.draw_arc({0, 0}, 26, -0.75f, 0.75f, 12, Color::white(), 2);
    c.draw_circle_outline({0, 0}, 34, 32, Color::white(), 2);
    ASSERT_EQ(c.commands().size(), 2u);
    const auto& arc = c.commands()[0];
    // Both end angles are included, so 12 points make 11 segments.
    ASSERT_EQ(arc.points.size(), 12u);
    EXPECT_FALSE(arc.closed);
    EXPECT_NEAR(arc.points.front().x, 26 * std::cos(-0.75), 1e-4);
    EXPECT_NEAR(arc.points.back().y, 26 * std::sin(0.75), 1e-4);
    // The closed flag joins the last point to the first, so the start point is not repeated.
    EXPECT_EQ(c.commands()[1].points.size(), 32u);
    EXPECT_TRUE(c.commands()[1].closed);
}

TEST(SoftwareBackend, ShapesCoverThePixelsWhoseCentresTheyHold) {
    SoftwareBackend be(16, 16);
    be.begin_frame(Color::black());
    const uint32_t white = 0xffffffffu;
    be.fill_rect(Rect2(2, 2, 3, 2), Color::white(), BlendMode::MIX);
    EXPECT_EQ(be.pixel_word(2, 2), white);
    EXPECT_EQ(be.pixel_word(4, 3), white);
    // The rectangle ends at x 5 and y 4. Pixel 5 has its centre at 5.5, beyond the edge, so
    // columns 2 to 4 and rows 2 to 3 are filled.
    EXPECT_NE(be.pixel_word(5, 3), white);
    EXPECT_NE(be.pixel_word(4, 4), white);
    be.draw_thin_line({0, 10}, {16, 10}, Color::white(), BlendMode::MIX);  // a horizontal line fills row 10
    EXPECT_EQ(be.pixel_word(0, 10), white);
    EXPECT_EQ(be.pixel_word(15, 10), white);
    EXPECT_NE(be.pixel_word(7, 9), white);
}
