// A world map drawn with a terminal's characters: coastlines, the night
// side, the station, markers and a ground track with its footprint, on a
// plate carrée that fits the cells given. Braille cells (2 by 4 dots each)
// where the terminal takes UTF-8, plain characters otherwise.
#pragma once

#include <string>
#include <vector>

namespace tletrack::display {

// A point of the Earth's surface, degrees (east longitude in [-180, 180]).
struct GroundPoint {
  double latitude = 0;
  double longitude = 0;
};

struct MapMarker {
  GroundPoint where;
  std::string label;         // the row's number
  bool highlighted = false;  // the cursor's object
};

struct MapScene {
  bool braille = true;  // else plain characters
  bool colours = true;  // else no shading and one colour
  // Land outlines (braille) and the land of each cell (plain, row-major,
  // 1 for land, as many as the map's cells; empty for none).
  std::vector<std::vector<GroundPoint>> coast;
  std::vector<unsigned char> land;
  GroundPoint sun;  // the sub-solar point: cells where the Sun is down are night
  GroundPoint station;
  std::vector<MapMarker> markers;
  std::vector<std::vector<GroundPoint>> track;  // pieces that do not cross 180 degrees
  std::vector<GroundPoint> footprint;           // a closed ring
};

struct MapCell {
  std::string glyph = " ";  // one character, as UTF-8
  int foreground = 7;
  int background = 0;
};

// The map's size in cells for a space of `columns` by `rows`: as large as
// fits with the cells' usual 1:2 shape giving a 2:1 world.
struct MapSize {
  int columns = 0;
  int rows = 0;
};
MapSize FitMap(int columns, int rows);

// The cell (0-based column, row) of a point on a map of `size`.
struct CellPlace {
  int column = 0;
  int row = 0;
};
CellPlace CellOf(const GroundPoint& point, const MapSize& size);

// The ground from which an object `distance` km from the Earth's centre,
// over `below` where the ground is `radius` km from it, stands at
// `min_elevation` degrees or more, on a sphere of that radius: the
// Earth-central angle of its edge (degrees) and the edge as a ring.
double FootprintAngle(double distance, double radius, double min_elevation);
std::vector<GroundPoint> Footprint(const GroundPoint& below, double distance, double radius,
                                   double min_elevation);

// The map's cells, row-major.
std::vector<MapCell> DrawMap(const MapScene& scene, const MapSize& size);

}  // namespace tletrack::display
