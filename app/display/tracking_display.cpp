#include "display/tracking_display.h"

#include <chrono>

namespace tletrack::display {

namespace {
// The longest an idle display waits for a key between passes.
constexpr int kPassWaitMilliseconds = 250;

// Until shortly after the next whole second, so that the clock line turns
// over on time, but never longer than the pass wait.
int WaitBeforeNextPass() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto into_second =
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
  const int until_next = static_cast<int>(1000 - into_second) + 1;
  return until_next < kPassWaitMilliseconds ? until_next : kPassWaitMilliseconds;
}

// Reads a waiting key, if any, and applies it. True when it ends the loop.
bool PollKey(Terminal& terminal, int birds, int* offset) {
  const int keycode = terminal.kbhit() ? terminal.getch() : 0;
  return ApplyKey(keycode, birds, offset);
}

void ShowAosSearch(Terminal& terminal, const char* name) {
  // Cut to 42 characters, as the row buffer always cut it, never inside one.
  const std::string message =
      cli::CutToCharacters(std::string("Computing Next AOS for ") + name, 42);
  terminal.window(1, 3, kAreaColumns, 3);
  terminal.clrscr();
  terminal.textcolor(kBlack + kBlink);
  terminal.textbackground(kWhite);
  Centre(terminal, message, 3, kAreaColumns);
  terminal.Flush();  // the search takes a while: let the message show
}

void RestoreTrackerLine(Terminal& terminal, const std::string& tracker_line) {
  terminal.window(1, 3, kAreaColumns, 3);
  terminal.textcolor(kWhite);
  terminal.textbackground(kBlack);
  terminal.clrscr();
  Centre(terminal, tracker_line, 3, kAreaColumns);
}
}  // namespace

LoopEnd WaitForRoom(Terminal& terminal) {
  while (!AreaFits(terminal)) {
    ShowTooSmall(terminal);
    while (!terminal.TakeResize()) {
      if (terminal.StopSignal() != 0) return terminal.StopSignal();
      if (terminal.kbhit()) {
        terminal.getch();
        return 0;
      }
      terminal.Wait(kPassWaitMilliseconds);
    }
  }
  return -1;
}

void DrawRow(Terminal& terminal, TrackingState& state, int row, int bird, std::int64_t clock_time,
             const Clock& clock) {
  RowModel model = ObserveRow(state, bird, clock_time, clock());
  const int foreground = model.highlighted ? kBlack : kWhite;
  const int background = model.highlighted ? kWhite : kBlack;
  terminal.textcolor(foreground);
  terminal.textbackground(background);
  if (model.aos_search_due) {
    ShowAosSearch(terminal, model.evaluated.name);
    SearchRowAos(state, bird, clock_time, &model);
    RestoreTrackerLine(terminal, state.frame.tracker_line);
  }
  const std::string text = RowText(state, model);
  terminal.textcolor(foreground);
  terminal.textbackground(background);
  terminal.window(1, row, kAreaColumns, row + 1);
  terminal.cprintf("%s", text.c_str());
}

bool ApplyKey(int code, int birds, int* offset) {
  if (code == 0) return false;  // a prefix: its scan code follows
  bool ends = false;
  switch (code) {
    case kScanPageDown: *offset -= 10; break;
    case kScanDown: *offset -= 1; break;
    case kScanPageUp: *offset += 10; break;
    case kScanUp: *offset += 1; break;
    default: ends = true; break;
  }
  if (*offset + 9 >= birds) *offset = birds - 10;
  if (*offset < 0) *offset = 0;
  return ends;
}

LoopEnd RunTrackingLoop(Terminal& terminal, TrackingState& state, const Clock& clock) {
  PrepareOrbits(state);
  const int birds = static_cast<int>(state.Keps.size());
  for (;;) {
    bool ran_out = false;
    for (int row = kFirstTableRow; row <= kLastTableRow; ++row) {
      const std::int64_t b = clock();
      DrawClockLine(terminal, b, state.frame.local_clock);
      const int bird = row + state.offset - kFirstTableRow;
      if (bird >= birds) {
        ran_out = true;
        break;
      }
      DrawRow(terminal, state, row, bird, b, clock);
      if (PollKey(terminal, birds, &state.offset)) return 0;
      if (terminal.StopSignal() != 0) return terminal.StopSignal();
    }
    // Without a single record no row would ever read the keyboard.
    if (ran_out && PollKey(terminal, birds, &state.offset)) return 0;
    terminal.Flush();
    terminal.Wait(WaitBeforeNextPass());
    if (terminal.StopSignal() != 0) return terminal.StopSignal();
    if (terminal.TakeResize()) {
      const LoopEnd end = WaitForRoom(terminal);
      if (end >= 0) return end;
      DrawFrame(terminal, state.frame);
    }
  }
}

}  // namespace tletrack::display
