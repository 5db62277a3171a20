// keps URL through the real program against a server on 127.0.0.1 that the
// tests start: the cache, revalidation, and every fault with and without a
// good copy at hand.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "cli/element_cache.h"
#include "cli/element_fetch.h"
#include "cli/options.h"
#include "cli/time_text.h"
#include "support/loopback_http_server.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace tletrack {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::LoopbackHttpServer;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::Slurp;

const std::string kSample = std::string(TLETRACK_SAMPLE_DATA) + "/sample.tle";
const std::string kReference = std::string(TLETRACK_TEST_DATA) + "/reference.tle";
const std::string kStation = std::string(TLETRACK_SAMPLE_DATA) + "/station.txt";
const char* const kClock = "2026-12-22T03:00:00Z";

HttpReply Serve(const std::string& body, const std::string& type = "text/plain") {
  HttpReply reply;
  reply.headers = {{"Content-Type", type}};
  reply.body = body;
  return reply;
}

HttpReply Status(int status, const char* reason) {
  HttpReply reply = Serve(std::string("<html><body>") + reason + "</body></html>", "text/html");
  reply.status = status;
  reply.reason = reason;
  return reply;
}

HttpReply Redirect(const std::string& location) {
  HttpReply reply = Status(302, "Found");
  reply.headers.push_back({"Location", location});
  return reply;
}

// Every test has a cache of its own, no proxy between it and 127.0.0.1, and
// a short transfer timeout so that a server that never answers costs 2 s.
class KepsUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "tletrack_cache_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    SetEnv("XDG_CACHE_HOME", root_);
    SetEnv("TLETRACK_TRANSFER_TIMEOUT", "2");
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                              "ALL_PROXY"}) {
      SetEnv(proxy, std::nullopt);
    }
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(root_);
  }

  void SetEnv(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  std::string CacheDirectory() const { return root_ + "/tletrack"; }

  // Names of the files in the cache that end in `suffix` or hold `infix`.
  std::vector<std::string> CacheFiles(const std::string& part) const {
    std::vector<std::string> names;
    if (!std::filesystem::exists(CacheDirectory())) return names;
    for (const auto& entry : std::filesystem::directory_iterator(CacheDirectory())) {
      const std::string name = entry.path().filename().string();
      if (name.find(part) != std::string::npos) names.push_back(name);
    }
    return names;
  }

  std::string CachedBody() const {
    const std::vector<std::string> bodies = CacheFiles(".elements");
    return bodies.size() == 1 ? Slurp(CacheDirectory() + "/" + bodies[0]) : "";
  }

  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

std::vector<std::string> Ephemeris(const std::string& keps, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--ephemeris", "better", "keps", keps, "--tsince", "0,360"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST_F(KepsUrl, EveryModeGivesFromAUrlWhatItGivesFromTheFile) {
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kSample)); });
  const std::string url = server.Url("/feeds/sample.tle?name=../../keps.dat");
  const std::vector<std::vector<std::string>> modes = {
      {"--ephemeris", "best", "--tsince", "0,360,1440"},
      {"--once", "aos", "station", kStation, "--clock", kClock},
      {"--once", "--format", "json", "station", kStation, "--clock", kClock},
      {"--passes", "better", "station", kStation, "--from", kClock, "--days", "1"},
  };
  for (const std::vector<std::string>& mode : modes) {
    std::vector<std::string> from_file = mode, from_url = mode;
    from_file.insert(from_file.end(), {"keps", kSample});
    from_url.insert(from_url.end(), {"keps", url});
    const ProgramResult expected = RunProgram(from_file);
    const ProgramResult r = RunProgram(from_url);
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(r.status, 0) << mode[0] << ": " << r.err;
    EXPECT_EQ(r.err, "") << mode[0];
    EXPECT_EQ(r.out, expected.out) << mode[0];
  }
  // One request filled the cache; the other modes used the copy.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/feeds/sample.tle?name=../../keps.dat");
  EXPECT_EQ(CachedBody(), Slurp(kSample));
  // The names come from a hash, never from the URL.
  for (const std::string& name : CacheFiles("")) {
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{16}\\.(elements|record|lock)"))) << name;
  }
}

TEST_F(KepsUrl, ACopyYoungerThanMaxAgeIsUsedWithoutARequest) {
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kReference)); });
  const ProgramResult first = RunProgram(Ephemeris(server.Url("/reference.tle")));
  ASSERT_EQ(first.status, 0) << first.err;
  for (const char* max_age : {"", "1h", "600"}) {
    std::vector<std::string> extra;
    if (max_age[0] != '\0') extra = {"--max-age", max_age};
    const ProgramResult again = RunProgram(Ephemeris(server.Url("/reference.tle"), extra));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
  }
  EXPECT_EQ(server.Requests().size(), 1u);
  // Another URL is another entry.
  const ProgramResult other = RunProgram(Ephemeris(server.Url("/reference.tle?again")));
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(CacheFiles(".elements").size(), 2u);
}

TEST_F(KepsUrl, AnOlderCopyIsRevalidatedAndKeptOn304AndReplacedOn200) {
  const std::string modified = "Tue, 22 Dec 2026 01:00:00 GMT";
  std::string etag = "\"v1\"";
  std::string body = Slurp(kReference);
  std::mutex lock;
  LoopbackHttpServer server([&](const HttpRequest& request) {
    std::lock_guard<std::mutex> guard(lock);
    HttpReply reply = Serve(body);
    if (request.Header("if-none-match") == etag) reply = Status(304, "Not Modified");
    reply.headers.push_back({"ETag", etag});
    reply.headers.push_back({"Last-Modified", modified});
    return reply;
  });
  const std::string url = server.Url("/reference.tle");
  const ProgramResult first = RunProgram(Ephemeris(url));
  ASSERT_EQ(first.status, 0) << first.err;

  const ProgramResult kept = RunProgram(Ephemeris(url, {"--max-age", "0"}));
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.err, "");
  EXPECT_EQ(kept.out, first.out);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[0].Header("if-none-match"), "");
  EXPECT_EQ(server.Requests()[1].Header("if-none-match"), "\"v1\"");
  EXPECT_EQ(server.Requests()[1].Header("if-modified-since"), modified);
  EXPECT_EQ(CachedBody(), Slurp(kReference));

  {
    std::lock_guard<std::mutex> guard(lock);
    etag = "\"v2\"";
    body = Slurp(kSample);
  }
  const ProgramResult replaced = RunProgram(Ephemeris(url, {"--max-age", "0"}));
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.out, RunProgram(Ephemeris(kSample)).out);
  EXPECT_EQ(CachedBody(), Slurp(kSample));
  // The new copy carries the new validator.
  RunProgram(Ephemeris(url, {"--max-age", "0"}));
  ASSERT_EQ(server.Requests().size(), 4u);
  EXPECT_EQ(server.Requests()[3].Header("if-none-match"), "\"v2\"");
}

struct Fault {
  const char* name;
  std::function<HttpReply(const HttpRequest&)> reply;  // empty: nothing listens on the port
  const char* cause;  // the message's end, a regular expression
};

std::vector<Fault> Faults() {
  const std::string good = Slurp(kReference);
  HttpReply cut = Serve(good);
  cut.cut_after = good.size() / 2;
  HttpReply hang;
  hang.hang = true;
  return {
      {"not found", [](const HttpRequest&) { return Status(404, "Not Found"); }, "HTTP 404 Not Found"},
      {"server error", [](const HttpRequest&) { return Status(500, "Internal Server Error"); },
       "HTTP 500 Internal Server Error"},
      {"html page", [](const HttpRequest&) { return Status(200, "OK"); },
       "the answer is an HTML page, not element sets"},
      {"no sets", [](const HttpRequest&) { return Serve("no elements today\n"); },
       "no element sets in the answer"},
      {"cut body", [cut](const HttpRequest&) { return cut; },
       "the answer was cut off after 146 bytes of 292 bytes"},
      {"no answer", [hang](const HttpRequest&) { return hang; }, "no complete answer within 2 s"},
      {"endless redirects",
       [](const HttpRequest& request) { return Redirect(request.target + "x"); },
       "more than 5 redirects"},
      {"redirect to ftp", [](const HttpRequest&) { return Redirect("ftp://127.0.0.1/keps.tle"); },
       "redirected to a URL that is not http or https"},
      {"refused", nullptr, "Connection refused"},
  };
}

// A server for the fault, and the URL to ask; for "refused" the port of a
// server that has stopped.
std::string Escaped(const std::string& text) {
  return std::regex_replace(text, std::regex("[.?*+()\\[\\]]"), "\\$&");
}

std::unique_ptr<LoopbackHttpServer> ServerFor(const Fault& fault, std::string* url) {
  auto server = std::make_unique<LoopbackHttpServer>(
      fault.reply ? fault.reply : [](const HttpRequest&) { return HttpReply{}; });
  *url = server->Url("/elements.tle");
  if (!fault.reply) server->Stop();
  return server;
}

TEST_F(KepsUrl, EachFaultWithoutACopyStopsWithOneLineNamingTheUrlAndTheCause) {
  for (const Fault& fault : Faults()) {
    std::string url;
    const auto server = ServerFor(fault, &url);
    const ProgramResult r = RunProgram(Ephemeris(url));
    EXPECT_EQ(r.status, 2) << fault.name;
    EXPECT_EQ(r.out, "") << fault.name;
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("tletrack: cannot fetch " + Escaped(url) +
                          ": " + fault.cause + "\n")))
        << fault.name << ": " << r.err;
    EXPECT_TRUE(CacheFiles(".elements").empty()) << fault.name;
    EXPECT_TRUE(CacheFiles(".part").empty()) << fault.name;
  }
}

TEST_F(KepsUrl, EachFaultWithACopyWarnsAndGoesOnWithTheCopyUnchanged) {
  const std::string good = Slurp(kReference);
  for (const Fault& fault : Faults()) {
    LoopbackHttpServer server([&good](const HttpRequest&) { return Serve(good); });
    const std::string url = server.Url("/elements.tle");
    const std::string before = cli::IsoTime(std::time(nullptr));
    const ProgramResult first = RunProgram(Ephemeris(url));
    const std::string after = cli::IsoTime(std::time(nullptr));
    ASSERT_EQ(first.status, 0) << first.err;
    // The same URL now meets the fault.
    if (fault.reply) {
      server.SetHandler(fault.reply);
    } else {
      server.Stop();
    }
    const ProgramResult r = RunProgram(Ephemeris(url, {"--max-age", "0"}));
    EXPECT_EQ(r.status, 0) << fault.name << ": " << r.err;
    EXPECT_EQ(r.out, first.out) << fault.name;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(r.err, match,
                                 std::regex("tletrack: using the copy of " + Escaped(url) +
                                            " from ([-0-9T:]+Z): " + fault.cause + "\n")))
        << fault.name << ": " << r.err;
    EXPECT_LE(before, match[1].str());
    EXPECT_LE(match[1].str(), after);
    EXPECT_EQ(Slurp(CacheDirectory() + "/" + cli::CacheKey(url) + ".elements"), good) << fault.name;
    EXPECT_TRUE(CacheFiles(".part").empty()) << fault.name;
  }
}

}  // namespace
}  // namespace tletrack
