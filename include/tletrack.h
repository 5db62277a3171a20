// tletrack: NORAD two-line element sets, time scales, the five analytical
// trackers, sub-satellite point, look angles, Sun, Moon and horizon crossings.
//
// Every function works on the record it is handed and on nothing else: the
// library keeps no state between calls and may be used from several threads.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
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
};

// ---- Element sets -------------------------------------------------------

// Reads every element set from the stream's current position to its end,
// appending one record per set to SatStat in file order. Returns the number
// of sets read, or -1 when the stream reports a read error.
int BulkKepReader(std::FILE* kepfile, std::vector<ZvSatelliteData>* SatStat);

// Opens and reads a whole element file. On failure returns false with the
// system's reason (for example "No such file or directory") in reason.
bool LoadElementFile(const std::string& path, std::vector<ZvSatelliteData>* SatStat,
                     std::string* reason);

// Searches the stream from its start for the set whose catalogue number is
// SatStat->sat_id. Returns 0 when found, 1 when not.
int KepReader(std::FILE* kepfile, ZvSatelliteData* SatStat);

// Converts the two element lines in text[] to model units and chooses the
// near-earth or deep-space tracker (1 or 2).
void KepParser(ZvSatelliteData* Keps);
void SelectTracker(ZvSatelliteData* SatStat);

// Catalogue number of element line 1, columns 3-7: five digits or the
// Alpha-5 form (A0000 = 100000 ... Z9999 = 339999).
int CatalogueNumber(const char* line);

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

// ---- Prepared orbits ----------------------------------------------------

// The tracker family, as the option words choose it: SGP for every period,
// "better" SGP4/SDP4, "best" SGP8/SDP8 (the deep-space model from a period of
// 225 minutes on).
enum class Family { sgp, better, best };

// One evaluation: inertial position (km) and velocity (km/s), and whether
// they can be used; the numbers are NaN (invalid) or 0 (decayed) otherwise.
struct State {
  std::array<double, 3> position;
  std::array<double, 3> velocity;
  EvaluationStatus status;
};

// A record's orbit prepared once: the tracker's epoch terms (and the
// deep-space constants) are computed in the constructor, so an evaluation
// costs only the time-dependent part. Results are bit for bit those of the
// record entry points. At and the other members are const and may be called
// from many threads on the same orbit. A copy shares the prepared state;
// resonant deep-space orbits fill integrator checkpoints on demand (at most
// 256 KB per orbit, see README).
class Orbit {
 public:
  // `parsed` holds KepParser's elements; the family and the period choose
  // the tracker, the record's own tracker code is not read. A Sun or Moon
  // record (sat_id -1, -2) gives their routines, with the epoch at clock 0.
  Orbit(const ZvSatelliteData& parsed, Family family);
  // The tracker the record's code names, as RunTracker and Viewpoint run it
  // (any other code keeps the record's position).
  static Orbit OfRecord(const ZvSatelliteData& record);

  // Position and velocity at `minutes_since_epoch`, as RunTracker leaves a
  // copy of the record with that DeltaT, and the status StatusOf gives it.
  State At(double minutes_since_epoch) const;
  // The whole record as Viewpoint leaves a copy evaluated at clock time
  // TimeT: model time, position, velocity and the sub-satellite point.
  ZvSatelliteData RecordAt(std::int64_t TimeT) const;

  // The element epoch as clock time (seconds since 1970, with fraction);
  // NaN when the epoch year is one no calendar holds.
  double Epoch() const;
  // Minutes from the epoch to TimeT, as Viewpoint derives DeltaT.
  double MinutesSinceEpoch(std::int64_t TimeT) const;
  // The tracker code in use (kTrackerSgp ... kTrackerSdp8), and its name
  // ("SGP" ... "SDP8", "SUN", "MOON").
  int tracker() const;
  const char* tracker_name() const;
  // The record it was built from, with tracker() as its code.
  const ZvSatelliteData& record() const;

  struct Prepared;  // the library's own

 private:
  explicit Orbit(std::shared_ptr<const Prepared> prepared);
  std::shared_ptr<const Prepared> prepared_;
};

// ---- Geometry and sky ---------------------------------------------------

void globe(ZvSatelliteData* SatStat);
void SatelliteObservation(ZvSatelliteData SatStat, double StationLat, double StationLon,
                          double* azimuth, double* elevation, double* range);
void sol(ZvSatelliteData* Keps);
void luna(ZvSatelliteData* Keps);
std::int64_t AOS_LOS(ZvSatelliteData Keps, std::int64_t StartTime, std::int64_t EndTime,
                     double lat, double lon, int AOS);

}  // namespace tletrack
