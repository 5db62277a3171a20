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
#include <tuple>
#include <vector>

#include "input/element_age.h"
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

// The rotator's columns follow the elevation when there is a rotator.
std::vector<std::string> LineKeys(bool rotator) {
  std::vector<std::string> keys = {"time", "id", "name", "azimuth", "elevation"};
  if (rotator) keys.insert(keys.end(), {"rotator_azimuth", "rotator_elevation"});
  keys.insert(keys.end(), {"range", "range_rate", "downlink", "uplink", "aos_in", "status"});
  return keys;
}

// The rotator's angles beyond which it counts as behind (the step's own
// slack added) and how long before that is said.
constexpr double kLagAllowance = 5.0;  // degrees
constexpr double kLagPatience = 5.0;   // seconds
// A line waits this share of the interval (at most a second) for the
// rotator to say where it stands.
constexpr double kPositionWait = 0.5;
constexpr std::chrono::milliseconds kLongestPositionWait{1000};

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
  for (ZvSatelliteData& record : matching) TrimName(record.name);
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
// next one (or where --park says), following one, or idle between them.
// Without a rotator it still knows the next pass, for the time to it.
class PassPlanner {
 public:
  PassPlanner(const FollowView& view, RotatorClient* rotator, const Options& options)
      : view_(view), rotator_(rotator), options_(options) {}

  // `last`: the run's last line, whose angles always go out.
  void At(double time, const Look& look, bool last) {
    const double min_el = options_.min_el;
    if (look.status != EvaluationStatus::ok) {
      EndPass();
      return;
    }
    if (look.elevation / kDegree >= min_el) {
      bool first = false;
      if (!in_pass_) {
        in_pass_ = first = true;
        // The pass found ahead is this one unless the object came up
        // otherwise than foreseen.
        if (!plan_ || time < plan_->start - 1.0 || time > plan_->end) {
          plan_ = view_.PassFrom(time, min_el);
          begun_ = false;
        }
        if (rotator_ && !begun_) rotator_->BeginPass(plan_->sweep);
        begun_ = true;
      }
      if (rotator_)
        rotator_->Point(look.azimuth / kDegree, look.elevation / kDegree, first || last);
      return;
    }
    EndPass();
    if (plan_ && time > plan_->end) plan_.reset();  // it passed between two lines
    if (!plan_ && time >= search_after_) {
      plan_ = view_.NextPass(time, kPassWindow, min_el);
      begun_ = false;
      if (!plan_) {
        search_after_ = time + kSearchAgainAfter;
      } else if (rotator_ && options_.park == Options::Park::next_rise) {
        rotator_->BeginPass(plan_->sweep);
        begun_ = true;
        rotator_->Point(plan_->sweep.start, min_el, true);
      }
    }
    if (rotator_ && options_.park == Options::Park::fixed && !parked_) {
      rotator_->Point(options_.park_azimuth, options_.park_elevation, true);
      parked_ = true;
    }
  }

  bool in_pass() const { return in_pass_; }
  // Seconds from `time` to the start of the next pass, before it.
  std::optional<double> AosIn(double time) const {
    if (in_pass_ || !plan_) return std::nullopt;
    return std::max(0.0, plan_->start - time);
  }

 private:
  void EndPass() {
    if (!in_pass_) return;
    in_pass_ = false;
    parked_ = false;
    plan_.reset();
    if (rotator_) rotator_->EndPass();
  }

  const FollowView& view_;
  RotatorClient* rotator_;
  const Options& options_;
  bool in_pass_ = false;
  bool parked_ = false;  // at the --park angles since the last pass
  std::optional<PlannedPass> plan_;
  bool begun_ = false;  // the rotator knows plan_'s sweep
  double search_after_ = -std::numeric_limits<double>::infinity();
};

// What a line holds besides the look.
struct LineExtras {
  std::optional<long long> downlink, uplink;  // Hz at the antenna
  bool rotator = false;                       // the rotator's columns are written
  std::optional<RotatorPosition> position;    // what the rotator said for this line
  std::optional<double> aos_in;               // seconds
};

// One line. Its text cells point into `time_text` and `name`.
std::vector<Cell> LineCells(const std::string& time_text, int id, const std::string& name,
                            const Look& look, const LineExtras& extras) {
  std::vector<Cell> cells = {Cell::Text(time_text), Cell::Integer(id), Cell::Text(name)};
  const bool ok = look.status == EvaluationStatus::ok;
  cells.push_back(ok ? Cell::Fixed(look.azimuth / kDegree, 2) : Cell::Empty());
  cells.push_back(ok ? Cell::Fixed(look.elevation / kDegree, 2) : Cell::Empty());
  if (extras.rotator) {
    // The rotator's own numbers, whatever the object does.
    cells.push_back(extras.position ? Cell::Fixed(extras.position->azimuth, 2) : Cell::Empty());
    cells.push_back(extras.position ? Cell::Fixed(extras.position->elevation, 2) : Cell::Empty());
  }
  if (ok) {
    cells.push_back(Cell::Fixed(look.range, 3));
    cells.push_back(Cell::Fixed(look.range_rate, 4));
    cells.push_back(extras.downlink ? Cell::Integer(*extras.downlink) : Cell::Empty());
    cells.push_back(extras.uplink ? Cell::Integer(*extras.uplink) : Cell::Empty());
    cells.push_back(extras.aos_in ? Cell::Fixed(*extras.aos_in, 1) : Cell::Empty());
  } else {
    cells.insert(cells.end(), 5, Cell::Empty());
  }
  cells.push_back(Cell::Text(StatusText(look.status)));
  return cells;
}

// Whether the command line set `key`: a config file may hold settings for
// the devices of other runs, unused in a run without them.
bool OnCommandLine(const Options& options, const char* key) {
  for (auto setting = options.settings.rbegin(); setting != options.settings.rend(); ++setting) {
    if (setting->key == key) return setting->origin == "command line";
  }
  return false;
}

// What the settings of the radio and the rotator need besides themselves.
std::string FollowUsageProblem(const Options& options) {
  const bool radio = !options.rigctld.empty(), rotator = !options.rotctld.empty();
  if (!radio && OnCommandLine(options, "--mode")) return "--mode needs --rigctld HOST[:PORT]";
  for (const auto& [offset, frequency, name, wanted] :
       {std::tuple{options.downlink_offset, options.downlink, "--downlink-offset", "--downlink"},
        std::tuple{options.uplink_offset, options.uplink, "--uplink-offset", "--uplink"}}) {
    if (offset == 0) continue;
    if (!frequency || !radio) {
      if (!OnCommandLine(options, name)) continue;
      return std::string(name) + " needs " + wanted + " and --rigctld";
    }
    // The Doppler shift is a few parts in 100,000: a margin of a thousandth.
    if (*frequency * 0.999 - offset <= 0) {
      return std::string(name) + " leaves the radio at 0 Hz or below for " + wanted;
    }
  }
  for (const char* key : {"--rotator-step", "--park"}) {
    if (!rotator && OnCommandLine(options, key)) {
      return std::string(key) + " needs --rotctld HOST[:PORT]";
    }
  }
  return {};
}
}  // namespace

int RunFollow(const Options& options) {
  std::signal(SIGPIPE, SIG_IGN);
  if (options.stations.empty()) {
    return Fail(2, "missing station file: --follow needs 'station FILE'");
  }
  if (!options.rigctld.empty() && !options.downlink && !options.uplink) {
    return Fail(2, "--rigctld needs --downlink FREQ or --uplink FREQ");
  }
  if (const std::string problem = FollowUsageProblem(options); !problem.empty()) {
    return Fail(2, problem);
  }
  std::string error;
  // One station is followed from: the first.
  std::vector<NamedObserver> stations;
  if (!ReadStations(options, &stations, &error)) return Fail(2, error);
  const Observer observer = stations.front().observer;
  ZvSatelliteData followed{};
  if (!LoadFollowed(options, &followed, &error)) return Fail(2, error);
  // After the load, whose waits (a FIFO, a slow file) the default signal
  // actions end with their own status; before anything else that can wait.
  StopSignals signals;

  const double step = options.rotator_step.value_or(1.0);
  RotatorClient rotator(step);
  RadioClient radio(options.radio_mode);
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
  PassPlanner planner(view, rotator_link ? &rotator : nullptr, options);
  LagWatch lag(step + kLagAllowance, kLagPatience);
  const double interval = options.interval.value_or(1.0);
  const auto position_wait = std::min<std::chrono::steady_clock::duration>(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(interval * kPositionWait)),
      kLongestPositionWait);
  const double clock_start = options.clock_exact ? *options.clock_exact : RealTimeNow();
  WarnOfStaleElements({followed}, clock_start, options.max_element_age);
  const long long monotonic_start = MonotonicNow();
  // Lines 0 .. last cover --for seconds, both ends included.
  const long long last_line =
      options.follow_for ? static_cast<long long>(std::floor(*options.follow_for / interval + 1e-9))
                         : std::numeric_limits<long long>::max();
  const Format format =
      options.format.value_or(Format::csv) == Format::json ? Format::json : Format::csv;
  RecordWriter writer(stdout, format, LineKeys(rotator_link != nullptr), JsonLayout::lines);
  writer.Flush();
  std::string name = PrintableName(followed.name);
  if (followed.sat_id == kSunId) name = "SUN";
  if (followed.sat_id == kMoonId) name = "MOON";

  // A line computed and its commands sent, waiting for the rotator to say
  // where it stands.
  struct HeldLine {
    long long line;
    double time;
    Look look;
    LineExtras extras;
    bool in_pass;
    SteadyTime until;
  };
  std::optional<HeldLine> held;
  // Writes the held line; false when the run ends, with `*status` (0 for a
  // stop, which the end reports).
  auto write_held = [&](int* status) {
    HeldLine& h = *held;
    const std::optional<RotatorPosition>& reported = rotator.reported();
    if (h.extras.rotator && reported && reported->line == h.line) h.extras.position = reported;
    const std::string time_text =
        options.local_time ? LocalTimeMillis(h.time, true) : MillisecondTime(h.time);
    writer.Row(LineCells(time_text, followed.sat_id, name, h.look, h.extras));
    const int failure = writer.Flush();
    if (h.extras.rotator && (h.extras.position || !h.in_pass)) {
      std::optional<double> behind;
      if (h.in_pass) {
        behind = SkyAngle(h.extras.position->azimuth, h.extras.position->elevation,
                          h.look.azimuth / kDegree, h.look.elevation / kDegree);
      }
      if (const std::optional<std::string> message = lag.At(h.time, behind)) {
        std::fprintf(stderr, "tletrack: %s\n", message->c_str());
      }
    }
    held.reset();
    if (failure == 0) return true;
    if (signals.Taken() != 0) {
      // A stop while nobody read the output: what is left unwritten must
      // not block the exit again.
      __fpurge(stdout);
      *status = 0;
    } else {
      *status = FinishStandardOutput(failure);
    }
    return false;
  };

  long long line = 0;
  bool computed_all = false;
  SteadyTime drain_until{};
  int status = 0;
  timer.FireAt(monotonic_start);
  while (true) {
    std::vector<pollfd> entries = {{signals.fd(), POLLIN, 0}, {timer.fd(), POLLIN, 0}};
    if (computed_all) entries[1].fd = -1;
    std::optional<SteadyTime> wake;
    for (const auto& link : links) {
      entries.push_back(link->PollEntry());
      const std::optional<SteadyTime> deadline = link->NextDeadline();
      if (deadline && (!wake || *deadline < *wake)) wake = deadline;
    }
    if (computed_all && (!wake || drain_until < *wake)) wake = drain_until;
    if (held && (!wake || held->until < *wake)) wake = held->until;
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
    if (!computed_all && (entries[1].revents & POLLIN)) {
      timer.Clear();
      // A rotator too slow to answer within the wait leaves its columns empty.
      if (held && !write_held(&status)) break;
      const double time = clock_start + static_cast<double>(line) * interval;
      const Look look = view.LookAt(time);
      LineExtras extras;
      extras.rotator = rotator_link != nullptr;
      std::optional<long long> radio_downlink, radio_uplink;
      if (look.status == EvaluationStatus::ok && std::isfinite(look.range_rate)) {
        if (options.downlink) {
          const double heard = ReceivedDownlink(*options.downlink, look.range_rate);
          extras.downlink = WholeHertz(heard);
          radio_downlink = WholeHertz(heard - options.downlink_offset);
        }
        if (options.uplink) {
          const double sent = UplinkToTransmit(*options.uplink, look.range_rate);
          extras.uplink = WholeHertz(sent);
          radio_uplink = WholeHertz(sent - options.uplink_offset);
        }
      }
      planner.At(time, look, line >= last_line);
      extras.aos_in = planner.AosIn(time);
      if (rotator_link) rotator.AskPosition(line);
      if (radio_downlink || radio_uplink) radio.Tune(radio_downlink, radio_uplink);
      held = HeldLine{line,
                      time,
                      look,
                      extras,
                      planner.in_pass(),
                      std::chrono::steady_clock::now() + position_wait};
      if (line >= last_line) {
        computed_all = true;
        drain_until = std::chrono::steady_clock::now() + kLastReplies;
      } else {
        ++line;
        timer.FireAt(monotonic_start +
                     std::llround(static_cast<double>(line) * interval * kNanosecondsPerSecond));
      }
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < links.size(); ++i) links[i]->Advance(entries[i + 2].revents, now);
    if (held) {
      const std::optional<RotatorPosition>& reported = rotator.reported();
      const bool answered = reported && reported->line == held->line;
      if ((!rotator_link || answered || now >= held->until || !rotator_link->Connected()) &&
          !write_held(&status)) {
        break;
      }
    }
    if (computed_all && !held) {
      bool idle = true;
      for (const auto& link : links) idle = idle && link->Idle();
      if (idle || now >= drain_until) break;
    }
  }
  for (const auto& link : links) link->Close();
  if (signals.Taken() != 0) return 128 + signals.Taken();
  return status;
}

}  // namespace tletrack::cli
