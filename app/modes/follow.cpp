// --follow: one object in real time, a line per interval at exact moments,
// with Doppler-shifted frequencies, pointing the rotator and tuning the
// radio through the hamlib daemons while it prints.
#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/tracked_objects.h"
#include "modes/daemon_link.h"
#include "modes/follow_view.h"
#include "modes/modes.h"
#include "modes/radio_client.h"
#include "modes/rotator_client.h"
#include "options/selection.h"
#include "options/station_file.h"
#include "options/time_text.h"
#include "output/doppler.h"
#include "output/fail.h"
#include "output/record_writer.h"
#include "output/standard_output.h"

namespace tletrack::cli {

namespace {
constexpr double kPassWindow = 86400.0;       // seconds ahead the rise search looks
constexpr double kSearchAgainAfter = 3600.0;  // when it found nothing
// After the last line, the replies to its commands are awaited this long.
constexpr std::chrono::milliseconds kLastReplies{1000};
constexpr long long kNanosecondsPerSecond = 1000000000LL;

const std::vector<std::string> kKeys = {"time",  "id",         "name",     "azimuth", "elevation",
                                        "range", "range_rate", "downlink", "uplink",  "status"};

// "2026-12-22T03:00:00.200Z": always to the millisecond.
std::string MillisecondTime(double seconds) {
  const long long millis = std::llround(seconds * 1000.0);
  long long whole = millis / 1000;
  long long rest = millis % 1000;
  if (rest < 0) {
    rest += 1000;
    --whole;
  }
  std::string text = IsoTime(whole);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03lld", rest);
  text.insert(text.size() - 1, fraction);
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The object that --follow names: sun, moon (or -1, -2), or one item as
// --select takes it (a catalogue number, a range, a name pattern with * and
// ? against the whole name as read) that must match exactly one set.
bool LoadFollowed(const Options& options, ZvSatelliteData* followed, std::string* error) {
  const std::string id = Lower(options.follow_id);
  if (id == "sun" || id == "moon" || id == "-1" || id == "-2") {
    // The Sun and the Moon need no element file.
    std::vector<ZvSatelliteData> records;
    const bool sun = id == "sun" || id == "-1";
    AddSunAndMoon(&records, sun, !sun);
    *followed = records.front();
    return true;
  }
  std::string problem;
  if (options.follow_id.find(',') != std::string::npos ||
      !CheckSelection(options.follow_id, &problem)) {
    *error = "invalid --follow '" + options.follow_id +
             "' (expected one catalogue number, name pattern, sun or moon)";
    return false;
  }
  std::vector<ZvSatelliteData> records;
  if (!ReadElementSets(options.keps_file, options.select, nullptr, &records, error,
                       options.keps_name)) {
    return false;
  }
  std::vector<ZvSatelliteData> matching;
  for (const ZvSatelliteData& record : records) {
    if (Selected(options.follow_id, record)) matching.push_back(record);
  }
  for (ZvSatelliteData& record : matching) CleanName(record.name);
  ParseAll(&matching, options.tracker_quality);
  if (matching.empty()) {
    const std::string& source = options.keps_name.empty() ? options.keps_file : options.keps_name;
    *error =
        "no object in element file '" + source + "' matches --follow '" + options.follow_id + "'";
    return false;
  }
  if (matching.size() > 1) {
    constexpr std::size_t kListed = 10;
    std::string list;
    for (std::size_t i = 0; i < matching.size() && i < kListed; ++i) {
      list += (i ? ", " : "") + std::to_string(matching[i].sat_id) + " " +
              PrintableName(matching[i].name);
    }
    if (matching.size() > kListed) list += ", ...";
    *error = "--follow '" + options.follow_id + "' matches " + std::to_string(matching.size()) +
             " objects, not one: " + list;
    return false;
  }
  *followed = matching.front();
  return true;
}

// SIGINT, SIGQUIT, SIGTERM and SIGHUP, as in the display: a handler notes
// the signal and wakes the wait of the loop through a pipe. No SA_RESTART,
// so that a write to a standard output nobody reads is interrupted too.
volatile std::sig_atomic_t stop_signal = 0;
int wake_pipe[2] = {-1, -1};

extern "C" void NoteStopSignal(int signal) {
  stop_signal = signal;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
}

class StopSignals {
 public:
  StopSignals() {
    stop_signal = 0;
    ok_ = pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) == 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kCount; ++i) {
      sigaction(kSignals[i], nullptr, &previous_[i]);
      // A signal the caller ignores (nohup, a background job) stays ignored.
      if (previous_[i].sa_handler == SIG_IGN) continue;
      sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    for (int& fd : wake_pipe) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool ok() const { return ok_; }
  int fd() const { return wake_pipe[0]; }
  // The signal that asked to stop, or 0.
  int Taken() const { return stop_signal; }

 private:
  static constexpr std::size_t kCount = 4;
  static constexpr int kSignals[kCount] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  struct sigaction previous_[kCount] {};
  bool ok_ = false;
};

// A timer on the monotonic clock that fires at absolute moments, so that
// late wake-ups never shift the lines that follow.
class LineTimer {
 public:
  LineTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}
  ~LineTimer() {
    if (fd_ >= 0) close(fd_);
  }
  LineTimer(const LineTimer&) = delete;
  LineTimer& operator=(const LineTimer&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void FireAt(long long monotonic_ns) {
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(monotonic_ns / kNanosecondsPerSecond);
    when.it_value.tv_nsec = static_cast<long>(monotonic_ns % kNanosecondsPerSecond);
    // A zero value would disarm the timer instead.
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr);
  }
  void Clear() const {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t got = read(fd_, &expirations, sizeof expirations);
  }

 private:
  int fd_;
};

long long MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

double RealTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // To the millisecond, so that the printed times are the times used.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
}

// Where the rotator stands in the course of passes: parked ahead of the
// next one, following one, or idle between them.
class PassPlanner {
 public:
  PassPlanner(const FollowView& view, RotatorClient* rotator, double min_el)
      : view_(view), rotator_(rotator), min_el_(min_el) {}

  void At(double time, const Look& look) {
    if (look.status != EvaluationStatus::ok) {
      EndPass();
      return;
    }
    if (look.elevation / kDegree >= min_el_) {
      if (!in_pass_) {
        in_pass_ = true;
        // The pass found ahead is this one unless the object came up
        // otherwise than foreseen.
        if (!plan_ || time < plan_->start - 1.0 || time > plan_->end) {
          plan_ = view_.PassFrom(time, min_el_);
          rotator_->BeginPass(plan_->sweep);
        }
      }
      rotator_->Point(look.azimuth / kDegree, look.elevation / kDegree);
      return;
    }
    EndPass();
    if (plan_ && time > plan_->end) plan_.reset();  // it passed between two lines
    if (!plan_ && time >= search_after_) {
      plan_ = view_.NextPass(time, kPassWindow, min_el_);
      if (plan_) {
        rotator_->BeginPass(plan_->sweep);
        rotator_->Point(plan_->sweep.start, min_el_);
      } else {
        search_after_ = time + kSearchAgainAfter;
      }
    }
  }

 private:
  void EndPass() {
    if (!in_pass_) return;
    in_pass_ = false;
    plan_.reset();
    rotator_->EndPass();
  }

  const FollowView& view_;
  RotatorClient* rotator_;
  double min_el_;
  bool in_pass_ = false;
  std::optional<PlannedPass> plan_;
  double search_after_ = -std::numeric_limits<double>::infinity();
};

// One line. Its text cells point into `time_text` and `name`.
std::vector<Cell> LineCells(const std::string& time_text, int id, const std::string& name,
                            const Look& look, std::optional<long long> downlink,
                            std::optional<long long> uplink) {
  std::vector<Cell> cells = {Cell::Text(time_text), Cell::Integer(id), Cell::Text(name)};
  if (look.status == EvaluationStatus::ok) {
    cells.push_back(Cell::Fixed(look.azimuth / kDegree, 2));
    cells.push_back(Cell::Fixed(look.elevation / kDegree, 2));
    cells.push_back(Cell::Fixed(look.range, 3));
    cells.push_back(Cell::Fixed(look.range_rate, 4));
    cells.push_back(downlink ? Cell::Integer(*downlink) : Cell::Empty());
    cells.push_back(uplink ? Cell::Integer(*uplink) : Cell::Empty());
  } else {
    cells.insert(cells.end(), 6, Cell::Empty());
  }
  cells.push_back(Cell::Text(StatusText(look.status)));
  return cells;
}
}  // namespace

int RunFollow(const Options& options) {
  std::signal(SIGPIPE, SIG_IGN);
  if (options.station_file.empty()) {
    return Fail(2, "missing station file: --follow needs 'station FILE'");
  }
  if (!options.rigctld.empty() && !options.downlink && !options.uplink) {
    return Fail(2, "--rigctld needs --downlink HZ or --uplink HZ");
  }
  std::string error;
  Observer observer;
  if (!ReadObserver(options.station_file, options.geodetic, options.refraction, &observer,
                    &error)) {
    return Fail(2, error);
  }
  ZvSatelliteData followed{};
  if (!LoadFollowed(options, &followed, &error)) return Fail(2, error);
  // After the load, whose waits (a FIFO, a slow file) the default signal
  // actions end with their own status; before anything else that can wait.
  StopSignals signals;

  RotatorClient rotator;
  RadioClient radio;
  std::vector<std::unique_ptr<DaemonLink>> links;
  DaemonLink* rotator_link = nullptr;
  for (const bool is_rotator : {true, false}) {
    const std::string& text = is_rotator ? options.rotctld : options.rigctld;
    if (text.empty()) continue;
    std::vector<DaemonAddress> addresses;
    if (!ResolveDaemonAddress(text, is_rotator ? kRotctldPort : kRigctldPort, &addresses, &error)) {
      return Fail(2, std::string(is_rotator ? "--rotctld" : "--rigctld") + ": " + error);
    }
    links.push_back(
        std::make_unique<DaemonLink>(is_rotator ? "rotctld" : "rigctld", addresses,
                                     is_rotator ? static_cast<DaemonProtocol*>(&rotator) : &radio));
    if (!links.back()->Start(&error, signals.fd())) {
      // A stop while a daemon kept the connection waiting is no fault.
      if (signals.Taken() != 0) return 128 + signals.Taken();
      return Fail(2, error);
    }
    if (is_rotator) rotator_link = links.back().get();
  }

  LineTimer timer;
  if (!timer.ok() || !signals.ok()) {
    return Fail(1, std::string("cannot set up the line timer: ") + std::strerror(errno));
  }
  const FollowView view(followed, observer);
  PassPlanner planner(view, &rotator, options.min_el);
  const double interval = options.interval.value_or(1.0);
  const double clock_start = options.clock_exact ? *options.clock_exact : RealTimeNow();
  const long long monotonic_start = MonotonicNow();
  // Lines 0 .. last cover --for seconds, both ends included.
  const long long last_line =
      options.follow_for ? static_cast<long long>(std::floor(*options.follow_for / interval + 1e-9))
                         : std::numeric_limits<long long>::max();
  const Format format =
      options.format.value_or(Format::csv) == Format::json ? Format::json : Format::csv;
  RecordWriter writer(stdout, format, kKeys, JsonLayout::lines);
  writer.Flush();
  const std::string name = PrintableName(followed.name);

  long long line = 0;
  bool printed_all = false;
  SteadyTime drain_until{};
  timer.FireAt(monotonic_start);
  while (true) {
    std::vector<pollfd> entries = {{signals.fd(), POLLIN, 0}, {timer.fd(), POLLIN, 0}};
    if (printed_all) entries[1].fd = -1;
    std::optional<SteadyTime> wake;
    for (const auto& link : links) {
      entries.push_back(link->PollEntry());
      const std::optional<SteadyTime> deadline = link->NextDeadline();
      if (deadline && (!wake || *deadline < *wake)) wake = deadline;
    }
    if (printed_all && (!wake || drain_until < *wake)) wake = drain_until;
    int timeout = -1;
    if (wake) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*wake - std::chrono::steady_clock::now());
      timeout = static_cast<int>(std::max<long long>(0, left.count()));
    }
    if (poll(entries.data(), entries.size(), timeout) < 0 && errno != EINTR) {
      return Fail(1, std::string("cannot wait for the next line: ") + std::strerror(errno));
    }
    if (signals.Taken() != 0) break;
    if (!printed_all && (entries[1].revents & POLLIN)) {
      timer.Clear();
      const double time = clock_start + static_cast<double>(line) * interval;
      const Look look = view.LookAt(time);
      std::optional<long long> downlink, uplink;
      if (look.status == EvaluationStatus::ok && std::isfinite(look.range_rate)) {
        if (options.downlink)
          downlink = WholeHertz(ReceivedDownlink(*options.downlink, look.range_rate));
        if (options.uplink) uplink = WholeHertz(UplinkToTransmit(*options.uplink, look.range_rate));
      }
      const std::string time_text = MillisecondTime(time);
      writer.Row(LineCells(time_text, followed.sat_id, name, look, downlink, uplink));
      if (const int failure = writer.Flush(); failure != 0) {
        if (signals.Taken() != 0) {
          // A stop while nobody read the output: what is left unwritten
          // must not block the exit again.
          __fpurge(stdout);
          break;
        }
        return FinishStandardOutput(failure);
      }
      if (rotator_link) planner.At(time, look);
      if (downlink || uplink) radio.Tune(downlink, uplink);
      if (line >= last_line) {
        printed_all = true;
        drain_until = std::chrono::steady_clock::now() + kLastReplies;
      } else {
        ++line;
        timer.FireAt(monotonic_start +
                     std::llround(static_cast<double>(line) * interval * kNanosecondsPerSecond));
      }
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < links.size(); ++i) links[i]->Advance(entries[i + 2].revents, now);
    if (printed_all) {
      bool idle = true;
      for (const auto& link : links) idle = idle && link->Idle();
      if (idle || now >= drain_until) break;
    }
  }
  for (const auto& link : links) link->Close();
  return signals.Taken() != 0 ? 128 + signals.Taken() : 0;
}

}  // namespace tletrack::cli
