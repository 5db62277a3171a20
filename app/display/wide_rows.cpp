#include "display/wide_rows.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "output/table_rows.h"

namespace tletrack::display {

namespace {
// Most objects that rise do so within a few hours: a short search first
// spares the rest of the day's scan.
constexpr std::int64_t kFirstWindow = 4 * 3600;
// Points of a ground track per orbit.
constexpr int kTrackSteps = 240;

std::vector<Orbit> OrbitsOf(const std::vector<ZvSatelliteData>& records) {
  std::vector<Orbit> orbits;
  orbits.reserve(records.size());
  for (const ZvSatelliteData& record : records) orbits.push_back(Orbit::OfRecord(record));
  return orbits;
}

GroundPoint PointOf(const ZvSatelliteData& evaluated) {
  return {evaluated.GeodeticLat * kDegreesPerRadian,
          std::remainder(evaluated.lon * kDegreesPerRadian, 360.0)};
}
}  // namespace

struct WideRows::Kept {
  bool known = false;
  bool found = false;
  std::optional<std::int64_t> aos, los;
  double max_elevation = 0;
  bool visible = false;
  std::int64_t searched_at = 0;
  std::int64_t refresh_at = 0;  // the moment the summary stops holding
};

WideRows::WideRows(const std::vector<ZvSatelliteData>& records, const Observer& observer)
    : observer_(observer),
      batch_(OrbitsOf(records)),
      sun_(Orbit::Sun()),
      kept_(records.size()),
      evaluated_(records.size()),
      values_(records.size()) {
  for (std::size_t i = 0; i < batch_.size(); ++i) epochs_.push_back(batch_[i].Epoch());
}

WideRows::~WideRows() = default;

void WideRows::Evaluate(std::int64_t now) {
  batch_.RecordsAt(now, evaluated_);
  for (std::size_t i = 0; i < evaluated_.size(); ++i) Fill(i, now);
}

void WideRows::Evaluate(std::int64_t now, const std::vector<int>& objects) {
  for (int object : objects) {
    const auto i = static_cast<std::size_t>(object);
    if (i >= evaluated_.size()) continue;
    evaluated_[i] = batch_[i].RecordAt(now);
    Fill(i, now);
  }
}

void WideRows::Fill(std::size_t i, std::int64_t now) {
  const ZvSatelliteData& e = evaluated_[i];
  const Look look = LookOf(observer_, e);
  WideValues& v = values_[i];
  v.id = e.sat_id;
  v.name.assign(e.name, strnlen(e.name, sizeof e.name));
  v.status = cli::RowStatus(e, look);
  v.up = cli::Highlighted(e, look);
  v.azimuth = look.azimuth * kDegreesPerRadian;
  v.elevation = look.elevation * kDegreesPerRadian;
  v.range = look.range;
  v.range_rate = e.sat_id < 0 ? std::nan("") : look.range_rate;
  v.latitude = e.GeodeticLat * kDegreesPerRadian;
  v.longitude = std::remainder(e.lon * kDegreesPerRadian, 360.0);
  v.height = e.GeodeticAltitude;
  v.distance = e.alt;
  v.age_days = e.sat_id < 0 ? std::nan("") : (static_cast<double>(now) - epochs_[i]) / 86400.0;
  Merge(i);
}

int WideRows::UpCount() const {
  int up = 0;
  for (const WideValues& v : values_) up += v.up ? 1 : 0;
  return up;
}

bool WideRows::Due(std::size_t object, std::int64_t now) const {
  const Kept& kept = kept_[object];
  return !kept.known || now >= kept.refresh_at || now < kept.searched_at;
}

void WideRows::Search(std::size_t object, std::int64_t now) {
  const Orbit& orbit = batch_[object];
  Kept kept;
  kept.known = true;
  kept.searched_at = now;
  kept.refresh_at = now + kPassWindow;
  const Time from{now, 0.0}, first_end{now + kFirstWindow, 0.0};
  // Nothing when the object cannot be evaluated now.
  std::vector<Pass> found = FindPasses(orbit, observer_, from, first_end);
  if (found.empty() && StatusOf(orbit.RecordAt(now)) == EvaluationStatus::ok) {
    found = FindPasses(orbit, observer_, first_end, Time{now + kPassWindow, 0.0});
  }
  if (!found.empty()) {
    const Pass& pass = found.front();
    kept.found = true;
    if (pass.rise) kept.aos = pass.rise->time.seconds;
    if (pass.set) {
      kept.los = pass.set->time.seconds;
      kept.refresh_at = pass.set->time.seconds;
    }
    kept.max_elevation = pass.summit.elevation * kDegreesPerRadian;
    kept.visible = pass.visible;
  }
  kept_[object] = kept;
  Merge(object);
}

void WideRows::Merge(std::size_t object) {
  const Kept& kept = kept_[object];
  WideValues& v = values_[object];
  v.pass_known = kept.known;
  v.pass_found = kept.found;
  v.aos = kept.aos;
  v.los = kept.los;
  v.max_elevation = kept.max_elevation;
  v.visible = kept.visible;
}

void WideRows::UpdatePasses(std::int64_t now, const std::vector<int>& first,
                            double budget_seconds) {
  const auto start = std::chrono::steady_clock::now();
  for (int object : first) {
    const auto at = static_cast<std::size_t>(object);
    if (at < kept_.size() && Due(at, now)) Search(at, now);
  }
  const std::size_t count = kept_.size();
  for (std::size_t tried = 0; tried < count; ++tried) {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (spent.count() >= budget_seconds) break;
    if (next_ >= count) next_ = 0;
    if (Due(next_, now)) Search(next_, now);
    ++next_;
  }
}

bool WideRows::PassesComplete(std::int64_t now) const {
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    if (Due(i, now)) return false;
  }
  return true;
}

std::vector<std::vector<GroundPoint>> WideRows::GroundTrack(std::size_t object,
                                                            std::int64_t now) const {
  std::vector<std::vector<GroundPoint>> pieces;
  const Orbit& orbit = batch_[object];
  if (orbit.record().sat_id < 0 || !(orbit.record().xno > 0)) return pieces;
  const double period = 2.0 * std::numbers::pi / orbit.record().xno * 60.0;  // seconds
  // The track's moments, evaluated in one call.
  std::vector<std::int64_t> times;
  for (int step = -kTrackSteps; step <= kTrackSteps; ++step) {
    times.push_back(now + static_cast<std::int64_t>(std::lround(period * step / kTrackSteps)));
  }
  std::vector<ZvSatelliteData> track(times.size());
  RecordsAt(orbit, times, track);
  std::vector<GroundPoint> piece;
  for (const ZvSatelliteData& e : track) {
    if (StatusOf(e) != EvaluationStatus::ok) {
      if (piece.size() > 1) pieces.push_back(piece);
      piece.clear();
      continue;
    }
    const GroundPoint p = PointOf(e);
    if (!piece.empty() && std::fabs(p.longitude - piece.back().longitude) > 180.0) {
      if (piece.size() > 1) pieces.push_back(piece);
      piece.clear();
    }
    piece.push_back(p);
  }
  if (piece.size() > 1) pieces.push_back(piece);
  return pieces;
}

GroundPoint WideRows::SunPoint(std::int64_t now) const { return PointOf(sun_.RecordAt(now)); }

GroundPoint WideRows::StationPoint() const {
  return {observer_.station.latitude * kDegreesPerRadian,
          observer_.station.longitude * kDegreesPerRadian};
}

}  // namespace tletrack::display
