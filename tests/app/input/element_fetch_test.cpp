// keps URL through the real program against a server on 127.0.0.1 that the
// tests start: the cache, revalidation, and every fault with and without a
// good copy at hand.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include <thread>
#include <vector>

#include "input/element_cache.h"
#include "input/element_fetch.h"
#include "options/options.h"
#include "options/time_text.h"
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
// short timeouts so that a server that never answers costs a second or two.
class KepsUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "tletrack_cache_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    SetEnv("XDG_CACHE_HOME", root_);
    SetEnv("TLETRACK_CONNECT_TIMEOUT", "1");
    SetEnv("TLETRACK_TRANSFER_TIMEOUT", "2");
    for (const char* proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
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
    if (!std::filesystem::is_directory(CacheDirectory())) return names;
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

// Lines of printable ASCII: nothing a terminal would act on.
bool OnlyPrintable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == '\n' ||
           (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f);
  });
}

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
      {"--follow", "ISS*", "station", kStation, "--clock", kClock, "--for", "0.2", "--interval",
       "0.2"},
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
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{16}\\.(elements|record|lock)")))
        << name;
  }
}

TEST_F(KepsUrl, OmmFeedsAndSelectWorkFromAUrlAsFromTheFile) {
  const std::string data = TLETRACK_TEST_DATA;
  const struct {
    const char* file;
    const char* type;
  } feeds[] = {{"catalog-2018.omm.json", "application/json"},
               {"catalog-2018.omm.xml", "application/xml"},
               {"catalog-2018.omm.csv", "text/csv"}};
  for (const auto& feed : feeds) {
    const std::string path = data + "/" + feed.file;
    LoopbackHttpServer server([&](const HttpRequest&) { return Serve(Slurp(path), feed.type); });
    const std::vector<std::string> select = {"--select", "25544,NOAA*"};
    const ProgramResult expected = RunProgram(Ephemeris(path, select));
    const ProgramResult r = RunProgram(Ephemeris(server.Url("/gp.php?GROUP=active"), select));
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_GT(Lines(expected.out).size(), 3u) << feed.file;
    EXPECT_EQ(r.status, 0) << feed.file << ": " << r.err;
    EXPECT_EQ(r.err, expected.err) << feed.file;
    EXPECT_EQ(r.out, expected.out) << feed.file;
  }
}

TEST_F(KepsUrl, MessagesAboutTheElementsNameTheUrlNotTheCachedCopy) {
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kSample)); });
  const std::string url = server.Url("/sample.tle");
  const ProgramResult r = RunProgram(Ephemeris(url, {"--select", "99999"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tletrack: no element set in '" + url + "' matches --select '99999'\n");
  const ProgramResult some = RunProgram(Ephemeris(url, {"--select", "25544,NOSUCH*"}));
  EXPECT_EQ(some.status, 0) << some.err;
  EXPECT_EQ(some.err, "tletrack: --select 'NOSUCH*' matches no element set in '" + url + "'\n");
  const ProgramResult follow =
      RunProgram({"--follow", "ZARYA*", "keps", url, "station", kStation, "--for", "0.2"});
  EXPECT_EQ(follow.status, 2);
  EXPECT_EQ(follow.err,
            "tletrack: no object in element file '" + url + "' matches --follow 'ZARYA*'\n");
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

TEST_F(KepsUrl, AValidatorWithAControlCharacterIsNeitherKeptNorSentBack) {
  LoopbackHttpServer server([](const HttpRequest&) {
    HttpReply reply = Serve(Slurp(kReference));
    reply.headers.push_back({"ETag", "\"v1\x1b[2J\""});
    reply.headers.push_back({"Last-Modified", "Tue, 22 Dec 2026 01:00:00 GMT\x07"});
    return reply;
  });
  const std::string url = server.Url("/reference.tle");
  ASSERT_EQ(RunProgram(Ephemeris(url)).status, 0);
  const std::string record = Slurp(CacheDirectory() + "/" + cli::CacheKey(url) + ".record");
  EXPECT_TRUE(OnlyPrintable(record)) << record;
  const ProgramResult again = RunProgram(Ephemeris(url, {"--max-age", "0"}));
  EXPECT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].Header("if-none-match"), "");
  EXPECT_EQ(server.Requests()[1].Header("if-modified-since"), "");
}

TEST_F(KepsUrl, ACopyOlderThanMaxAgeIsAskedAbout) {
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kReference)); });
  const std::string url = server.Url("/reference.tle");
  ASSERT_EQ(RunProgram(Ephemeris(url)).status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the copy is now a second old
  const ProgramResult r = RunProgram(Ephemeris(url, {"--max-age", "1s"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(KepsUrl, ACopyChangedSinceItWasStoredIsFetchedAgainAndNeverUsed) {
  const std::string good = Slurp(kSample);
  const std::string expected = RunProgram(Ephemeris(kSample)).out;
  const struct {
    const char* name;
    std::function<void(const std::string& body, const std::string& record)> damage;
  } cases[] = {
      {"cut to half",
       [](const std::string& body, const std::string&) {
         std::filesystem::resize_file(body, std::filesystem::file_size(body) / 2);
       }},
      {"garbage of the same size",
       [&good](const std::string& body, const std::string&) {
         std::ofstream(body, std::ios::binary) << std::string(good.size(), '#');
       }},
      {"another element file",
       [](const std::string& body, const std::string&) {
         std::filesystem::copy_file(kReference, body,
                                    std::filesystem::copy_options::overwrite_existing);
       }},
      {"a link to the same text",
       [this](const std::string& body, const std::string&) {
         std::filesystem::copy_file(body, root_ + "/elsewhere.tle",
                                    std::filesystem::copy_options::overwrite_existing);
         std::filesystem::remove(body);
         std::filesystem::create_symlink(root_ + "/elsewhere.tle", body);
       }},
      {"record lost",
       [](const std::string&, const std::string& record) { std::filesystem::remove(record); }},
  };
  int round = 0;
  for (const auto& c : cases) {
    for (const bool server_fails : {false, true}) {
      LoopbackHttpServer server([&good](const HttpRequest&) { return Serve(good); });
      const std::string url = server.Url("/sample-" + std::to_string(++round) + ".tle");
      ASSERT_EQ(RunProgram(Ephemeris(url)).status, 0);
      const std::string base = CacheDirectory() + "/" + cli::CacheKey(url);
      c.damage(base + ".elements", base + ".record");
      if (server_fails) server.SetHandler([](const HttpRequest&) { return Status(404, "Gone"); });
      const ProgramResult r = RunProgram(Ephemeris(url));  // the copy is fresh, were it whole
      const std::string warning = "tletrack: warning: the copy of " + url +
                                  " in the cache does not match its record: fetching it again\n";
      ASSERT_EQ(server.Requests().size(), 2u) << c.name;
      EXPECT_EQ(server.Requests()[1].Header("if-none-match"), "") << c.name;
      if (server_fails) {
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, warning + "tletrack: cannot fetch " + url + ": HTTP 404 Gone\n") << c.name;
      } else {
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, expected) << c.name;
        EXPECT_EQ(r.err, warning) << c.name;
        EXPECT_FALSE(std::filesystem::is_symlink(base + ".elements")) << c.name;
        EXPECT_EQ(Slurp(base + ".elements"), good) << c.name;
        // Mended: the next run uses it as it is.
        const ProgramResult next = RunProgram(Ephemeris(url));
        EXPECT_EQ(next.err, "") << c.name;
        EXPECT_EQ(server.Requests().size(), 2u) << c.name;
      }
    }
  }
}

TEST_F(KepsUrl, FiveRedirectsAreFollowed) {
  LoopbackHttpServer server([](const HttpRequest& request) {
    // /r5 -> /r4 -> ... -> /r0, which answers.
    const int left = std::stoi(request.target.substr(2));
    return left == 0 ? Serve(Slurp(kReference)) : Redirect("/r" + std::to_string(left - 1));
  });
  const ProgramResult r = RunProgram(Ephemeris(server.Url("/r5")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, RunProgram(Ephemeris(kReference)).out);
  EXPECT_EQ(server.Requests().size(), 6u);
}

struct Fault {
  const char* name;
  std::function<HttpReply(const HttpRequest&)> reply;  // empty: the server has stopped...
  const char* cause;                                   // the message's end, a regular expression
  bool full_queue = false;  // ...and its port is taken by a full listen queue
};

std::vector<Fault> Faults() {
  const std::string good = Slurp(kReference);
  HttpReply cut = Serve(good);
  cut.cut_after = good.size() / 2;
  HttpReply hang;
  hang.hang = true;
  return {
      {"not found", [](const HttpRequest&) { return Status(404, "Not Found"); },
       "HTTP 404 Not Found"},
      // Escapes that would retitle and clear a terminal, a C1 control in
      // UTF-8 and raw, DEL: each reaches the message as a '?'.
      {"reason phrase with escapes",
       [](const HttpRequest&) { return Status(404, "\x1b]0;TITLE\x07\x1b[2J \xc2\x9b\x9b\x7f."); },
       "HTTP 404 \\?\\]0;TITLE\\?\\?\\[2J \\?\\?\\?\\?\\."},
      {"unexpected status with escapes",
       [](const HttpRequest&) { return Status(303, "See \x1b[2J"); },
       "unexpected answer HTTP 303 See \\?\\[2J"},
      {"a header line of a megabyte",
       [](const HttpRequest&) {
         HttpReply reply = Serve("");
         reply.headers.push_back({"X-Padding", std::string(1 << 20, 'a')});
         return reply;
       },
       "a header of the answer is too long"},
      {"server error", [](const HttpRequest&) { return Status(500, "Internal Server Error"); },
       "HTTP 500 Internal Server Error"},
      {"html page", [](const HttpRequest&) { return Status(200, "OK"); },
       "the answer is an HTML page, not element sets"},
      {"no sets", [](const HttpRequest&) { return Serve("no elements today\n"); },
       "no element sets in the answer"},
      {"html page as plain text",
       [](const HttpRequest&) { return Serve("<!DOCTYPE html><html><body>Moved</body></html>\n"); },
       "no element sets in the answer: it looks like an HTML page \\(a saved error page\\?\\), not "
       "element sets"},
      {"a megabyte without a set",
       [](const HttpRequest&) { return Serve(std::string((1 << 20) + 1000, '0')); },
       "the answer is refused: no element set in its first 1 MiB \\(not an element file\\?\\)"},
      {"cut body", [cut](const HttpRequest&) { return cut; },
       "the answer was cut off after 146 bytes of 292 bytes"},
      {"no answer", [hang](const HttpRequest&) { return hang; }, "no complete answer within 2 s"},
      {"endless redirects",
       [](const HttpRequest& request) { return Redirect(request.target + "x"); },
       "more than 5 redirects"},
      {"redirect to ftp", [](const HttpRequest&) { return Redirect("ftp://127.0.0.1/keps.tle"); },
       "redirected to a URL that is not http or https"},
      {"refused", nullptr, "Connection refused"},
      {"no connection", nullptr, "no connection within 1 s", true},
  };
}

std::string Escaped(const std::string& text) {
  return std::regex_replace(text, std::regex("[.?*+()\\[\\]]"), "\\$&");
}

// Has the server meet the fault: a new handler, or its port closed or taken
// by a queue that never accepts.
std::unique_ptr<testing_support::FullListenQueue> Break(LoopbackHttpServer* server,
                                                        const Fault& fault) {
  if (fault.reply) {
    server->SetHandler(fault.reply);
    return nullptr;
  }
  server->Stop();
  return fault.full_queue ? std::make_unique<testing_support::FullListenQueue>(server->port())
                          : nullptr;
}

TEST_F(KepsUrl, EachFaultWithoutACopyStopsWithOneLineNamingTheUrlAndTheCause) {
  for (const Fault& fault : Faults()) {
    LoopbackHttpServer server([](const HttpRequest&) { return HttpReply{}; });
    const std::string url = server.Url("/elements.tle");
    const auto queue = Break(&server, fault);
    const ProgramResult r = RunProgram(Ephemeris(url));
    EXPECT_EQ(r.status, 2) << fault.name;
    EXPECT_EQ(r.out, "") << fault.name;
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("tletrack: cannot fetch " + Escaped(url) + ": " + fault.cause + "\n")))
        << fault.name << ": " << r.err;
    EXPECT_TRUE(CacheFiles(".elements").empty()) << fault.name;
    EXPECT_TRUE(CacheFiles(".part").empty()) << fault.name;
    EXPECT_TRUE(OnlyPrintable(r.err)) << fault.name;
  }
}

TEST_F(KepsUrl, EachFaultWithACopyWarnsAndGoesOnWithTheCopyUnchanged) {
  const std::string good = Slurp(kReference);
  int round = 0;
  for (const Fault& fault : Faults()) {
    LoopbackHttpServer server([&good](const HttpRequest&) { return Serve(good); });
    // A path of its own: a later server may get an earlier one's port, and
    // with it that URL's fresh copy.
    const std::string url = server.Url("/elements-" + std::to_string(++round) + ".tle");
    const std::string before = cli::IsoTime(std::time(nullptr));
    const ProgramResult first = RunProgram(Ephemeris(url));
    const std::string after = cli::IsoTime(std::time(nullptr));
    ASSERT_EQ(first.status, 0) << first.err;
    // The same URL now meets the fault.
    const auto queue = Break(&server, fault);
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
    EXPECT_TRUE(OnlyPrintable(r.err)) << fault.name;
  }
}

// Starts the program without waiting; FinishWithin collects it.
struct Started {
  pid_t pid;
  std::string out_path, err_path;
};

// With `user`, the program runs as that user (the test then runs as root).
Started Start(const std::vector<std::string>& args, const std::string& base,
              std::optional<uid_t> user = std::nullopt) {
  Started started{-1, base + ".out", base + ".err"};
  // Everything is made before the fork: the server's threads keep running.
  std::vector<std::string> copies = args;
  std::string program = TLETRACK_EXE;
  std::vector<char*> argv = {program.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  started.pid = ::fork();
  if (started.pid == 0) {
    const int out = ::open(started.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(started.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) {
      ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return started;
}

// Finish, but a run still going after `guard` seconds is killed and
// reported with status -2: a hang fails the test instead of stopping it.
ProgramResult FinishWithin(const Started& started, int guard) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guard);
  int wstatus = 0;
  while (::waitpid(started.pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(started.pid, SIGKILL);
      ::waitpid(started.pid, &wstatus, 0);
      return {-2, Slurp(started.out_path), Slurp(started.err_path)};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, Slurp(started.out_path),
          Slurp(started.err_path)};
}

TEST_F(KepsUrl, ATimeoutBelowAMillisecondStillEndsTheTransfer) {
  HttpReply hang;
  hang.hang = true;
  const struct {
    const char* variable;
    bool full_queue;   // else the server accepts and never answers
    const char* said;  // the message's end, a regular expression
  } cases[] = {
      {"TLETRACK_TRANSFER_TIMEOUT", false, "no (connection|complete answer) within 0\\.0004 s"},
      {"TLETRACK_TRANSFER_TIMEOUT", true, "no connection within 0\\.0004 s"},
      {"TLETRACK_CONNECT_TIMEOUT", true, "no connection within 0\\.0004 s"},
  };
  for (const auto& c : cases) {
    SetEnv("TLETRACK_CONNECT_TIMEOUT", "1");
    SetEnv("TLETRACK_TRANSFER_TIMEOUT", "2");
    SetEnv(c.variable, "0.0004");
    LoopbackHttpServer server([hang](const HttpRequest&) { return hang; });
    const std::string url = server.Url("/elements.tle");
    std::unique_ptr<testing_support::FullListenQueue> queue;
    if (c.full_queue) {
      server.Stop();
      queue = std::make_unique<testing_support::FullListenQueue>(server.port());
    }
    const ProgramResult r = FinishWithin(Start(Ephemeris(url), root_ + "/run"), 60);
    EXPECT_EQ(r.status, 2) << c.variable << " " << c.full_queue;
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("tletrack: cannot fetch " + Escaped(url) + ": " + c.said + "\n")))
        << r.err;
  }
}

TEST_F(KepsUrl, TwoRunsAtOnceShareOneDownloadAndLeaveAGoodCopy) {
  // A body that takes about a second, so that the runs overlap.
  LoopbackHttpServer server([](const HttpRequest&) {
    HttpReply reply = Serve(Slurp(kSample));
    reply.pieces = 8;
    reply.pause_ms = 120;
    return reply;
  });
  const std::string expected = RunProgram(Ephemeris(kSample)).out;
  // Even with --max-age 0 the run that waited takes what the other fetched
  // meanwhile.
  for (const char* max_age : {"2h", "0"}) {
    const std::string url = server.Url(std::string("/sample.tle?max-age=") + max_age);
    const std::size_t before = server.Requests().size();
    const Started one = Start(Ephemeris(url, {"--max-age", max_age}), root_ + "/one");
    const Started two = Start(Ephemeris(url, {"--max-age", max_age}), root_ + "/two");
    const ProgramResult first = FinishWithin(one, 60), second = FinishWithin(two, 60);
    for (const ProgramResult* r : {&first, &second}) {
      EXPECT_EQ(r->status, 0) << r->err;
      EXPECT_EQ(r->out, expected);
    }
    // One of them waited and said so; no progress either: standard error is a file.
    EXPECT_EQ(first.err + second.err,
              "tletrack: waiting up to 2 s for another run fetching " + url + "\n");
    EXPECT_EQ(server.Requests().size(), before + 1) << max_age;
    EXPECT_EQ(Slurp(CacheDirectory() + "/" + cli::CacheKey(url) + ".elements"), Slurp(kSample));
    EXPECT_TRUE(CacheFiles(".part").empty());
  }
}

// Holds the cache lock of `url` as a stopped or stuck run would.
class HeldLock {
 public:
  HeldLock(const std::string& directory, const std::string& url) {
    std::filesystem::create_directories(directory);
    fd_ = ::open((directory + "/" + cli::CacheKey(url) + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

TEST_F(KepsUrl, ARunThatHoldsTheLockDelaysAnotherOnlyForItsTimeoutAndSaysSo) {
  std::string body = Slurp(kReference);
  bool failing = false;
  std::mutex lock;
  LoopbackHttpServer server([&](const HttpRequest&) {
    std::lock_guard<std::mutex> guard(lock);
    return failing ? Status(404, "Not Found") : Serve(body);
  });
  const std::string url = server.Url("/reference.tle");
  const std::string waiting = "tletrack: waiting up to 2 s for another run fetching " + url + "\n";
  const std::string gave_up =
      "tletrack: another run is still fetching " + url + ": fetching without keeping a copy\n";
  const std::string expected = RunProgram(Ephemeris(kReference)).out;
  {
    // Nothing cached: the run fetches for itself and leaves the cache alone.
    HeldLock held(CacheDirectory(), url);
    ASSERT_TRUE(held.held());
    const ProgramResult r = FinishWithin(Start(Ephemeris(url), root_ + "/run"), 60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, waiting + gave_up);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(CacheFiles(".elements").empty());
    EXPECT_TRUE(CacheFiles(".part").empty());
  }
  ASSERT_EQ(RunProgram(Ephemeris(url)).status, 0);  // now a copy is kept
  ASSERT_EQ(server.Requests().size(), 2u);
  {
    // A fresh copy needs no lock: no wait, no request.
    HeldLock held(CacheDirectory(), url);
    const ProgramResult r = FinishWithin(Start(Ephemeris(url), root_ + "/run"), 60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(server.Requests().size(), 2u);
  }
  {
    // An old copy, and the server fails: the copy serves as for any fault.
    std::lock_guard<std::mutex> guard(lock);
    failing = true;
  }
  {
    HeldLock held(CacheDirectory(), url);
    const ProgramResult r =
        FinishWithin(Start(Ephemeris(url, {"--max-age", "0"}), root_ + "/run"), 60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex(Escaped(waiting + gave_up) + "tletrack: using the copy of " +
                          Escaped(url) + " from [-0-9T:]+Z: HTTP 404 Not Found\n")))
        << r.err;
    EXPECT_EQ(server.Requests().size(), 3u);
  }
}

TEST_F(KepsUrl, RunsAtOnceAgainstAServerThatNeverAnswersDoNotQueue) {
  HttpReply hang;
  hang.hang = true;
  LoopbackHttpServer server([hang](const HttpRequest&) { return hang; });
  const std::string url = server.Url("/elements.tle");
  std::vector<Started> runs;
  for (int i = 0; i < 5; ++i) {
    runs.push_back(Start(Ephemeris(url), root_ + "/run" + std::to_string(i)));
  }
  int waited = 0, gave_up = 0;
  for (const Started& run : runs) {
    const ProgramResult r = FinishWithin(run, 120);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "tletrack: cannot fetch " + url + ": no complete answer within 2 s");
    waited += std::count(lines.begin(), lines.end(),
                         "tletrack: waiting up to 2 s for another run fetching " + url);
    gave_up += std::count(
        lines.begin(), lines.end(),
        "tletrack: another run is still fetching " + url + ": fetching without keeping a copy");
  }
  // One run holds the lock for its whole timeout, so the four others wait.
  // When it lets go, at most one of them can take the lock before its own
  // timeout is over: at least three give up instead of queueing.
  EXPECT_EQ(waited, 4);
  EXPECT_GE(gave_up, 3);
  EXPECT_EQ(server.Requests().size(), 5u);
  EXPECT_TRUE(CacheFiles(".elements").empty());
}

TEST_F(KepsUrl, ASlowTransferSaysNothingWhenStandardErrorIsNotATerminal) {
  SetEnv("TLETRACK_TRANSFER_TIMEOUT", "60");
  LoopbackHttpServer server([](const HttpRequest&) {
    HttpReply reply = Serve(Slurp(kSample));
    reply.pieces = 10;
    reply.pause_ms = 200;  // two seconds in all
    return reply;
  });
  const ProgramResult r = RunProgram(Ephemeris(server.Url("/sample.tle")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, RunProgram(Ephemeris(kSample)).out);
}

TEST_F(KepsUrl, InsecureSaysSoOnStandardError) {
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kReference)); });
  const std::string url = server.Url("/reference.tle");
  const ProgramResult r = RunProgram(Ephemeris(url, {"--insecure"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "tletrack: warning: --insecure: the certificate of " + url + " is not verified\n");
}

TEST_F(KepsUrl, AReadOnlyCacheStillServesItsCopiesAndTheRunFetchesWithoutIt) {
  // Root writes anywhere: the program then runs as nobody, in a cache of
  // nobody's that nobody may only read.
  const bool root = ::geteuid() == 0;
  const std::optional<uid_t> user = root ? std::optional<uid_t>(65534) : std::nullopt;
  std::string body = Slurp(kReference);
  int status = 200;
  std::mutex lock;
  LoopbackHttpServer server([&](const HttpRequest& request) {
    std::lock_guard<std::mutex> guard(lock);
    HttpReply reply = Serve(body);
    reply.headers.push_back({"ETag", "\"v1\""});
    if (status == 304 && request.Header("if-none-match") == "\"v1\"") {
      reply = Status(304, "Not Modified");
    } else if (status == 404) {
      reply = Status(404, "Not Found");
    }
    return reply;
  });
  const std::string url = server.Url("/reference.tle");
  ASSERT_EQ(RunProgram(Ephemeris(url)).status, 0);
  const std::string stored = CacheDirectory() + "/" + cli::CacheKey(url) + ".elements";
  if (root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      ASSERT_EQ(::chown(entry.path().c_str(), *user, *user), 0);
    }
    ASSERT_EQ(::chown(root_.c_str(), *user, *user), 0);
  }
  ASSERT_EQ(::chmod(CacheDirectory().c_str(), 0500), 0);
  const std::string from_reference = RunProgram(Ephemeris(kReference)).out;
  const std::string read_only = "tletrack: warning: cannot keep a copy of " + url +
                                ": cannot create a file in the cache '" + CacheDirectory() +
                                "': Permission denied\n";
  const struct {
    const char* name;
    int status;  // the server's answer
    const char* max_age;
    std::string out, err;  // err: a regular expression
    std::size_t requests;  // made by the run
  } cases[] = {
      {"fresh copy", 200, "2h", from_reference, "", 0},
      {"new body", 200, "0", RunProgram(Ephemeris(kSample)).out, Escaped(read_only), 1},
      {"not modified", 304, "0", from_reference, Escaped(read_only), 1},
      {"server fault", 404, "0", from_reference,
       Escaped(read_only) + "tletrack: using the copy of " + Escaped(url) +
           " from [-0-9T:]+Z: HTTP 404 Not Found\n",
       1},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> guard(lock);
      status = c.status;
      body = Slurp(kSample);
    }
    const std::size_t before = server.Requests().size();
    const ProgramResult r =
        FinishWithin(Start(Ephemeris(url, {"--max-age", c.max_age}), root_ + "/run", user), 60);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << c.name << ": " << r.err;
    EXPECT_EQ(server.Requests().size(), before + c.requests) << c.name;
    EXPECT_EQ(Slurp(stored), Slurp(kReference)) << c.name;
  }
  ::chmod(CacheDirectory().c_str(), 0700);
}

TEST_F(KepsUrl, AUrlWithBlanksIsRefused) {
  const ProgramResult r = RunProgram(Ephemeris("http://127.0.0.1:9/a b.tle"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tletrack: invalid URL 'http://127.0.0.1:9/a b.tle': blanks and control "
            "characters must be percent-encoded\n");
}

TEST_F(KepsUrl, ACacheThatCannotBeTrustedIsLeftAloneAndSaidSo) {
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kReference)); });
  const std::string expected = RunProgram(Ephemeris(kReference)).out;
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const std::string& directory)> spoil;
    const char* problem;
  } cases[] = {
      {"a file in its place",
       [](const std::string& directory) {
         std::filesystem::remove_all(directory);
         std::ofstream(directory) << "not a directory";
       },
       "is not a directory"},
      {"writable by others", [](const std::string& directory) { ::chmod(directory.c_str(), 0777); },
       "may be written by users other than its owner \\(chmod go-w mends that\\)"},
      {"writable by the group",
       [](const std::string& directory) { ::chmod(directory.c_str(), 0770); },
       "may be written by users other than its owner \\(chmod go-w mends that\\)"},
      {"another user's",
       [root](const std::string& directory) {
         if (root) {
           ASSERT_EQ(::chown(directory.c_str(), 65534, 65534), 0);
         }
       },
       "belongs to another user"},
  };
  int round = 0;
  for (const auto& c : cases) {
    if (std::string(c.name) == "another user's" && !root) continue;  // needs chown
    std::filesystem::remove_all(CacheDirectory());
    const std::string url = server.Url("/reference-" + std::to_string(++round) + ".tle");
    ASSERT_EQ(RunProgram(Ephemeris(url)).status, 0);  // a good fresh copy
    const std::size_t before = server.Requests().size();
    c.spoil(CacheDirectory());
    const std::vector<std::string> files = CacheFiles("");
    for (int run = 0; run < 2; ++run) {
      const ProgramResult r = RunProgram(Ephemeris(url));
      EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
      EXPECT_EQ(r.out, expected) << c.name;
      EXPECT_TRUE(
          std::regex_match(r.err, std::regex("tletrack: warning: cannot keep a copy of " +
                                             Escaped(url) + ": the cache directory '" +
                                             Escaped(CacheDirectory()) + "' " + c.problem + "\n")))
          << c.name << ": " << r.err;
    }
    // Neither the copy there nor the folder was used.
    EXPECT_EQ(server.Requests().size(), before + 2) << c.name;
    EXPECT_EQ(CacheFiles(""), files) << c.name;
    std::filesystem::remove_all(CacheDirectory());
  }
}

TEST_F(KepsUrl, WithoutXdgCacheHomeTheCacheIsUnderHome) {
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kReference)); });
  SetEnv("XDG_CACHE_HOME", std::nullopt);
  SetEnv("HOME", root_);
  const ProgramResult r = RunProgram(Ephemeris(server.Url("/reference.tle")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(root_ + "/.cache/tletrack/" +
                                      cli::CacheKey(server.Url("/reference.tle")) + ".elements"));
}

// An HTTPS server on 127.0.0.1 with a self-signed certificate: the tool's
// own test server, serving the files of `directory`.
class SelfSignedHttpsServer {
 public:
  explicit SelfSignedHttpsServer(const std::string& directory) : directory_(directory) {
    const std::string make_certificate =
        "cd " + testing_support::Quoted(directory) +
        " && openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout key.pem -out cert.pem -days 2 >/dev/null "
        "2>&1";
    if (std::system(make_certificate.c_str()) != 0) return;
    const std::string log = directory + "/server.log";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      if (::chdir(directory.c_str()) != 0) ::_exit(127);
      ::execlp("openssl", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem",
               "-key", "key.pem", "-WWW", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // It says where it listens: "ACCEPT 127.0.0.1:PORT".
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::smatch match;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string said = Slurp(log);
      if (std::regex_search(said, match, std::regex("ACCEPT 127\\.0\\.0\\.1:([0-9]+)"))) {
        port_ = std::stoi(match[1].str());
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~SelfSignedHttpsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
  SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

  bool running() const { return port_ != 0; }
  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::string directory_;
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST_F(KepsUrl, AnUnverifiedCertificateIsRefusedUnlessInsecureIsGivenAndSaid) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
  const std::string site = root_ + "/site";
  std::filesystem::create_directory(site);
  std::filesystem::copy_file(kSample, site + "/sample.tle");
  SelfSignedHttpsServer server(site);
  ASSERT_TRUE(server.running());
  const std::string url = server.Url("/sample.tle");

  const ProgramResult refused = RunProgram(Ephemeris(url));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(
      refused.err.rfind(
          "tletrack: cannot fetch " + url + ": the server's certificate cannot be verified: ", 0),
      0u)
      << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1);

  const ProgramResult insecure = RunProgram(Ephemeris(url, {"--insecure"}));
  EXPECT_EQ(insecure.status, 0) << insecure.err;
  EXPECT_EQ(insecure.err,
            "tletrack: warning: --insecure: the certificate of " + url + " is not verified\n");
  EXPECT_EQ(insecure.out, RunProgram(Ephemeris(kSample)).out);
}

// The display on a terminal under tmux, with the cache of the fixture.
std::string OnTerminal(const std::string& cache_home, const std::string& words) {
  const char* timeout = std::getenv("TLETRACK_TRANSFER_TIMEOUT");
  return "env XDG_CACHE_HOME=" + testing_support::Quoted(cache_home) +
         " TLETRACK_TRANSFER_TIMEOUT=" + (timeout ? timeout : "60") + " " +
         testing_support::Quoted(TLETRACK_EXE) + " " + words;
}

TEST_F(KepsUrl, TheDisplayTracksFromAUrlFetchedBeforeTheScreenIsTaken) {
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  LoopbackHttpServer server([](const HttpRequest&) { return Serve(Slurp(kSample)); });
  testing_support::TmuxSession session(
      TLETRACK_SAMPLE_DATA, OnTerminal(root_, "better keps " + server.Url("/sample.tle") +
                                                  " station station.txt --clock " + kClock));
  ASSERT_TRUE(session.WaitForRow(16, "Use arrows")) << session.Tmux("capture-pane -p -t main");
  EXPECT_EQ(session.Row(3), "      SGP4/SDP4 Trackers in use.");
  EXPECT_EQ(session.Row(6).rfind("ISS", 0), 0u) << session.Row(6);
  session.Keys("q");
  EXPECT_EQ(session.ExitLine(), "EXIT=0");
  EXPECT_EQ(server.Requests().size(), 1u);
  // Back on the normal screen, the start-up's line names the URL.
  ASSERT_TRUE(session.WaitForRow(1, "Reading Keplerian data from"));
  EXPECT_EQ(session.Row(1), " Reading Keplerian data from " + server.Url("/sample.tle"));
}

TEST_F(KepsUrl, ASlowTransferShowsItsProgressOnATerminalAndTakesItBack) {
  if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  // About four seconds for the body: well past the quiet first second.
  SetEnv("TLETRACK_TRANSFER_TIMEOUT", "60");
  LoopbackHttpServer server([](const HttpRequest&) {
    HttpReply reply = Serve(Slurp(kSample));
    reply.pieces = 20;
    reply.pause_ms = 200;
    return reply;
  });
  testing_support::TmuxSession session(
      TLETRACK_SAMPLE_DATA, OnTerminal(root_, "--once keps " + server.Url("/sample.tle") +
                                                  " station station.txt --clock " + kClock));
  const std::regex progress(
      "tletrack: fetching: [0-9.]+ (bytes|KiB) of [0-9.]+ KiB, [0-9.]+ (bytes|KiB)/s");
  EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
    return !rows.empty() && std::regex_match(rows[0], progress);
  })) << session.Tmux("capture-pane -p -t main");
  EXPECT_EQ(session.ExitLine(), "EXIT=0");
  ASSERT_TRUE(session.WaitForRow(1, "station.txt"));  // the table starts where the progress was
  for (const std::string& row : session.Screen())
    EXPECT_EQ(row.find("fetching"), std::string::npos) << row;
}

// The transfer itself, with a bound small enough to reach.
TEST(ElementFetch, AnAnswerLongerThanTheBoundIsCutOffAndRefused) {
  for (const bool no_length : {false, true}) {
    LoopbackHttpServer server([no_length](const HttpRequest&) {
      HttpReply reply = Serve(std::string(5000, 'x'));
      reply.no_length = no_length;
      return reply;
    });
    testing_support::TempFile file("");
    const int fd = ::open(file.path().c_str(), O_WRONLY | O_TRUNC);
    cli::FetchSettings settings;
    settings.max_bytes = 1000;
    const cli::FetchResult result = cli::FetchUrl(server.Url("/big"), settings, fd);
    ::close(fd);
    EXPECT_EQ(result.outcome, cli::FetchOutcome::fault) << no_length;
    EXPECT_EQ(result.cause,
              "the answer is larger than 1000 bytes, the most an element file may hold")
        << no_length;
    EXPECT_LE(Slurp(file.path()).size(), 1000u);
  }
}

TEST(ElementFetch, ABodyWithoutASetInItsFirstMebibyteIsCutOffThere) {
  const std::string set = Slurp(kReference);
  const std::size_t mib = std::size_t{1} << 20;
  const struct {
    const char* name;
    std::string body;
    bool refused;
  } cases[] = {
      {"junk", std::string(16 * mib, '0'), true},
      {"a set first", set + std::string(2 * mib, '0'), false},
      {"a set just inside", std::string(mib - set.size(), '\n') + set + std::string(mib, '0'),
       false},
      {"a set just outside", std::string(mib, '\n') + set, true},
      {"junk of a mebibyte", std::string(mib, '0'), false},  // not longer: the reader decides
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server([&c](const HttpRequest&) {
      HttpReply reply = Serve(c.body);
      reply.pieces = 64;
      return reply;
    });
    testing_support::TempFile file("");
    const int fd = ::open(file.path().c_str(), O_WRONLY | O_TRUNC);
    cli::FetchSettings settings;
    settings.max_bytes = std::int64_t{1} << 30;
    settings.refuse_without_sets = true;
    const cli::FetchResult result = cli::FetchUrl(server.Url("/junk"), settings, fd);
    ::close(fd);
    if (c.refused) {
      EXPECT_EQ(result.outcome, cli::FetchOutcome::fault) << c.name;
      EXPECT_EQ(result.cause,
                "the answer is refused: no element set in its first 1 MiB (not an element file?)")
          << c.name;
      // Stopped within the piece that passed the first MiB.
      EXPECT_LE(Slurp(file.path()).size(), mib + c.body.size() / 64 + 1) << c.name;
    } else {
      EXPECT_EQ(result.outcome, cli::FetchOutcome::body) << c.name << ": " << result.cause;
      EXPECT_EQ(Slurp(file.path()), c.body) << c.name;
    }
  }
}

TEST(ElementFetch, OnlyHttpAndHttpsAreUrls) {
  EXPECT_TRUE(cli::IsElementUrl("http://127.0.0.1/keps.tle"));
  EXPECT_TRUE(cli::IsElementUrl("HTTPS://127.0.0.1/keps.tle"));
  EXPECT_FALSE(cli::IsElementUrl("ftp://127.0.0.1/keps.tle"));
  EXPECT_FALSE(cli::IsElementUrl("file:///tmp/keps.tle"));
  EXPECT_FALSE(cli::IsElementUrl("http.tle"));
}

TEST(MaxAgeOption, TakesSecondsOrAUnitAndRefusesTheRest) {
  const struct {
    const char* text;
    std::int64_t seconds;  // -1: refused
  } cases[] = {{"0", 0},      {"90", 90}, {"90s", 90}, {"30m", 1800}, {"2h", 7200}, {"1.5h", 5400},
               {"1d", 86400}, {"-1", -1}, {"2x", -1},  {"h", -1},     {"", -1},     {"2 h", -1}};
  for (const auto& c : cases) {
    const char* argv[] = {"tletrack", "--max-age", c.text};
    cli::Options options;
    std::string error;
    const bool ok = cli::ParseCommandLine(3, argv, 0, &options, &error);
    EXPECT_EQ(ok, c.seconds >= 0) << c.text;
    if (ok) {
      EXPECT_EQ(options.max_age, c.seconds) << c.text;
    } else {
      EXPECT_EQ(error.rfind("invalid --max-age '", 0), 0u) << error;
    }
  }
  cli::Options defaults;
  EXPECT_EQ(defaults.max_age, 7200);
  EXPECT_FALSE(defaults.insecure);
}

}  // namespace
}  // namespace tletrack
