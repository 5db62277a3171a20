// The ephemeris text as the program wrote it while printf formatted its
// numbers and times, kept in tests/data/golden: the writer must match it byte
// for byte. (When a tracker's results change on purpose, the files are made
// again from a build whose writer is known to agree.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace tletrack {
namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::Slurp;

const std::string kGolden = std::string(TLETRACK_TEST_DATA) + "/golden/";
const std::string kReference = std::string(TLETRACK_TEST_DATA) + "/reference.tle";
const std::string kSample = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";

TEST(EphemerisText, IsByteForByteWhatPrintfWrote) {
  const std::vector<std::string> tsince = {"--tsince", "0,360,720,1080,1440,-1440,1e6"};
  const std::vector<std::string> clock = {
      "--from", "2026-12-22T00:00:00Z", "--to", "2026-12-22T01:00:00Z", "--step", "900"};
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> times;
    const char* golden;
  };
  const Case cases[] = {
      {{"better", "keps", kReference}, tsince, "ephemeris_reference_tsince.csv"},
      {{"best", "keps", kReference, "--format", "json"}, tsince, "ephemeris_reference_tsince.json"},
      {{"better", "sun", "moon", "keps", kSample}, clock, "ephemeris_sample_clock.csv"},
      {{"sun", "moon", "keps", kSample, "--format", "json"}, clock, "ephemeris_sample_clock.json"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--ephemeris"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    args.insert(args.end(), c.times.begin(), c.times.end());
    const ProgramResult r = RunProgram(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string expected = Slurp(kGolden + c.golden);
    ASSERT_FALSE(expected.empty()) << c.golden;
    EXPECT_TRUE(r.out == expected) << c.golden << " differs:\n" << r.out;
  }
}

}  // namespace
}  // namespace tletrack
