// The README's examples are run as they are written, so that they cannot go
// stale: every command after "$ " must end with status 0, the lines shown
// under it must be what the program writes ("..." stands for lines left
// out), and the set-up commands at the top must be what CI runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/loopback_http_server.h"
#include "support/run_program.h"
#include "support/temp_file.h"
#include "support/tmux_session.h"

namespace tletrack {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::Lines;
using testing_support::LoopbackHttpServer;
using testing_support::Quoted;
using testing_support::Slurp;
using testing_support::TempFile;

const std::string kRoot = std::string(TLETRACK_SAMPLE_DATA) + "/..";
const std::string kTestData = TLETRACK_TEST_DATA;

struct Example {
  int line = 0;                    // of the README, for messages
  std::string command;             // continuation lines kept as written
  std::vector<std::string> shown;  // the lines under it
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The commands of the indented blocks ("    $ ..."), outside fenced code.
std::vector<Example> ExamplesOf(const std::vector<std::string>& lines) {
  std::vector<Example> examples;
  bool fenced = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (StartsWith(lines[i], "```")) fenced = !fenced;
    if (fenced || !StartsWith(lines[i], "    $ ")) continue;
    Example example;
    example.line = static_cast<int>(i) + 1;
    example.command = lines[i].substr(6);
    while (!example.command.empty() && example.command.back() == '\\' && i + 1 < lines.size()) {
      example.command += "\n" + lines[++i];
    }
    while (i + 1 < lines.size() && StartsWith(lines[i + 1], "    ") &&
           !StartsWith(lines[i + 1], "    $ ")) {
      example.shown.push_back(lines[++i].substr(4));
    }
    examples.push_back(example);
  }
  return examples;
}

// The commands of the fenced shell blocks, comments dropped.
std::vector<std::vector<std::string>> ShellBlocksOf(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> blocks;
  bool fenced = false;
  bool shell = false;
  for (const std::string& line : lines) {
    if (StartsWith(line, "```")) {
      fenced = !fenced;
      shell = fenced && line == "```sh";
      if (shell) blocks.emplace_back();
      continue;
    }
    if (!shell) continue;
    std::string command = line.substr(0, line.find('#'));
    while (!command.empty() && command.back() == ' ') command.pop_back();
    if (!command.empty()) blocks.back().push_back(command);
  }
  return blocks;
}

std::vector<std::string> ReadmeLines() { return Lines(Slurp(kRoot + "/README.md")); }

// A command of the live display: it needs a terminal.
bool RunsTheDisplay(const std::string& command) {
  static const std::regex batch("(^|\\s)(--once|--passes|--ephemeris|--help|-h|--version)(\\s|$)");
  return command.find("tletrack ") != std::string::npos && !std::regex_search(command, batch);
}

// Checks `out` against what the README shows: the lines before the first
// "..." open the output; each later line follows in order. Nothing shown
// checks nothing.
void ExpectShown(const std::vector<std::string>& shown, const std::vector<std::string>& out) {
  std::size_t at = 0;
  bool skipping = false;
  for (const std::string& line : shown) {
    if (line == "...") {
      skipping = true;
      continue;
    }
    if (skipping) {
      while (at < out.size() && out[at] != line) ++at;
      ASSERT_LT(at, out.size()) << "not in the output: " << line;
    } else {
      ASSERT_LT(at, out.size()) << "the output ends before: " << line;
      ASSERT_EQ(out[at], line);
    }
    ++at;
  }
  if (!skipping && !shown.empty()) {
    EXPECT_EQ(at, out.size()) << "the output has more lines than shown";
  }
}

TEST(ReadmeExamples, EveryCommandRunsAndWritesTheLinesShown) {
  const std::vector<Example> examples = ExamplesOf(ReadmeLines());
  ASSERT_GE(examples.size(), 8u);
  // The network examples reach a server of the test's own: the feed's
  // address is swapped for it, and each group gets a file of the tests.
  LoopbackHttpServer server([](const HttpRequest& request) {
    HttpReply reply;
    reply.body = Slurp(kTestData + (request.target.find("GROUP=noaa") != std::string::npos
                                        ? "/catalog-2018.omm.json"
                                        : "/stations-group.omm.json"));
    return reply;
  });
  char cache[] = "/tmp/tletrack_readme_XXXXXX";
  ASSERT_NE(::mkdtemp(cache), nullptr);
  const std::string program = TLETRACK_EXE;
  std::string preamble = "export PATH=" + Quoted(program.substr(0, program.rfind('/'))) +
                         ":\"$PATH\"\nexport XDG_CACHE_HOME=" + Quoted(cache) + "\ncd " +
                         Quoted(kRoot) + "\n";
  int displays = 0;
  for (const Example& example : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(example.line) + ": " + example.command);
    const std::string command =
        std::regex_replace(example.command, std::regex("https://celestrak\\.org"), server.Url(""));
    // Variables are set for the commands after them.
    if (std::regex_match(command, std::regex("[A-Z_]+='[^']*'"))) {
      EXPECT_TRUE(example.shown.empty());
      preamble += command + "\n";
      continue;
    }
    const TempFile script(preamble + command + "\n", ".sh");
    if (RunsTheDisplay(command)) {
      ++displays;
      EXPECT_TRUE(example.shown.empty());
      if (!testing_support::TmuxInstalled()) continue;
      testing_support::TmuxSession session(kRoot, "sh " + Quoted(script.path()));
      EXPECT_TRUE(session.WaitForRow(16, "Use arrows")) << session.Tmux("capture-pane -p -t main");
      session.Keys("q");
      EXPECT_EQ(session.ExitLine(), "EXIT=0");
      continue;
    }
    const TempFile out("", ".out"), err("", ".err");
    const int status = std::system(("sh " + Quoted(script.path()) + " >" + Quoted(out.path()) +
                                    " 2>" + Quoted(err.path()) + " </dev/null")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(err.path());
    ExpectShown(example.shown, Lines(Slurp(out.path())));
  }
  EXPECT_GE(displays, 1);
  std::system(("rm -rf " + Quoted(cache)).c_str());
}

TEST(ReadmeExamples, TheReaderOfExamplesSeesCommandsOutputAndElisions) {
  const std::vector<std::string> text = {
      "    tletrack [better|best]",  // a synopsis: no prompt
      "",
      "    $ tletrack --once \\",
      "        --format csv",
      "    id,name",
      "    ...",
      "",
      "```sh",
      "    $ not an example",
      "```",
      "    $ A='b'",
  };
  const std::vector<Example> examples = ExamplesOf(text);
  ASSERT_EQ(examples.size(), 2u);
  EXPECT_EQ(examples[0].line, 3);
  EXPECT_EQ(examples[0].command, "tletrack --once \\\n        --format csv");
  EXPECT_EQ(examples[0].shown, (std::vector<std::string>{"id,name", "..."}));
  EXPECT_EQ(examples[1].command, "A='b'");
  EXPECT_TRUE(RunsTheDisplay("tletrack better aos keps x"));
  EXPECT_FALSE(RunsTheDisplay("curl -s x | tletrack --once keps -"));
  EXPECT_FALSE(RunsTheDisplay("TZ=UTC tletrack --passes keps x"));
}

TEST(ReadmeExamples, TheSetUpCommandsComeFirstAndCiRunsThemAndTheInstall) {
  const std::vector<std::string> lines = ReadmeLines();
  const std::vector<std::vector<std::string>> blocks = ShellBlocksOf(lines);
  ASSERT_GE(blocks.size(), 2u);
  // Nothing to run comes before the two set-up commands.
  EXPECT_EQ(blocks[0], (std::vector<std::string>{"scripts/run.sh", "scripts/test.sh"}));
  const std::vector<Example> examples = ExamplesOf(lines);
  ASSERT_FALSE(examples.empty());
  std::size_t first_fence = 0;
  while (first_fence < lines.size() && !StartsWith(lines[first_fence], "```")) ++first_fence;
  EXPECT_LT(static_cast<int>(first_fence), examples[0].line);
  const std::string ci = Slurp(kRoot + "/.ci/run") + Slurp(kRoot + "/scripts/install-check.sh");
  for (const std::vector<std::string>& block : blocks) {
    for (std::string command : block) {
      // DIR is the reader's choice of place.
      if (command.size() > 4 && command.compare(command.size() - 4, 4, " DIR") == 0) {
        command.resize(command.size() - 4);
      }
      EXPECT_NE(ci.find(command), std::string::npos) << "CI does not run: " << command;
    }
  }
  const std::string readme = Slurp(kRoot + "/README.md");
  EXPECT_NE(readme.find("`build/tletrack`"), std::string::npos);
  EXPECT_NE(readme.find("cmake --install build --prefix DIR"), std::string::npos);
}

}  // namespace
}  // namespace tletrack
