#include "display/text_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tletrack::display {
namespace {

constexpr double kDegree = 0.017453292519943295;

struct Vector {
  double x, y, z;
};
Vector At(const GroundPoint& p, double r) {
  return {r * std::cos(p.latitude * kDegree) * std::cos(p.longitude * kDegree),
          r * std::cos(p.latitude * kDegree) * std::sin(p.longitude * kDegree),
          r * std::sin(p.latitude * kDegree)};
}

TEST(TextMapTest, TheFootprintsEdgeSeesTheObjectAtTheMinimumElevation) {
  const double radius = 6378.135;
  const GroundPoint below{51.6, -20.0};
  for (const double height : {408.0, 850.0, 35786.0}) {
    for (const double min_el : {0.0, 10.0, 30.0}) {
      SCOPED_TRACE(std::to_string(height) + " km, " + std::to_string(min_el) + " deg");
      const double distance = radius + height;
      const Vector object = At(below, distance);
      const std::vector<GroundPoint> ring = Footprint(below, distance, radius, min_el);
      ASSERT_FALSE(ring.empty());
      for (const GroundPoint& edge : ring) {
        // The elevation of the object seen from the edge, on the sphere.
        const Vector ground = At(edge, radius);
        const Vector look{object.x - ground.x, object.y - ground.y, object.z - ground.z};
        const double up = (look.x * ground.x + look.y * ground.y + look.z * ground.z) /
                          (radius * std::sqrt(look.x * look.x + look.y * look.y + look.z * look.z));
        EXPECT_NEAR(std::asin(up) / kDegree, min_el, 1e-6);
      }
    }
  }
  // The ISS's horizon: a circle of about 2,220 km (19.97 degrees) round its point.
  EXPECT_NEAR(FootprintAngle(radius + 408, radius, 0) * kDegree * radius, 2222.9, 0.5);
}

TEST(TextMapTest, AWindowGetsTheLargestTwoToOneWorldItHolds) {
  struct Case {
    int columns, rows, map_columns, map_rows;
  };
  for (const Case c :
       {Case{160, 48, 160, 40}, Case{80, 10, 40, 10}, Case{200, 50, 200, 50}, Case{3, 10, 0, 0}}) {
    const MapSize size = FitMap(c.columns, c.rows);
    EXPECT_EQ(size.columns, c.map_columns) << c.columns << "x" << c.rows;
    EXPECT_EQ(size.rows, c.map_rows) << c.columns << "x" << c.rows;
  }
  const MapSize size{360, 180};
  struct Place {
    GroundPoint point;
    int column, row;
  };
  for (const Place p :
       {Place{{89.5, -179.5}, 0, 0}, Place{{0.5, 0.5}, 180, 89}, Place{{-0.5, -0.5}, 179, 90},
        Place{{-90, 180}, 359, 179}, Place{{51.2, -1.7}, 178, 38}}) {
    const CellPlace cell = CellOf(p.point, size);
    EXPECT_EQ(cell.column, p.column) << p.point.latitude << " " << p.point.longitude;
    EXPECT_EQ(cell.row, p.row) << p.point.latitude << " " << p.point.longitude;
  }
}

MapCell CellAt(const std::vector<MapCell>& cells, const MapSize& size, const GroundPoint& p) {
  const CellPlace place = CellOf(p, size);
  return cells[static_cast<std::size_t>(place.row * size.columns + place.column)];
}

TEST(TextMapTest, DrawsTheCoastInBrailleDotsTheNightInBlueAndTheMarkersOnTop) {
  const MapSize size{72, 18};  // 5 degrees a column, 10 a row; dots 2.5 by 2.5 degrees
  MapScene scene;
  // A coast along the equator from 0 to 50 east, exactly on a row of dots.
  scene.coast = {{{0.0, 0.0}, {0.0, 50.0}}};
  scene.sun = {0.0, 0.0};
  scene.station = {52.0, 0.1};
  scene.markers = {{{-30.0, 100.0}, "7", false}, {{-30.0, 100.0}, "12", true}};
  const std::vector<MapCell> cells = DrawMap(scene, size);
  // The equator is the top row of dots of the cells just south of it: dots 1 and 4.
  EXPECT_EQ(CellAt(cells, size, {-1.0, 20.0}).glyph, "\u2809");
  EXPECT_EQ(CellAt(cells, size, {-1.0, 80.0}).glyph, " ");
  EXPECT_EQ(CellAt(cells, size, {1.0, 20.0}).glyph, " ");
  // Day at the sub-solar point, night on the other side of the Earth.
  EXPECT_EQ(CellAt(cells, size, {0.5, 2.5}).background, 0);
  EXPECT_EQ(CellAt(cells, size, {0.5, -177.5}).background, 1);
  EXPECT_EQ(CellAt(cells, size, {52.0, 0.1}).glyph, "+");
  // The cursor's marker over the other one.
  const CellPlace marker = CellOf({-30.0, 100.0}, size);
  EXPECT_EQ(cells[static_cast<std::size_t>(marker.row * size.columns + marker.column)].glyph, "1");
  EXPECT_EQ(cells[static_cast<std::size_t>(marker.row * size.columns + marker.column + 1)].glyph,
            "2");

  // Plain characters without UTF-8, no shading without colours.
  scene.braille = false;
  scene.colours = false;
  scene.land.assign(static_cast<std::size_t>(size.columns * size.rows), 0);
  scene.land[static_cast<std::size_t>(CellOf({45.0, 10.0}, size).row * size.columns +
                                      CellOf({45.0, 10.0}, size).column)] = 1;
  scene.track = {{{-60.0, -100.0}, {-60.0, -80.0}}};
  const std::vector<MapCell> plain = DrawMap(scene, size);
  for (const MapCell& cell : plain) {
    EXPECT_EQ(cell.glyph.size(), 1u);
  }
  EXPECT_EQ(CellAt(plain, size, {45.0, 10.0}).glyph, ".");
  EXPECT_EQ(CellAt(plain, size, {-60.0, -90.0}).glyph, "*");
  EXPECT_EQ(CellAt(plain, size, {0.5, -177.5}).background, 0);
}

TEST(TextMapTest, ALineAcrossTheDateLineTakesTheShortWay) {
  const MapSize size{72, 18};
  MapScene scene;
  scene.colours = false;
  scene.station = {60.0, 60.0};
  scene.track = {{{-1.0, 170.0}, {-1.0, -170.0}}};
  const std::vector<MapCell> cells = DrawMap(scene, size);
  EXPECT_NE(CellAt(cells, size, {-1.0, 177.0}).glyph, " ");
  EXPECT_NE(CellAt(cells, size, {-1.0, -177.0}).glyph, " ");
  EXPECT_EQ(CellAt(cells, size, {-1.0, 0.0}).glyph, " ");
}

}  // namespace
}  // namespace tletrack::display
