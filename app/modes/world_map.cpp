// --map FILE: the world at the clock time as an equirectangular SVG: land,
// a graticule, the night side with its twilight, the Sun and the Moon below
// them, the stations, and each object with its ground track and footprint.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "input/element_age.h"
#include "input/tracked_objects.h"
#include "modes/modes.h"
#include "options/station_file.h"
#include "options/time_text.h"
#include "output/coastlines.h"
#include "output/fail.h"
#include "output/svg.h"
#include "tletrack.h"

namespace tletrack::cli {

namespace {
// Beyond this many objects the map shows only where they are, unless --track asks.
constexpr std::size_t kMostTracked = 50;
constexpr int kTrackSamples = 360;  // per side of the clock time
constexpr double kTwilight = -6.0;  // degrees: civil twilight ends

// Colours: sea and land, the night, and one for each kind of marker.
constexpr const char* kSea = "#a8c8e4";
constexpr const char* kLand = "#e9e2c8";
constexpr const char* kCoast = "#8c8468";
constexpr const char* kNight = "#0a1630";
constexpr const char* kTrack = "#c0392b";
constexpr const char* kStation = "#1a5fb4";
constexpr const char* kObject = "#ffffff";
constexpr const char* kSun = "#ffd21f";
constexpr const char* kMoon = "#d0d0d0";

struct Projection {
  double width, height;
  double X(double lon) const { return (lon + 180.0) / 360.0 * width; }
  double Y(double lat) const { return (90.0 - lat) / 180.0 * height; }
};

struct GroundPoint {
  double lat = 0, lon = 0;  // degrees; lon in (-180, 180]
};

double Wrapped(double lon) {
  lon = std::remainder(lon, 360.0);
  return lon <= -180.0 ? lon + 360.0 : lon;
}

// The point below an evaluated record, on the globe the station stands on.
GroundPoint GroundOf(const ZvSatelliteData& evaluated, bool geodetic) {
  if (geodetic) {
    const MapPoint point = Wgs84PointOf(EarthFixedStateOf(evaluated).position);
    return {point.latitude * kDegreesPerRadian, Wrapped(point.longitude * kDegreesPerRadian)};
  }
  return {evaluated.GeodeticLat * kDegreesPerRadian, Wrapped(evaluated.lon * kDegreesPerRadian)};
}

// A ring drawn at every turn that brings part of it onto the map, so that
// what leaves one side comes back at the other.
void AddTurns(const Projection& map, const std::vector<GroundPoint>& ring, bool closed,
              std::string* d) {
  double west = 1e9, east = -1e9;
  for (const GroundPoint& p : ring) {
    west = std::min(west, p.lon);
    east = std::max(east, p.lon);
  }
  std::vector<SvgPoint> points;
  for (const double shift : {-360.0, 0.0, 360.0}) {
    if (east + shift < -180.0 || west + shift > 180.0) continue;
    points.clear();
    for (const GroundPoint& p : ring) points.emplace_back(map.X(p.lon + shift), map.Y(p.lat));
    *d += SvgPath(points, closed);
  }
}

// Land and water by level (land, lake, island in a lake, pond), each over
// the one before; points closer than a pixel and rings smaller than one
// are left out.
void DrawLand(const Projection& map, const Coastlines& coast, SvgDocument* svg) {
  const double pixel_lon = 360.0 / map.width;
  std::string d[2];
  for (int level = 1; level <= 4; ++level) {
    std::string& path = d[(level + 1) % 2];
    path.clear();
    for (const LandRing& ring : coast.Rings()) {
      if (ring.level != level) continue;
      if (ring.east - ring.west < pixel_lon && ring.north - ring.south < 180.0 / map.height) {
        continue;
      }
      std::vector<GroundPoint> points;
      for (const LonLat& p : ring.points) {
        if (!points.empty() && std::fabs(p.lon - points.back().lon) < pixel_lon &&
            std::fabs(p.lat - points.back().lat) < pixel_lon) {
          continue;
        }
        points.push_back({p.lat, p.lon});
      }
      if (points.size() >= 3) AddTurns(map, points, true, &path);
    }
    if (path.empty()) continue;
    const bool land = level % 2 == 1;
    svg->Add("<path fill=\"" + std::string(land ? kLand : kSea) + "\" stroke=\"" + kCoast +
             "\" stroke-width=\"0.5\" stroke-linejoin=\"round\" d=\"" + path + "\"/>");
  }
}

void DrawGraticule(const Projection& map, SvgDocument* svg) {
  std::string d;
  for (int lon = -150; lon <= 150; lon += 30) {
    d += "M" + SvgNumber(map.X(lon)) + " 0V" + SvgNumber(map.height);
  }
  for (int lat = -60; lat <= 60; lat += 30) {
    d += "M0 " + SvgNumber(map.Y(lat)) + "H" + SvgNumber(map.width);
  }
  svg->Add(
      "<path fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.55\" stroke-width=\"0.8\" d=\"" +
      d + "\"/>");
  std::string labels = "<g font-size=\"10\" fill=\"#33475b\">";
  for (int lon = -150; lon <= 150; lon += 30) {
    labels += "<text x=\"" + SvgNumber(map.X(lon) + 2) + "\" y=\"" + SvgNumber(map.height - 4) +
              "\">" + std::to_string(std::abs(lon)) +
              (lon < 0   ? "W"
               : lon > 0 ? "E"
                         : "") +
              "</text>";
  }
  for (int lat = -60; lat <= 60; lat += 30) {
    labels += "<text x=\"" + SvgNumber(map.width - 4) + "\" y=\"" + SvgNumber(map.Y(lat) - 2) +
              "\" text-anchor=\"end\">" + std::to_string(std::abs(lat)) +
              (lat < 0   ? "S"
               : lat > 0 ? "N"
                         : "") +
              "</text>";
  }
  svg->Add(labels + "</g>");
}

// Where the Sun stands below `altitude` degrees: on each meridian the
// Sun's altitude falls with the distance from the latitude nearest it, so
// the dark is above one latitude and below another.
void DrawNight(const Projection& map, const GroundPoint& sun, SvgDocument* svg) {
  const double declination = sun.lat * kDegree;
  std::string terminator;
  for (const double altitude : {0.0, kTwilight}) {
    std::vector<SvgPoint> north, south;
    for (int step = 0; step <= 360; ++step) {
      const double lon = -180.0 + step;
      const double hour = (lon - sun.lon) * kDegree;
      const double a = std::sin(declination);
      const double b = std::cos(declination) * std::cos(hour);
      const double nearest = std::atan2(a, b) * kDegreesPerRadian;
      const double reach = std::hypot(a, b);
      const double ratio = std::clamp(std::sin(altitude * kDegree) / reach, -1.0, 1.0);
      const double spread = std::acos(ratio) * kDegreesPerRadian;
      north.emplace_back(map.X(lon), map.Y(std::min(90.0, nearest + spread)));
      south.emplace_back(map.X(lon), map.Y(std::max(-90.0, nearest - spread)));
    }
    if (altitude == 0.0) {
      // The terminator: the two halves meet where the circle turns.
      terminator = SvgPath(north, false) + SvgPath(south, false);
    }
    north.emplace_back(map.width, 0);
    north.emplace_back(0, 0);
    south.emplace_back(map.width, map.height);
    south.emplace_back(0, map.height);
    // Twilight takes one layer, the night below -6 degrees two.
    svg->Add("<path fill=\"" + std::string(kNight) + "\" fill-opacity=\"0.3\" d=\"" +
             SvgPath(north, true) + SvgPath(south, true) + "\"/>");
  }
  svg->Add("<path fill=\"none\" stroke=\"" + std::string(kNight) +
           "\" stroke-opacity=\"0.6\" stroke-width=\"1\" d=\"" + terminator + "\"/>");
}

// The ground from which the object is at or above `min_el` degrees: a
// circle about the sub-satellite point on the trackers' sphere. One that
// holds a pole closes through it; the map's edges cut it, and its turns
// bring the rest back from the other side.
struct FootprintRing {
  std::vector<GroundPoint> edge;  // the circle
  bool round_a_pole = false;      // it holds a pole and runs once round the globe
};
FootprintRing Footprint(const GroundPoint& below, double distance, double min_el) {
  // The trackers' sphere, as the library places a station on it.
  const double radius = StationPosition(tletrack::Station{}).x;
  const double el = min_el * kDegree;
  const double cosine = radius / distance * std::cos(el);
  if (!(cosine < 1.0)) return {};
  const double spread = std::acos(cosine) - el;
  if (!(spread > 0)) return {};
  const double lat0 = below.lat * kDegree;
  std::vector<GroundPoint> ring;
  double previous = below.lon;
  for (int step = 0; step <= 180; ++step) {
    const double bearing = step * 2.0 * kDegree;
    const double lat = std::asin(std::sin(lat0) * std::cos(spread) +
                                 std::cos(lat0) * std::sin(spread) * std::cos(bearing));
    double lon = below.lon + std::atan2(std::sin(bearing) * std::sin(spread) * std::cos(lat0),
                                        std::cos(spread) - std::sin(lat0) * std::sin(lat)) /
                                 kDegree;
    // Kept continuous: a circle round a pole runs on through a whole turn.
    lon = previous + std::remainder(lon - previous, 360.0);
    previous = lon;
    ring.push_back({lat * kDegreesPerRadian, lon});
  }
  return {ring, std::fabs(ring.back().lon - ring.front().lon) > 180.0};
}

// The footprint's area: one round a pole is closed through it.
std::vector<GroundPoint> FootprintArea(const FootprintRing& footprint, double lat) {
  std::vector<GroundPoint> area = footprint.edge;
  if (footprint.round_a_pole && !area.empty()) {
    const double pole = lat >= 0 ? 90.0 : -90.0;
    area.push_back({pole, area.back().lon});
    area.push_back({pole, area.front().lon});
  }
  return area;
}

// The track as lines that end at the map's edge where it crosses the
// 180-degree meridian and go on from the other edge.
std::string TrackPath(const Projection& map, const std::vector<GroundPoint>& track) {
  std::string d;
  std::vector<SvgPoint> line;
  for (std::size_t i = 0; i < track.size(); ++i) {
    if (i > 0) {
      const GroundPoint& a = track[i - 1];
      const GroundPoint& b = track[i];
      const double step = std::remainder(b.lon - a.lon, 360.0);
      if (std::fabs(a.lon + step) > 180.0) {
        // The crossing, by the straight line between the two points.
        const double edge = a.lon + step > 0 ? 180.0 : -180.0;
        const double t = (edge - a.lon) / step;
        const double lat = a.lat + t * (b.lat - a.lat);
        line.emplace_back(map.X(edge), map.Y(lat));
        d += SvgPath(line, false);
        line.clear();
        line.emplace_back(map.X(-edge), map.Y(lat));
      }
    }
    line.emplace_back(map.X(track[i].lon), map.Y(track[i].lat));
  }
  if (line.size() > 1) d += SvgPath(line, false);
  return d;
}

std::string Circle(const std::string& marker, double x, double y, double r, const char* fill,
                   const char* stroke, double stroke_width) {
  return "<circle data-marker=\"" + XmlEscaped(marker) + "\" cx=\"" + SvgNumber(x) + "\" cy=\"" +
         SvgNumber(y) + "\" r=\"" + SvgNumber(r) + "\" fill=\"" + fill + "\" stroke=\"" + stroke +
         "\" stroke-width=\"" + SvgNumber(stroke_width) + "\"/>";
}

// A name with a halo that keeps it readable over land, sea and night.
std::string LabelAttributes(const char* colour) {
  return std::string("fill=\"") + colour +
         "\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-opacity=\"0.8\" paint-order=\"stroke\"";
}

struct MapObject {
  const ZvSatelliteData* stored;
  GroundPoint below;
  double distance = 0;  // km from the Earth's centre
};
}  // namespace

int RunMap(const Options& options) {
  std::string error;
  std::vector<ZvSatelliteData> records;
  if (!LoadTrackedObjects(options, &records, &error)) return Fail(2, error);
  struct NamedStation {
    std::string name;
    Station station;
  };
  std::vector<NamedStation> stations;
  std::vector<NamedObserver> named;
  if (!ReadStations(options, &named, &error)) return Fail(2, error);
  for (const NamedObserver& s : named) stations.push_back({s.name, s.observer.station});
  Coastlines coast({});
  try {
    coast = Coastlines::Load(FindCoastlineFile());
  } catch (const std::exception& failure) {
    return Fail(1, std::string("cannot draw the land: ") + failure.what());
  }

  const std::int64_t clock = options.clock.value_or(Now());
  WarnOfStaleElements(records, static_cast<double>(clock), options.max_element_age);
  const Projection map{static_cast<double>(options.picture_width),
                       static_cast<double>(options.picture_height)};
  // The Sun is always placed: the night is drawn from it.
  std::vector<ZvSatelliteData> bodies;
  AddSunAndMoon(&bodies, true, true);
  const ZvSatelliteData sun = Orbit::OfRecord(bodies[0]).RecordAt(clock);
  const ZvSatelliteData moon = Orbit::OfRecord(bodies[1]).RecordAt(clock);
  // The night is cut by the Sun's direction; its marker stands where it is
  // overhead, on the globe of the other points.
  const GroundPoint sun_direction{sun.lat * kDegreesPerRadian,
                                  Wrapped(sun.lon * kDegreesPerRadian)};
  const GroundPoint sun_below = GroundOf(sun, options.geodetic);

  std::vector<MapObject> objects;
  std::vector<Orbit> orbits;
  {
    // Every satellite at the clock time in one call.
    std::vector<const ZvSatelliteData*> satellites;
    std::vector<Orbit> prepared;
    for (const ZvSatelliteData& record : records) {
      if (record.sat_id < 0) continue;
      satellites.push_back(&record);
      prepared.push_back(Orbit::OfRecord(record));
    }
    const OrbitBatch batch(std::move(prepared));
    std::vector<ZvSatelliteData> now(batch.size());
    batch.RecordsAt(clock, now);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (StatusOf(now[i]) != EvaluationStatus::ok) continue;
      objects.push_back({satellites[i], GroundOf(now[i], options.geodetic), now[i].alt});
      orbits.push_back(batch[i]);
    }
  }
  const bool tracks = options.track_minutes || objects.size() <= kMostTracked;

  const std::string when = TimeText(clock, options.local_time);
  SvgDocument svg(options.picture_width, options.picture_height, "tletrack world map at " + when);
  svg.Add("<rect width=\"" + SvgNumber(map.width) + "\" height=\"" + SvgNumber(map.height) +
          "\" fill=\"" + kSea + "\"/>");
  DrawLand(map, coast, &svg);
  DrawGraticule(map, &svg);
  DrawNight(map, sun_direction, &svg);

  if (tracks) {
    std::string areas, edges, past, ahead;
    for (std::size_t k = 0; k < objects.size(); ++k) {
      const MapObject& object = objects[k];
      const FootprintRing footprint = Footprint(object.below, object.distance, options.min_el);
      if (!footprint.edge.empty()) {
        AddTurns(map, FootprintArea(footprint, object.below.lat), true, &areas);
        // The edge alone is stroked: the way round the pole is the map's border.
        AddTurns(map, footprint.edge, !footprint.round_a_pole, &edges);
      }
      // One orbit either side: the period from the mean motion (rad/min).
      const double minutes = options.track_minutes.value_or(360.0 * kDegree / object.stored->xno);
      const double span = std::min(minutes, 10080.0) * 60.0;
      // The track's moments, behind and ahead in turn, evaluated in one call.
      std::vector<std::int64_t> times;
      for (int i = 0; i <= kTrackSamples; ++i) {
        const double offset = span * i / kTrackSamples;
        for (const bool forward : {false, true}) {
          const double t = static_cast<double>(clock) + (forward ? offset : offset - span);
          times.push_back(static_cast<std::int64_t>(std::llround(t)));
        }
      }
      std::vector<ZvSatelliteData> track(times.size());
      RecordsAt(orbits[k], times, track);
      std::vector<GroundPoint> before, after;
      for (std::size_t j = 0; j < track.size(); ++j) {
        if (StatusOf(track[j]) != EvaluationStatus::ok) continue;
        (j % 2 == 1 ? after : before).push_back(GroundOf(track[j], options.geodetic));
      }
      past += TrackPath(map, before);
      ahead += TrackPath(map, after);
    }
    svg.Add("<path class=\"footprints\" fill=\"" + std::string(kTrack) +
            "\" fill-opacity=\"0.12\" d=\"" + areas + "\"/>");
    svg.Add("<path class=\"footprint-edges\" fill=\"none\" stroke=\"" + std::string(kTrack) +
            "\" stroke-opacity=\"0.6\" stroke-width=\"1\" d=\"" + edges + "\"/>");
    svg.Add("<path class=\"tracks-behind\" fill=\"none\" stroke=\"" + std::string(kTrack) +
            "\" stroke-width=\"1.2\" stroke-dasharray=\"4 3\" stroke-opacity=\"0.8\" d=\"" + past +
            "\"/>");
    svg.Add("<path class=\"tracks-ahead\" fill=\"none\" stroke=\"" + std::string(kTrack) +
            "\" stroke-width=\"1.6\" d=\"" + ahead + "\"/>");
  }

  // Every marker first, then the names where they cover none of them.
  struct Placed {
    std::string marker, name;
    double x, y, r;
    const char *fill, *stroke, *text_colour;
  };
  std::vector<Placed> placed;
  placed.push_back(
      {"sun", "Sun", map.X(sun_below.lon), map.Y(sun_below.lat), 9, kSun, "#9a6a00", "#6a4a00"});
  if (options.moon) {
    const GroundPoint below = GroundOf(moon, options.geodetic);
    placed.push_back(
        {"moon", "Moon", map.X(below.lon), map.Y(below.lat), 8, kMoon, "#505050", "#404040"});
  }
  for (const NamedStation& s : stations) {
    placed.push_back({"station:" + s.name, s.name, map.X(s.station.longitude * kDegreesPerRadian),
                      map.Y(s.station.latitude * kDegreesPerRadian), 5, kStation, "#ffffff",
                      kStation});
  }
  for (const MapObject& object : objects) {
    placed.push_back({"object:" + std::to_string(object.stored->sat_id),
                      PrintableName(object.stored->name), map.X(object.below.lon),
                      map.Y(object.below.lat), 4.5, kObject, "#000000", "#000000"});
  }
  LabelPlacer labels(map.width, map.height);
  for (const Placed& p : placed) {
    svg.Add(Circle(p.marker, p.x, p.y, p.r, p.fill, p.stroke, 1.5));
    labels.TakeMarker(p.x, p.y, p.r);
  }
  for (const Placed& p : placed) {
    svg.Add(labels.Place(p.x, p.y, p.r, p.name, 12, LabelAttributes(p.text_colour)));
  }

  // The title and the legend over the map's lower left corner, where the
  // Southern Ocean leaves room.
  const double box_height = 16.0 * (tracks ? 6 : 4) + 12;
  const double top = map.height - box_height - 18;
  std::string legend = "<g font-size=\"12\" fill=\"#102030\">";
  legend += "<rect x=\"8\" y=\"" + SvgNumber(top) + "\" width=\"330\" height=\"" +
            SvgNumber(box_height) + "\" rx=\"4\" fill=\"#ffffff\" fill-opacity=\"0.85\"/>";
  double y = top + 18;
  legend += "<text x=\"16\" y=\"" + SvgNumber(y) + "\" font-weight=\"bold\">" +
            XmlEscaped(when + ", " + std::to_string(objects.size()) +
                       (objects.size() == 1 ? " object" : " objects")) +
            "</text>";
  auto entry = [&](const std::string& symbol, const std::string& text) {
    y += 16;
    legend +=
        symbol + "<text x=\"40\" y=\"" + SvgNumber(y + 4) + "\">" + XmlEscaped(text) + "</text>";
  };
  auto dot = [&](const char* fill, const char* stroke) {
    return "<circle cx=\"24\" cy=\"" + SvgNumber(y + 16) + "\" r=\"5\" fill=\"" + fill +
           "\" stroke=\"" + stroke + "\" stroke-width=\"1.5\"/>";
  };
  entry(dot(kSun, "#9a6a00"), "Sun overhead; shade: twilight, night below -6\xC2\xB0");
  entry(dot(kStation, "#ffffff"), "station");
  entry(dot(kObject, "#000000"), "object at the clock time");
  if (tracks) {
    char text[96];
    std::snprintf(text, sizeof text, "track ahead (dashed: behind)%s",
                  options.track_minutes ? "" : ", one orbit");
    entry("<path d=\"M14 " + SvgNumber(y + 16) + "H34\" stroke=\"" + kTrack +
              "\" stroke-width=\"1.6\"/>",
          text);
    std::snprintf(text, sizeof text, "footprint: seen at %g\xC2\xB0 or more", options.min_el);
    entry("<rect x=\"16\" y=\"" + SvgNumber(y + 11) + "\" width=\"16\" height=\"10\" fill=\"" +
              kTrack + "\" fill-opacity=\"0.15\" stroke=\"" + kTrack + "\"/>",
          text);
  }
  svg.Add(legend + "</g>");

  if (!WriteTextFile(options.map_file, svg.Text(), &error)) return Fail(1, error);
  return 0;
}

}  // namespace tletrack::cli
