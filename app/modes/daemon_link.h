// One hamlib daemon (rotctld, rigctld) as the follow mode uses it: one
// command at a time, every reply read and checked, faults reported once on
// standard error, a lost connection retried with a growing pause.
#pragma once

#include <poll.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "modes/line_connection.h"

namespace tletrack::cli {

using SteadyTime = std::chrono::steady_clock::time_point;

// A command and the form of its reply.
struct Request {
  std::string line;  // without line end
  // 0: one line "RPRT n". n > 0: n value lines, or one "RPRT n" with a
  // negative n in their place. kUntilReport: any lines, then "RPRT n".
  int value_lines = 0;
  int tag = 0;  // the client's own label
};
constexpr int kUntilReport = -1;

// A reply that runs to more lines than this is a fault of the daemon.
constexpr std::size_t kMaxReplyLines = 1000;

// "RPRT n": true with n.
bool ParseReport(const std::string& line, int* code);

// What the client of one daemon asks and learns.
class DaemonProtocol {
 public:
  virtual ~DaemonProtocol() = default;
  // A new connection: the daemon may have been restarted and know nothing.
  virtual void Restart() = 0;
  // The command to send now, if any.
  virtual std::optional<Request> NextRequest() = 0;
  // The reply: `code` 0 with the value lines, or the daemon's negative code.
  // False when the values make no sense (a fault of the daemon).
  virtual bool Answered(const Request& request, int code,
                        const std::vector<std::string>& values) = 0;
};

struct LinkTimes {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds reply{2000};
  std::chrono::milliseconds first_pause{250};
  std::chrono::milliseconds longest_pause{3000};
  // A connection counts as steady again, and the pause starts over, after
  // this long without a fault: a daemon that keeps failing is not hammered.
  std::chrono::milliseconds steady{5000};
};

class DaemonLink {
 public:
  // `addresses`: what the daemon's name resolved to, tried in turn.
  DaemonLink(std::string daemon, std::vector<DaemonAddress> addresses, DaemonProtocol* protocol,
             LinkTimes times = {});

  // Connects before the run, to the first address that answers; later
  // connections go to that one. False with "cannot connect to rotctld at
  // ADDRESS: REASON". A `stop_fd` (when not -1) that turns readable ends
  // the wait for an answer at once.
  bool Start(std::string* error, int stop_fd = -1);

  // The descriptor and events to wait for; fd -1 when there is none.
  pollfd PollEntry() const;
  // The next moment at which Advance has work without an event, if any.
  std::optional<SteadyTime> NextDeadline() const;
  // Handles what `revents` says and what is due at `now`, and sends the
  // next command when the daemon is free.
  void Advance(short revents, SteadyTime now);

  // Nothing on its way and nothing to send (or no connection to send on).
  bool Idle() const;
  // A connection is open and takes commands.
  bool Connected() const { return state_ == State::ready; }
  void Close() { connection_.Close(); }

  const std::string& address_text() const { return address_.text; }

 private:
  enum class State { connecting, ready, waiting_to_retry };

  void Lose(const std::string& reason, SteadyTime now);
  void Connected(SteadyTime now);
  void TryConnect(SteadyTime now);
  bool TakeLine(const std::string& line, SteadyTime now);
  void SendNext(SteadyTime now);
  void Report(const std::string& message);

  std::string daemon_;
  std::vector<DaemonAddress> addresses_;
  DaemonAddress address_;
  DaemonProtocol* protocol_;
  LinkTimes times_;
  LineConnection connection_;
  State state_ = State::waiting_to_retry;
  std::optional<Request> in_flight_;
  std::vector<std::string> values_;
  SteadyTime deadline_{};  // of the connect, the reply, or the retry
  SteadyTime connected_at_{};
  std::chrono::milliseconds pause_;
  bool lost_ = false;              // reported lost, no good reply since
  std::set<std::string> refused_;  // kinds of refusal already reported
};

}  // namespace tletrack::cli
