// One daemon's connection as the follow mode keeps it, against a fake daemon
// on loopback, in a time of the test's own: the link is told what moment it
// is, so that its pauses are checked to the millisecond without waiting.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "modes/daemon_link.h"
#include "modes/line_connection.h"
#include "support/hamlib_daemons.h"

namespace tletrack::cli {
namespace {

using std::chrono::milliseconds;
using testing_support::FakeDaemon;

std::vector<DaemonAddress> AddressOf(const FakeDaemon& daemon) {
  std::vector<DaemonAddress> addresses;
  std::string error;
  EXPECT_TRUE(ResolveDaemonAddress(daemon.address(), 4532, &addresses, &error)) << error;
  return addresses;
}

// Sends the commands put in its queue, one at a time.
class Asking : public DaemonProtocol {
 public:
  void Restart() override { ++restarts; }
  std::optional<Request> NextRequest() override {
    if (queue.empty()) return std::nullopt;
    Request request{queue.front(), 0, 0};
    queue.pop_front();
    return request;
  }
  bool Answered(const Request&, int, const std::vector<std::string>&) override {
    ++answers;
    return true;
  }
  std::deque<std::string> queue;
  int restarts = 0;
  int answers = 0;
};

// Lets `link` handle what the daemon sends, at the moment `now`, until
// `done` (at most a few seconds of waiting for the daemon).
template <typename Done>
bool Drive(DaemonLink& link, SteadyTime now, Done done) {
  for (int i = 0; i < 100 && !done(); ++i) {
    pollfd entry = link.PollEntry();
    entry.revents = 0;
    if (entry.fd >= 0) poll(&entry, 1, 50);
    link.Advance(entry.revents, now);
  }
  return done();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(FollowDaemonLinkTest, ALostConnectionIsRetriedWithAGrowingPauseAndReportedOnce) {
  FakeDaemon daemon(
      [](const std::string& line) { return std::string(line == "F 1" ? "RPRT 0\n" : "what?\n"); });
  Asking protocol;
  LinkTimes times;
  times.first_pause = milliseconds(250);
  times.longest_pause = milliseconds(1000);
  times.steady = milliseconds(5000);
  DaemonLink link("rigctld", AddressOf(daemon), &protocol, times);
  std::string error;
  ASSERT_TRUE(link.Start(&error)) << error;
  SteadyTime now = std::chrono::steady_clock::now();
  const auto waiting = [&] { return link.PollEntry().fd < 0; };
  const auto ready = [&] { return (link.PollEntry().events & POLLIN) != 0; };
  // The command's reply is handled at `at`.
  const auto ask = [&](const std::string& line, SteadyTime at) {
    protocol.queue.push_back(line);
    const int answered = protocol.answers;
    link.Advance(0, at);  // sends it
    return Drive(link, at, [&] { return protocol.answers > answered || waiting(); });
  };
  // When the pause is over, the link connects again.
  const auto reconnect = [&] {
    now = *link.NextDeadline();
    link.Advance(0, now);
    return Drive(link, now, ready);
  };

  testing::internal::CaptureStderr();
  // Each garbage reply loses the connection; each retry waits twice as
  // long as the one before, up to the longest pause.
  for (const int pause : {250, 500, 1000, 1000}) {
    if (pause != 250) {
      ASSERT_TRUE(reconnect()) << pause;
    }
    ASSERT_TRUE(ask("F 2", now)) << pause;
    ASSERT_TRUE(waiting()) << pause;
    EXPECT_EQ(*link.NextDeadline() - now, milliseconds(pause));
    // Nothing happens before the pause is over.
    link.Advance(0, *link.NextDeadline() - milliseconds(1));
    EXPECT_TRUE(waiting()) << pause;
  }
  // A good reply again is said once. A fault soon after does not start the
  // pauses over: the daemon is not hammered.
  ASSERT_TRUE(reconnect());
  ASSERT_TRUE(ask("F 1", now));
  ASSERT_FALSE(waiting());
  ASSERT_TRUE(ask("F 2", now));
  EXPECT_EQ(*link.NextDeadline() - now, milliseconds(1000));
  // A connection that stays good for the steady time does.
  ASSERT_TRUE(reconnect());
  for (int step = 1; step <= 5; ++step) {
    ASSERT_TRUE(ask("F 1", now + milliseconds(1000 * step))) << step;
    ASSERT_FALSE(waiting()) << step;
  }
  now += milliseconds(5000);
  ASSERT_TRUE(ask("F 2", now));
  ASSERT_TRUE(waiting());
  EXPECT_EQ(*link.NextDeadline() - now, milliseconds(250));
  const std::string err = testing::internal::GetCapturedStderr();

  const std::string lost = "tletrack: lost rigctld at " + daemon.address() +
                           ": unexpected reply 'what?' to 'F 2'; retrying\n";
  EXPECT_EQ(Count(err, lost), 3u) << err;  // the first run of faults, then one each
  EXPECT_EQ(Count(err, "tletrack: rigctld at " + daemon.address() + " answers again\n"), 2u) << err;
  EXPECT_EQ(Count(err, "\n"), 5u) << err;
  EXPECT_EQ(protocol.restarts, daemon.connections());
}

TEST(FollowDaemonLinkTest, AReplyThatDoesNotComeInTimeLosesTheConnection) {
  FakeDaemon daemon([](const std::string&) { return std::string(); });
  Asking protocol;
  protocol.queue.push_back("F 1");
  DaemonLink link("rotctld", AddressOf(daemon), &protocol);
  std::string error;
  ASSERT_TRUE(link.Start(&error)) << error;
  ASSERT_TRUE(link.NextDeadline());
  const SteadyTime due = *link.NextDeadline();
  testing::internal::CaptureStderr();
  link.Advance(0, due - milliseconds(1));
  EXPECT_GE(link.PollEntry().fd, 0);
  link.Advance(0, due);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(link.PollEntry().fd, 0);
  EXPECT_EQ(err, "tletrack: lost rotctld at " + daemon.address() +
                     ": no reply to 'F 1' within 2.0 s; retrying\n");
}

TEST(FollowDaemonLinkTest, AReplyLineMayHold1024BytesAndNoMore) {
  // The daemon answers a line of as many bytes as asked, with the line end
  // asked for.
  FakeDaemon daemon([](const std::string& line) {
    const std::size_t space = line.find(' ');
    return std::string(std::stoul(line.substr(0, space)), 'x') + line.substr(space + 1) + "\n";
  });
  const struct {
    const char* ask;
    bool kept;
  } cases[] = {
      {"1024 ", true}, {"1024 \r", true}, {"1025 ", false}, {"1025 \r", false}, {"4000 ", false}};
  for (const auto& c : cases) {
    const std::string ask = c.ask;
    LineConnection connection;
    std::string reason;
    ASSERT_TRUE(connection.OpenWithin(AddressOf(daemon).front(), milliseconds(3000), &reason))
        << reason;
    ASSERT_TRUE(connection.Send(ask, &reason)) << reason;
    std::vector<std::string> lines;
    bool open = true;
    for (int i = 0; i < 100 && open && lines.empty(); ++i) {
      pollfd entry{connection.fd(), POLLIN, 0};
      if (poll(&entry, 1, 50) > 0) open = connection.Receive(&lines, &reason);
    }
    const std::size_t length = std::stoul(ask);
    if (c.kept) {
      EXPECT_TRUE(open) << length << ": " << reason;
      EXPECT_EQ(lines, std::vector<std::string>{std::string(length, 'x')}) << length;
    } else {
      EXPECT_FALSE(open) << length;
      EXPECT_TRUE(lines.empty()) << length;
      EXPECT_EQ(reason, "a reply line longer than 1024 bytes") << length;
    }
  }
}

}  // namespace
}  // namespace tletrack::cli
