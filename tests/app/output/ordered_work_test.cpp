// --jobs spreads the objects over threads; the output must be the serial
// run's, byte for byte, in every batch mode and format.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/ordered_work.h"
#include "support/run_program.h"

namespace tletrack {
namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;

const std::string kCatalog = TLETRACK_CATALOG;
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";

TEST(ParallelOutput, EveryModeAndFormatWritesTheSerialRunsBytesOverTheCatalogue) {
  const std::vector<std::string> keps = {"sun", "moon", "keps", kCatalog};
  const std::vector<std::string> at_station = {"station", kStation};
  struct Run {
    std::vector<std::string> words;
  };
  std::vector<std::vector<std::string>> runs;
  for (const char* family : {"better", "best", "sgp"}) {
    for (const char* format : {"csv", "json"}) {
      runs.push_back({"--ephemeris", family, "--tsince", "0,720,-1440,1e6", "--format", format});
      runs.push_back({"--ephemeris", family, "--from", "2018-01-20T00:00:00Z", "--to",
                      "2018-01-20T02:00:00Z", "--step", "1800", "--format", format});
    }
  }
  for (const char* format : {"", "csv", "json"}) {
    for (const char* mode : {"better", "aos", "subsat"}) {
      std::vector<std::string> once = {"--once", mode, "--clock", "2018-01-20T00:00:00Z"};
      once.insert(once.end(), at_station.begin(), at_station.end());
      if (*format) once.insert(once.end(), {"--format", format});
      runs.push_back(once);
    }
  }
  for (const char* format : {"csv", "json"}) {
    std::vector<std::string> passes = {"--passes", "better", "--from", "2018-01-20T00:00:00Z",
                                       "--format", format};
    passes.insert(passes.end(), at_station.begin(), at_station.end());
    runs.push_back(passes);
    passes.insert(passes.end(), {"--sort", "time", "--min-el", "5"});
    runs.push_back(passes);
  }
  for (std::vector<std::string> words : runs) {
    words.insert(words.end(), keps.begin(), keps.end());
    std::string trace;
    for (const std::string& word : words) trace += word + " ";
    SCOPED_TRACE(trace);
    words.insert(words.end(), {"--jobs", "1"});
    const ProgramResult serial = RunProgram(words);
    ASSERT_EQ(serial.status, 0) << serial.err;
    ASSERT_GT(serial.out.size(), 1000u);
    for (const char* jobs : {"3", "16"}) {
      words.back() = jobs;
      const ProgramResult parallel = RunProgram(words);
      ASSERT_EQ(parallel.status, 0) << parallel.err;
      EXPECT_TRUE(parallel.out == serial.out) << "--jobs " << jobs << " differs";
    }
  }
}

TEST(OrderedWork, HandsOutUnitsInOrderWhateverTheirCost) {
  for (const int jobs : {1, 2, 7}) {
    std::string written;
    const bool done = cli::ProduceInOrder(
        200, jobs,
        [](std::size_t unit, std::string* text) {
          // Early units cost the most, so that later ones finish first.
          volatile double spin = 0;
          for (std::size_t i = 0; i < (200 - unit) * 2000; ++i) spin = spin + 1.0;
          *text = std::to_string(unit) + ";";
        },
        [&](const std::string& text) {
          written += text;
          return true;
        });
    EXPECT_TRUE(done);
    std::string expected;
    for (int unit = 0; unit < 200; ++unit) expected += std::to_string(unit) + ";";
    EXPECT_EQ(written, expected) << jobs;
  }
}

TEST(OrderedWork, StopsStartingUnitsOnceTheOutputFails) {
  for (const int jobs : {1, 4}) {
    std::atomic<std::size_t> produced{0};
    std::size_t consumed = 0;
    const bool done = cli::ProduceInOrder(
        100000, jobs,
        [&](std::size_t, std::string* text) {
          ++produced;
          *text = "x";
        },
        [&](const std::string&) { return ++consumed < 10; });
    EXPECT_FALSE(done);
    EXPECT_EQ(consumed, 10u);
    // Only the units already under way when it failed were produced.
    EXPECT_LT(produced.load(), 10u + 4u * 4u * static_cast<std::size_t>(jobs) + 1u) << jobs;
  }
}

TEST(OrderedWork, PassesOnAFailureOfAUnitAfterEveryThreadHasStopped) {
  for (const int jobs : {1, 3}) {
    EXPECT_THROW(cli::ProduceInOrder(
                     50, jobs,
                     [](std::size_t unit, std::string*) {
                       if (unit == 17) throw std::runtime_error("unit 17");
                     },
                     [](const std::string&) { return true; }),
                 std::runtime_error)
        << jobs;
  }
}

}  // namespace
}  // namespace tletrack
