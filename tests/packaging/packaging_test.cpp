// What is installed beside the program: the bash completion and the man
// page must know every option the program knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tmux_session.h"

namespace tletrack {
namespace {

using testing_support::Lines;
using testing_support::Output;
using testing_support::Quoted;
using testing_support::RunProgram;

const std::string kRoot = std::string(TLETRACK_SAMPLE_DATA) + "/..";
const std::string kProgram = TLETRACK_EXE;

std::set<std::string> LongOptionsOfHelp() {
  const std::string help = RunProgram({"--help"}).out;
  std::set<std::string> options;
  static const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  return options;
}

// What the completion offers for the words typed so far (the last one is
// the word being completed), run from the source tree.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  std::string array = Quoted(kProgram);
  for (const std::string& word : words) array += " " + Quoted(word);
  const std::string script = "cd " + Quoted(kRoot) +
                             " && . packaging/tletrack.bash-completion && " + "COMP_WORDS=(" +
                             array + ") && COMP_CWORD=" + std::to_string(words.size()) +
                             " && _tletrack && " + "printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::vector<std::string> offered = Lines(Output("bash -c " + Quoted(script) + " 2>&1"));
  offered.erase(std::remove(offered.begin(), offered.end(), ""), offered.end());
  std::sort(offered.begin(), offered.end());
  return offered;
}

using Offer = std::vector<std::string>;

TEST(BashCompletion, OffersTheOptionWordsTheValuesAndTheFiles) {
  struct Case {
    std::vector<std::string> words;
    Offer offered;
  };
  const Case cases[] = {
      {{""},
       {"aos", "best", "better", "geodetic", "keps", "moon", "station", "subsat", "sun", "wide"}},
      {{"be"}, {"best", "better"}},
      {{"--passes", "s"}, {"station", "subsat", "sun"}},
      {{"--format", ""}, {"csv", "json"}},
      {{"--format", "=", "j"}, {"json"}},  // --format=j as bash splits it
      {{"--sort", ""}, {"time"}},
      {{"--clock", "n"}, {"now"}},
      {{"--from", ""}, {"now"}},
      {{"--jobs", ""}, {}},
      {{"--max-age", ""}, {}},
      {{"--select", ""}, {}},
      {{"keps", "tests/data/reference"}, {"tests/data/reference.tle"}},
      {{"--", "station", "data/stat"}, {"data/station.txt"}},
      {{"--", "--"}, {}},  // no options after "--"
      {{"--", "--format", ""},
       Offer{"aos", "best", "better", "geodetic", "keps", "moon", "station", "subsat", "sun",
             "wide"}},
      {{"--ver"}, {"--version"}},
  };
  for (const Case& c : cases) {
    std::string typed;
    for (const std::string& word : c.words) typed += "[" + word + "]";
    EXPECT_EQ(Complete(c.words), c.offered) << typed;
  }
}

TEST(BashCompletion, OffersEveryLongOptionOfTheHelpAndTheShortOnes) {
  const std::set<std::string> options = LongOptionsOfHelp();
  ASSERT_GT(options.size(), 20u);
  std::set<std::string> expected = options;
  expected.insert("-h");
  expected.insert("--");
  const Offer offered = Complete({"-"});
  EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), expected);
}

TEST(ManPage, NamesEveryOptionOfTheHelpAsRoffReadsIt) {
  const std::string page = kProgram.substr(0, kProgram.rfind('/')) + "/tletrack.1";
  if (Output("command -v man").empty()) GTEST_SKIP() << "man is not installed";
  const std::string text = Output("MANWIDTH=100 man -l " + Quoted(page) + " 2>&1");
  ASSERT_NE(text.find("SYNOPSIS"), std::string::npos) << text;
  for (const std::string& option : LongOptionsOfHelp()) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  for (const char* word : {"-h", "better", "best", "subsat", "geodetic", "wide", "keps FILE",
                           "station FILE", "NO_COLOR", "EXIT STATUS"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace tletrack
