// A prepared orbit gives, bit for bit, what the record entry points give:
// over the whole catalogue, in every family, before and long after the
// epoch, status included; and so it does when copied, moved and shared by
// threads.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "propagation/prepared_trackers.h"
#include "propagation/resonance_checkpoints.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

using testing_support::LoadParsed;

constexpr double kDay = 1440.0;
constexpr double kYear = 365.25 * kDay;

// Negative, zero, a fraction of a step, exact multiples of the resonance
// step, one day, a month, years; and one step short of the integrator's
// checkpoint bound and well beyond it.
const std::vector<double> kTimes = {
    -3 * kDay - 17.25, -720.0,           -0.5,      0.0,       100.5, 720.0, kDay,
    30 * kDay,         2 * kYear + 33.3, 9 * kYear, -9 * kYear};

struct FamilyCase {
  Family family;
  int parsed_near, parsed_deep;  // tracker codes of the record path
};
const FamilyCase kFamilies[] = {{Family::sgp, kTrackerSgp, kTrackerSgp},
                                {Family::better, kTrackerSgp4, kTrackerSdp4},
                                {Family::best, kTrackerSgp8, kTrackerSdp8}};

// The record path: RunTracker on a copy with DeltaT set.
ZvSatelliteData RecordPath(const ZvSatelliteData& parsed, int tracker, double tsince) {
  ZvSatelliteData copy = parsed;
  copy.tracker = tracker;
  copy.DeltaT = tsince;
  copy.iflag = 1;
  RunTracker(&copy);
  return copy;
}

// Same bits, so NaN matches NaN of the same kind and -0 does not match 0.
::testing::AssertionResult SameBits(const State& s, const ZvSatelliteData& r) {
  const double want[6] = {r.x, r.y, r.z, r.xdot, r.ydot, r.zdot};
  const double got[6] = {s.position[0], s.position[1], s.position[2],
                         s.velocity[0], s.velocity[1], s.velocity[2]};
  for (int i = 0; i < 6; ++i) {
    if (std::bit_cast<std::uint64_t>(want[i]) != std::bit_cast<std::uint64_t>(got[i])) {
      return ::testing::AssertionFailure()
             << "component " << i << ": orbit " << got[i] << ", record " << want[i];
    }
  }
  if (s.status != StatusOf(r)) {
    return ::testing::AssertionFailure()
           << "status " << StatusText(s.status) << ", record " << StatusText(StatusOf(r));
  }
  return ::testing::AssertionSuccess();
}

const std::vector<ZvSatelliteData>& Catalogue() {
  static const std::vector<ZvSatelliteData> sets = LoadParsed(TLETRACK_CATALOG);
  return sets;
}

TEST(Orbit, MatchesTheRecordPathBitForBitOverTheCatalogueInEveryFamily) {
  ASSERT_EQ(Catalogue().size(), 979u);
  for (const FamilyCase& f : kFamilies) {
    int statuses[3] = {0, 0, 0};
    for (const ZvSatelliteData& parsed : Catalogue()) {
      // The orbit must not read the parser's code: give it a wrong one.
      ZvSatelliteData misleading = parsed;
      misleading.tracker = 7;
      const Orbit orbit(misleading, f.family);
      const int tracker = parsed.tracker == kTrackerSdp4 ? f.parsed_deep : f.parsed_near;
      ASSERT_EQ(orbit.tracker(), tracker) << parsed.sat_id;
      for (const double t : kTimes) {
        const ZvSatelliteData want = RecordPath(parsed, tracker, t);
        const State got = orbit.At(t);
        ASSERT_TRUE(SameBits(got, want)) << parsed.sat_id << " tracker " << tracker << " at " << t;
        ++statuses[static_cast<int>(got.status)];
      }
    }
    // The comparison covers every status, not only good positions.
    EXPECT_GT(statuses[static_cast<int>(EvaluationStatus::ok)], 1000);
    EXPECT_GT(statuses[static_cast<int>(EvaluationStatus::decayed)], 0);
  }
}

TEST(Orbit, RecordAtIsViewpointOnACopyAtThatClockTime) {
  for (const FamilyCase& f : kFamilies) {
    for (const ZvSatelliteData& parsed : Catalogue()) {
      const Orbit orbit(parsed, f.family);
      for (const double days : {-2.0, 0.25, 45.0}) {
        const auto time = static_cast<std::int64_t>(std::floor(orbit.Epoch() + days * 86400.0));
        ZvSatelliteData want = parsed;
        want.tracker = orbit.tracker();
        want.TimeT = time;
        want.iflag = 1;
        Viewpoint(&want);
        const ZvSatelliteData got = orbit.RecordAt(time);
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << parsed.sat_id << " day " << days;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(orbit.MinutesSinceEpoch(time)),
                  std::bit_cast<std::uint64_t>(want.DeltaT));
        ASSERT_TRUE(SameBits(orbit.At(orbit.MinutesSinceEpoch(time)), want)) << parsed.sat_id;
        // Between whole seconds: the same record with its model run on.
        ZvSatelliteData on = want;
        on.DeltaT += 0.3 / 60.0;
        on.iflag = 1;
        RunTracker(&on);
        const ZvSatelliteData got_on = orbit.RecordAt(time, want.DeltaT + 0.3 / 60.0);
        ASSERT_EQ(std::memcmp(&got_on, &on, sizeof on), 0) << parsed.sat_id << " day " << days;
      }
    }
  }
}

TEST(Orbit, SunAndMoonGoToTheirRoutines) {
  for (const int id : {kSunId, kMoonId}) {
    ZvSatelliteData body{};
    body.sat_id = id;
    const Orbit orbit(body, Family::best);
    EXPECT_EQ(orbit.Epoch(), 0.0);
    EXPECT_STREQ(orbit.tracker_name(), id == kSunId ? "SUN" : "MOON");
    const std::int64_t time = 1800000000;
    ZvSatelliteData want = body;
    want.TimeT = time;
    want.iflag = 1;
    Viewpoint(&want);
    const ZvSatelliteData got = orbit.RecordAt(time);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    const State s = orbit.At(orbit.MinutesSinceEpoch(time));
    EXPECT_EQ(s.position[0], want.x);
    EXPECT_EQ(s.status, EvaluationStatus::ok);
  }
}

TEST(Orbit, OfRecordRunsTheCodeTheRecordNames) {
  ZvSatelliteData parsed = testing_support::SetById(TLETRACK_CATALOG, 25544);
  // SDP4 on a near-earth set, as RunTracker would run it.
  parsed.tracker = kTrackerSdp4;
  const Orbit orbit = Orbit::OfRecord(parsed);
  EXPECT_EQ(orbit.tracker(), kTrackerSdp4);
  EXPECT_TRUE(SameBits(orbit.At(90.0), RecordPath(parsed, kTrackerSdp4, 90.0)));
  // A code no model has keeps the record's position.
  parsed.tracker = 9;
  parsed.x = 7000.0;
  const State kept = Orbit::OfRecord(parsed).At(10.0);
  EXPECT_EQ(kept.position[0], 7000.0);
  EXPECT_TRUE(SameBits(kept, RecordPath(parsed, 9, 10.0)));
}

TEST(Orbit, EpochAndMinutesAgree) {
  const ZvSatelliteData parsed = testing_support::SetById(TLETRACK_CATALOG, 25544);
  const Orbit orbit(parsed, Family::better);
  const auto at_epoch = static_cast<std::int64_t>(std::floor(orbit.Epoch()));
  EXPECT_NEAR(orbit.MinutesSinceEpoch(at_epoch), 0.0, 1.0 / 60.0);
  EXPECT_NEAR(orbit.MinutesSinceEpoch(at_epoch + 3600) - orbit.MinutesSinceEpoch(at_epoch), 60.0,
              1e-6);
  // 2018 day 20.92 or so: the epoch of line 1.
  EXPECT_NEAR(orbit.Epoch(), 1514764800.0 + (parsed.KepDay - 1.0) * 86400.0, 1e-3);
  EXPECT_STREQ(orbit.tracker_name(), "SGP4");
}

// Every deep-space set that resonates, whichever family.
std::vector<ZvSatelliteData> ResonantSets() {
  std::vector<ZvSatelliteData> sets;
  for (const ZvSatelliteData& parsed : Catalogue()) {
    if (parsed.tracker != kTrackerSdp4) continue;
    const model::Sdp4Prepared p = model::PrepareSdp4(parsed);
    if (p.usable && p.state.iresfl != 0.0) sets.push_back(parsed);
  }
  return sets;
}

TEST(Orbit, CopiesMovesAndThreadsAllGiveTheRecordPath) {
  std::vector<ZvSatelliteData> sets = ResonantSets();
  ASSERT_GT(sets.size(), 20u);
  // Some near-earth ones too.
  for (int i = 0; i < 40; ++i) sets.push_back(Catalogue()[static_cast<std::size_t>(i) * 7]);
  const std::vector<double> times = {-400 * kDay, -3.5 * kDay, 0.0,      2.25 * kDay,
                                     33 * kDay,   3 * kYear,   9 * kYear};

  std::vector<std::vector<ZvSatelliteData>> want(sets.size());
  std::vector<Orbit> orbits;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const Orbit built(sets[i], Family::better);
    for (const double t : times) want[i].push_back(RecordPath(sets[i], built.tracker(), t));
    Orbit moved = built;                 // a copy, sharing nothing it could change
    orbits.push_back(std::move(moved));  // and a move into the vector
  }
  const std::vector<Orbit> copies = orbits;  // shares the checkpoints still to fill

  constexpr int kThreads = 6;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      const std::vector<Orbit>& mine = n % 2 == 0 ? orbits : copies;
      // Each thread walks the times in its own order, so fills race.
      for (std::size_t k = 0; k < times.size(); ++k) {
        const std::size_t j = (k * 3 + static_cast<std::size_t>(n)) % times.size();
        for (std::size_t i = 0; i < mine.size(); ++i) {
          if (!SameBits(mine[i].At(times[j]), want[i][j]))
            ++mismatches[static_cast<std::size_t>(n)];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int n = 0; n < kThreads; ++n) EXPECT_EQ(mismatches[static_cast<std::size_t>(n)], 0) << n;
}

TEST(ResonanceCheckpoints, StartingAtAPointGivesTheIntegrationFromTheEpoch) {
  const std::vector<ZvSatelliteData> sets = ResonantSets();
  ASSERT_FALSE(sets.empty());
  for (const ZvSatelliteData& set : {sets.front(), sets.back()}) {
    const model::Sdp4Prepared p = model::PrepareSdp4(set);
    const model::ResonanceCheckpoints points(&p.state);
    for (const double t : {720.0, 1440.5, -1440.0, -2000.0, 50000.0}) {
      model::ResonancePoint from{};
      ASSERT_TRUE(points.Before(t, &from)) << t;
      // The point is where the integration towards t stops.
      EXPECT_EQ(from.atime, std::copysign(720.0 * model::ResonanceSteps(t), t)) << t;
      ZvSatelliteData fresh{}, started{};
      model::EvaluateSdp4(set, p, t, nullptr, &fresh);
      model::EvaluateSdp4(set, p, t, &from, &started);
      EXPECT_EQ(std::memcmp(&fresh.x, &started.x, 6 * sizeof(double)), 0) << t;
    }
    model::ResonancePoint none{};
    EXPECT_FALSE(points.Before(719.5, &none));
    EXPECT_FALSE(points.Before(0.0, &none));
    EXPECT_FALSE(points.Before(std::nan(""), &none));
  }
}

TEST(ResonanceCheckpoints, KeepAtMostTheirBoundAndFillOnlyAsFarAsAsked) {
  const model::Sdp4Prepared p = model::PrepareSdp4(ResonantSets().front());
  const model::ResonanceCheckpoints points(&p.state);
  model::ResonancePoint from{};
  ASSERT_TRUE(points.Before(10 * 720.0 + 5, &from));
  EXPECT_EQ(points.Filled(model::Direction::forward), 10);
  EXPECT_EQ(points.Filled(model::Direction::backward), 0);
  // Far beyond the bound the last kept point is the start.
  ASSERT_TRUE(points.Before(1.0e8, &from));
  EXPECT_EQ(points.Filled(model::Direction::forward), model::ResonanceCheckpoints::kMostPoints);
  EXPECT_EQ(from.atime, 720.0 * model::ResonanceCheckpoints::kMostPoints);
  ZvSatelliteData fresh{}, started{};
  model::EvaluateSdp4(ResonantSets().front(), p, 1.0e7 + 0.5, nullptr, &fresh);
  ASSERT_TRUE(points.Before(1.0e7 + 0.5, &from));
  model::EvaluateSdp4(ResonantSets().front(), p, 1.0e7 + 0.5, &from, &started);
  EXPECT_EQ(std::memcmp(&fresh.x, &started.x, 6 * sizeof(double)), 0);
}

TEST(ResonanceCheckpoints, StepsCountAsTheIntegratorCounts) {
  EXPECT_EQ(model::ResonanceSteps(0.0), 0);
  EXPECT_EQ(model::ResonanceSteps(719.9999999), 0);
  EXPECT_EQ(model::ResonanceSteps(720.0), 1);
  EXPECT_EQ(model::ResonanceSteps(-720.0), 1);
  EXPECT_EQ(model::ResonanceSteps(std::nextafter(1440.0, 0.0)), 1);
  EXPECT_EQ(model::ResonanceSteps(1440.0), 2);
  EXPECT_EQ(model::ResonanceSteps(720.0 * 6575 + 0.25), 6575);
}

}  // namespace
}  // namespace tletrack
