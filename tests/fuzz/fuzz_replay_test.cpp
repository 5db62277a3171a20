// The fuzz targets' seed corpus and every input kept from a crash or a hang,
// replayed through the same entry functions as ordinary tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "support/run_program.h"

namespace tletrack {
namespace {

namespace fs = std::filesystem;
using Entry = const char* (*)(const std::uint8_t*, std::size_t);

// Every file of fuzz/corpus/NAME and fuzz/regressions/NAME, in name order.
std::vector<fs::path> InputsOf(const std::string& name) {
  std::vector<fs::path> inputs;
  for (const char* folder : {"corpus", "regressions"}) {
    const fs::path directory = fs::path(TLETRACK_FUZZ_DIR) / folder / name;
    if (!fs::is_directory(directory)) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(directory)) {
      if (file.is_regular_file()) inputs.push_back(file.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

void Replay(const std::string& name, Entry entry) {
  const std::vector<fs::path> inputs = InputsOf(name);
  ASSERT_FALSE(inputs.empty()) << "no seed corpus for " << name;
  for (const fs::path& input : inputs) {
    const std::string bytes = testing_support::Slurp(input.string());
    const char* failed = entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(failed, nullptr) << input << ": " << failed;
  }
}

TEST(FuzzReplay, ElementReaderCorpusAndCrashInputsKeepTheirProperties) {
  Replay("element_reader", fuzz::ElementReaderInput);
}

TEST(FuzzReplay, OmmReaderCorpusAndCrashInputsKeepTheirProperties) {
  Replay("omm_reader", fuzz::OmmReaderInput);
}

// Too long for a file of the corpus: JSON nested 100,000 deep (200 KB) once
// overflowed the stack where an unknown value was written out as text.
TEST(FuzzReplay, ElementReadersKeepTheirPropertiesOnJsonNestedFarBeyondTheirBound) {
  const std::string deep = "[{\"MEAN_MOTION\": 15.5, \"X\": " + std::string(100000, '[') +
                           std::string(100000, ']') + "}]";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(deep.data());
  EXPECT_EQ(fuzz::OmmReaderInput(bytes, deep.size()), nullptr);
  EXPECT_EQ(fuzz::ElementReaderInput(bytes, deep.size()), nullptr);
}

TEST(FuzzReplay, ParserCorpusAndCrashInputsKeepTheirProperties) {
  Replay("parser", fuzz::ParserInput);
}

TEST(FuzzReplay, TrackerCorpusAndCrashInputsKeepTheirProperties) {
  Replay("tracker", fuzz::TrackerInput);
}

}  // namespace
}  // namespace tletrack
