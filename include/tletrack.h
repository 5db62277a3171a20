// tletrack: NORAD two-line element sets, time scales, the five analytical
// trackers, sub-satellite point, look angles, Sun, Moon and horizon crossings.
//
// Every function works on the record it is handed and on nothing else: the
// library keeps no state between calls and may be used from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tletrack {

// Tracker codes held in ZvSatelliteData::tracker.
constexpr int kTrackerSgp = 0;
constexpr int kTrackerSgp4 = 1;
constexpr int kTrackerSdp4 = 2;
constexpr int kTrackerSgp8 = 3;
constexpr int kTrackerSdp8 = 4;

// Identifiers of the pseudo-satellites.
constexpr int kSunId = -1;
constexpr int kMoonId = -2;

// One tracked object: element text, mean elements in model units, the
// chosen tracker, the moment to evaluate and every result of an evaluation.
// Plain data without pointers, so a record copies by value.
struct ZvSatelliteData {
  int sat_id;     // catalogue number; -1 Sun, -2 Moon
  int iflag;      // 1 asks a tracker to (re)compute its epoch constants
  int tracker;    // kTrackerSgp ... kTrackerSdp8
  int group;      // carried, unused
  char name[80];
  char text[2][80];  // element lines 1 and 2 as read, line end included
  std::int64_t TimeT;  // seconds since 1970-01-01 00:00 UTC
  double DeltaT;  // minutes since the element epoch
  double xndt2o;  // rad/min^2
  double xndd6o;  // rad/min^3
  double bstar;   // 1/earth radii
  double xincl;   // rad
  double xnodeo;  // rad
  double eo;
  double omegao;  // rad
  double xmo;     // rad
  double xno;     // rad/min
  double KepDay;  // epoch day of year, 1.0 = 1 January 00:00 UTC
  double NowDay;
  double ds50;    // days since 1950 January 0.0 UTC
  double year;    // years since 1900 (satellites: of the epoch)
  double lat;     // geocentric latitude, rad
  double GeodeticLat;       // rad
  double lon;     // east longitude, rad
  double alt;     // geocentric distance, km
  double GeodeticAltitude;  // height above the ellipsoid, km
  double pitch, roll, yaw;  // carried, unused
  double meridian;  // Greenwich mean sidereal angle, rad
  double x, y, z;           // km, inertial
  double xdot, ydot, zdot;  // km/s
  // 1 when the reader filled sat_id, year, KepDay and the elements itself
  // (an OMM set): KepParser then keeps them and only selects the tracker.
  int elements_given;
};

// ---- Element sets -------------------------------------------------------

// Reads every element set (of any form, see below) from the stream's current
// position to its end, appending one record per set to SatStat in file
// order. Returns the number of sets read, or -1 when the stream reports a
// read error or passes an input bound.
int BulkKepReader(std::FILE* kepfile, std::vector<ZvSatelliteData>* SatStat);

// Opens and reads a whole element file. On failure returns false with the
// system's reason (for example "No such file or directory") in reason.
bool LoadElementFile(const std::string& path, std::vector<ZvSatelliteData>* SatStat,
                     std::string* reason);

// ---- Element input of every form ----------------------------------------
// Two-line and three-line sets, OMM CSV, OMM JSON and OMM XML, chosen by
// content. Input is held in memory, so it is bounded: reading stops with an
// error past kElementInputLimit bytes, or past kElementSearchLimit bytes in
// which nothing looks like an element set (an endless stream of zeros, say).
constexpr std::size_t kElementInputLimit = std::size_t{1} << 30;   // 1 GiB
constexpr std::size_t kElementSearchLimit = std::size_t{1} << 20;  // 1 MiB

enum class ElementForm { none, two_line, omm_csv, omm_json, omm_xml };
const char* ElementFormName(ElementForm form);  // "two-line", "OMM CSV", ...

// An OMM set left out, by its position among the file's sets (1 first).
struct ElementSkip {
  int set;
  std::string why;  // "ECCENTRICITY is not a number"
};

// What the reader noticed; the library prints nothing.
struct ElementReadReport {
  ElementForm form = ElementForm::none;
  std::vector<ElementSkip> skipped;
  int checksum_failures = 0;       // two-line sets kept despite a bad checksum
  int first_checksum_failure = 0;  // catalogue number of the first of them
  std::string hint;  // when no set was found: what the input looks like instead
};

// Every set of the stream (from its position to its end) or of the buffer,
// appended in file order. False with a reason on a read error or when the
// input passes a bound above; a file without sets is not a failure here.
bool ReadElementStream(std::FILE* kepfile, std::vector<ZvSatelliteData>* SatStat,
                       ElementReadReport* report, std::string* reason);
bool ReadElementText(const char* data, std::size_t size, std::vector<ZvSatelliteData>* SatStat,
                     ElementReadReport* report, std::string* reason);
bool LoadElementFile(const std::string& path, std::vector<ZvSatelliteData>* SatStat,
                     ElementReadReport* report, std::string* reason);

// The report's warnings as lines for "tletrack: LINE", the input named by
// `source` ("'keps.txt'", "standard input").
std::vector<std::string> ElementWarnings(const ElementReadReport& report, const std::string& source);

// Searches the stream from its start for the set whose catalogue number is
// SatStat->sat_id. Returns 0 when found, 1 when not.
int KepReader(std::FILE* kepfile, ZvSatelliteData* SatStat);

// Converts the two element lines in text[] to model units and chooses the
// near-earth or deep-space tracker (1 or 2). A record whose elements_given
// is set keeps its elements and only has its tracker chosen.
void KepParser(ZvSatelliteData* Keps);
void SelectTracker(ZvSatelliteData* SatStat);

// Catalogue number of element line 1, columns 3-7: five digits or the
// Alpha-5 form (A0000 = 100000 ... Z9999 = 339999).
int CatalogueNumber(const char* line);

// Whether a two-line line's modulo-10 checksum (column 69: the sum of its
// digits, minus signs counting 1) holds. A line without column 69 holds.
bool ChecksumHolds(const char* line);

// ---- Time ---------------------------------------------------------------

double JD(std::int64_t b);
double thetag(std::int64_t TimeT, int jy, double d, double* nowpds50, double* kepspds50,
              double* kepsthetag);

// ---- Propagation --------------------------------------------------------

void Viewpoint(ZvSatelliteData* Keps);

// Runs the tracker that the record's code names at the DeltaT it holds
// (minutes since epoch), as the models' published test tables are made; any
// other code runs no model. Leaves iflag at 0 and derives the sub-satellite
// fields, as Viewpoint does after its own run.
void RunTracker(ZvSatelliteData* SatStat);
void sgp(ZvSatelliteData* SatStat);
void sgp4(ZvSatelliteData* SatStat);
void sdp4(ZvSatelliteData* SatStat);
void sgp8(ZvSatelliteData* SatStat);
void sdp8(ZvSatelliteData* SatStat);

// Whether an evaluated record can be shown.
enum class EvaluationStatus {
  ok,
  decayed,  // the position lies at or under the Earth's surface
  invalid,  // elements outside the model's domain, or a non-finite result
};
EvaluationStatus StatusOf(const ZvSatelliteData& evaluated);
const char* StatusText(EvaluationStatus status);  // "ok", "decayed", "invalid"

// ---- Geometry and sky ---------------------------------------------------

void globe(ZvSatelliteData* SatStat);
void SatelliteObservation(ZvSatelliteData SatStat, double StationLat, double StationLon,
                          double* azimuth, double* elevation, double* range);
void sol(ZvSatelliteData* Keps);
void luna(ZvSatelliteData* Keps);
std::int64_t AOS_LOS(ZvSatelliteData Keps, std::int64_t StartTime, std::int64_t EndTime,
                     double lat, double lon, int AOS);

}  // namespace tletrack
