// Shared checks of the Sun and the Moon records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "tletrack.h"

namespace tletrack::testing_support {

constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

// Right ascension as the almanacs print it, 0 to 360 degrees.
inline double RightAscensionDegrees(double alpha) {
  const double degrees = alpha * kDegreesPerRadian;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// A zero-filled record of the Sun or the Moon evaluated at `time` by
// `evaluate` (sol or luna).
inline ZvSatelliteData PseudoSatelliteAt(int sat_id, std::int64_t time,
                                         void (*evaluate)(ZvSatelliteData*)) {
  ZvSatelliteData record{};
  record.sat_id = sat_id;
  record.TimeT = time;
  evaluate(&record);
  return record;
}

// The labels and the UTC stamp of an evaluated Sun or Moon.
inline void ExpectLabelled(const ZvSatelliteData& record, const char* name, double year,
                           double NowDay) {
  EXPECT_STREQ(record.name, name);
  EXPECT_STREQ(record.text[0], " Keplerian data not used");
  EXPECT_STREQ(record.text[1], " Keplerian data not used");
  EXPECT_EQ(record.year, year);
  EXPECT_EQ(record.NowDay, NowDay);
}

// Evaluates a clean record and one full of other contents at the same time:
// both must get the same fields, and the one that was used must keep what
// the body does not write (velocity, model time, day count, flags).
inline void ExpectDependsOnTheClockTimeAlone(int sat_id, std::int64_t time,
                                             void (*evaluate)(ZvSatelliteData*)) {
  ZvSatelliteData clean = PseudoSatelliteAt(sat_id, time, evaluate);
  ZvSatelliteData used;
  std::memset(&used, 0x5a, sizeof used);
  used.sat_id = sat_id;
  used.TimeT = time;
  used.iflag = 1;
  const ZvSatelliteData before = used;
  evaluate(&used);
  evaluate(&clean);  // a second call on the same record changes nothing

  EXPECT_STREQ(used.name, clean.name);
  EXPECT_STREQ(used.text[0], clean.text[0]);
  EXPECT_STREQ(used.text[1], clean.text[1]);
  const double ZvSatelliteData::*written[] = {&ZvSatelliteData::x,
                                              &ZvSatelliteData::y,
                                              &ZvSatelliteData::z,
                                              &ZvSatelliteData::year,
                                              &ZvSatelliteData::NowDay,
                                              &ZvSatelliteData::meridian,
                                              &ZvSatelliteData::lat,
                                              &ZvSatelliteData::lon,
                                              &ZvSatelliteData::alt,
                                              &ZvSatelliteData::GeodeticLat,
                                              &ZvSatelliteData::GeodeticAltitude};
  for (const auto field : written) EXPECT_EQ(used.*field, clean.*field);
  EXPECT_EQ(std::memcmp(&used.xdot, &before.xdot, 3 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&used.DeltaT, &before.DeltaT, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&used.ds50, &before.ds50, sizeof(double)), 0);
  // xndt2o to KepDay: the elements, which the bodies do not have.
  EXPECT_EQ(std::memcmp(&used.xndt2o, &before.xndt2o, 10 * sizeof(double)), 0);
  EXPECT_EQ(used.iflag, 1);
  EXPECT_EQ(used.tracker, before.tracker);
}

}  // namespace tletrack::testing_support
