/*
 * Runs one connection as a small state machine that never waits once Start has returned. The
 * caller polls the entry from PollEntry until NextDeadline at the latest, then hands the events to
 * Advance, which moves between connecting, ready and waiting to retry. Received lines go through
 * TakeLine, which pairs them with the one command in flight and passes the finished reply to the
 * protocol object. Any fault ends in Lose, which drops the connection and the unfinished reply and
 * sets the time of the next attempt.
 */
#include "modes/daemon_link.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tletrack::cli {

namespace {
// A daemon's words in a message: printable, and short.
std::string Quoted(const std::string& text) {
  constexpr std::size_t kShown = 60;
  std::string shown;
  for (char c : text) {
    // Tested before adding, so 60 characters stay whole and a 61st brings the dots.
    if (shown.size() == kShown) {
      shown += "...";
      break;
    }
    const auto u = static_cast<unsigned char>(c);
    shown += u >= 0x20 && u < 0x7f ? c : '?';
  }
  return "'" + shown + "'";
}

std::string Seconds(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}
}  // namespace

bool ParseReport(const std::string& line, int* code) {
  if (line.rfind("RPRT ", 0) != 0) return false;
  const std::string number = line.substr(5);
  // Six characters keep the value between -99999 and 999999, well within what atoi can convert.
  if (number.empty() || number.size() > 6) return false;
  std::size_t i = number[0] == '-' ? 1 : 0;
  if (i == number.size()) return false;
  for (; i < number.size(); ++i) {
    if (number[i] < '0' || number[i] > '9') return false;
  }
  *code = std::atoi(number.c_str());
  return true;
}

// The protocol is kept as a bare pointer and must outlive the link.
DaemonLink::DaemonLink(std::string daemon, std::vector<DaemonAddress> addresses,
                       DaemonProtocol* protocol, LinkTimes times)
    : daemon_(std::move(daemon)),
      addresses_(std::move(addresses)),
      protocol_(protocol),
      times_(times),
      pause_(times.first_pause) {}

// Blocks for up to the connect time per address. The error pairs the first address with its own
// reason, whatever the later ones said.
bool DaemonLink::Start(std::string* error, int stop_fd) {
  std::string first_reason;
  for (const DaemonAddress& address : addresses_) {
    std::string reason;
    if (connection_.OpenWithin(address, times_.connect, &reason, stop_fd)) {
      // Set before Connected, whose first send may already fail: Lose then needs the address for
      // its message and the retry.
      address_ = address;
      Connected(std::chrono::steady_clock::now());
      return true;
    }
    if (first_reason.empty()) first_reason = reason;
  }
  const std::string text = addresses_.empty() ? std::string("?") : addresses_.front().text;
  *error = "cannot connect to " + daemon_ + " at " + text + ": " + first_reason;
  return false;
}

pollfd DaemonLink::PollEntry() const {
  // poll ignores a negative descriptor, so a link waiting to retry is woken by its deadline alone.
  pollfd entry{-1, 0, 0};
  if (state_ == State::connecting) {
    entry.fd = connection_.fd();
    entry.events = POLLOUT;
  } else if (state_ == State::ready) {
    entry.fd = connection_.fd();
    // POLLOUT is asked for only while output is pending; a writable socket would otherwise end
    // every poll at once.
    entry.events = static_cast<short>(POLLIN | (connection_.WantsWrite() ? POLLOUT : 0));
  }
  return entry;
}

std::optional<SteadyTime> DaemonLink::NextDeadline() const {
  // With no command in flight, deadline_ is left over from an earlier one and would wake the
  // caller again and again.
  if (state_ == State::ready && !in_flight_) return std::nullopt;
  return deadline_;
}

bool DaemonLink::Idle() const { return state_ != State::ready || !in_flight_; }

void DaemonLink::Advance(short revents, SteadyTime now) {
  std::string reason;
  switch (state_) {
    case State::waiting_to_retry:
      if (now >= deadline_) TryConnect(now);
      break;
    case State::connecting:
      if (revents != 0) {
        const LineConnection::Progress progress = connection_.FinishOpen(&reason);
        if (progress == LineConnection::Progress::done) {
          Connected(now);
          return;
        }
        if (progress == LineConnection::Progress::failed) {
          Lose(reason, now);
          return;
        }
      }
      if (now >= deadline_) Lose("no answer within " + Seconds(times_.connect), now);
      break;
    case State::ready: {
      if ((revents & POLLOUT) && !connection_.Flush(&reason)) {
        Lose(reason, now);
        return;
      }
      if (revents & (POLLIN | POLLHUP | POLLERR)) {
        std::vector<std::string> lines;
        const bool open = connection_.Receive(&lines, &reason);
        // What arrived before a close still counts.
        for (const std::string& line : lines) {
          // On false, Lose has already run; going on would feed old lines to a closed link and
          // lengthen the pause twice.
          if (!TakeLine(line, now)) return;
        }
        if (!open) {
          Lose(reason, now);
          return;
        }
      }
      // Checked after reading, so a reply that arrives just as time runs out still counts.
      if (in_flight_ && now >= deadline_) {
        Lose("no reply to '" + in_flight_->line + "' within " + Seconds(times_.reply), now);
        return;
      }
      if (!in_flight_) SendNext(now);
      break;
    }
  }
}

// Returns false once the connection has been given up, true when reading may go on.
bool DaemonLink::TakeLine(const std::string& line, SteadyTime now) {
  if (!in_flight_) {
    Lose("unexpected line " + Quoted(line), now);
    return false;
  }
  int code = 0;
  const bool report = ParseReport(line, &code);
  const int wanted = in_flight_->value_lines;
  bool complete = false;
  if (wanted == 0) {
    if (!report) {
      Lose("unexpected reply " + Quoted(line) + " to '" + in_flight_->line + "'", now);
      return false;
    }
    complete = true;
  } else if (wanted == kUntilReport) {
    if (report) {
      complete = true;
    } else if (values_.size() >= kMaxReplyLines) {
      Lose("a reply longer than " + std::to_string(kMaxReplyLines) + " lines", now);
      return false;
    } else {
      values_.push_back(line);
    }
  } else if (report && values_.empty()) {
    complete = true;
  } else {
    values_.push_back(line);
    if (values_.size() == static_cast<std::size_t>(wanted)) {
      complete = true;
      // A last value line that itself reads like "RPRT -1" has set code, but here it counts as a
      // value.
      code = 0;
    }
  }
  if (!complete) return true;

  // A copy, since in_flight_ is cleared before the protocol sees the reply.
  const Request request = *in_flight_;
  in_flight_.reset();
  std::vector<std::string> values = std::move(values_);
  values_.clear();
  if (code != 0) {
    // A refusal is the daemon's answer, not a fault of the connection.
    const std::string kind =
        request.line.substr(0, request.line.find(' ')) + " " + std::to_string(code);
    // The key is the command word and the code: "P 180 45" refused with -1 gives "P -1", so other
    // positions refused alike stay silent.
    if (refused_.insert(kind).second) {
      Report(daemon_ + " at " + address_.text + " refused '" + request.line + "': RPRT " +
             std::to_string(code));
    }
  }
  if (!protocol_->Answered(request, code, values)) {
    Lose("unexpected reply to '" + request.line + "'" +
             (values.empty() ? std::string() : ": " + Quoted(values.front())),
         now);
    return false;
  }
  // An open connection is not enough; only a reply the protocol accepts ends the lost state.
  if (lost_) Report(daemon_ + " at " + address_.text + " answers again");
  lost_ = false;
  if (now - connected_at_ >= times_.steady) pause_ = times_.first_pause;
  return true;
}

void DaemonLink::SendNext(SteadyTime now) {
  std::optional<Request> request = protocol_->NextRequest();
  if (!request) return;
  std::string reason;
  in_flight_ = std::move(request);
  values_.clear();
  // The reply time runs from here, including any time the command waits to be written.
  deadline_ = now + times_.reply;
  if (!connection_.Send(in_flight_->line, &reason)) Lose(reason, now);
}

void DaemonLink::Connected(SteadyTime now) {
  state_ = State::ready;
  connected_at_ = now;
  in_flight_.reset();
  values_.clear();
  // Must come before SendNext, so that the first command already suits a daemon that knows
  // nothing.
  protocol_->Restart();
  SendNext(now);
}

void DaemonLink::TryConnect(SteadyTime now) {
  std::string reason;
  switch (connection_.Open(address_, &reason)) {
    case LineConnection::Progress::done: Connected(now); break;
    case LineConnection::Progress::waiting:
      state_ = State::connecting;
      deadline_ = now + times_.connect;
      break;
    case LineConnection::Progress::failed: Lose(reason, now); break;
  }
}

void DaemonLink::Lose(const std::string& reason, SteadyTime now) {
  // Stays silent while retries keep failing, until a good reply clears lost_.
  if (!lost_) {
    Report("lost " + daemon_ + " at " + address_.text + ": " + reason + "; retrying");
    lost_ = true;
  }
  connection_.Close();
  in_flight_.reset();
  values_.clear();
  state_ = State::waiting_to_retry;
  deadline_ = now + pause_;
  // Doubled after use: with the default times the waits are 250, 500, 1000, 2000, then 3000 ms
  // each.
  pause_ = std::min(pause_ * 2, times_.longest_pause);
}

void DaemonLink::Report(const std::string& message) {
  std::fprintf(stderr, "tletrack: %s\n", message.c_str());
}

}  // namespace tletrack::cli
