#include "display/ncurses_console.h"

// The wide-character calls, for names beyond ASCII.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>
// curses' getch() macro would swallow the console operation of that name.
#undef getch

#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <string>

namespace tletrack::display {

namespace {
// Set by the handlers of SIGINT, SIGQUIT, SIGTERM and SIGHUP and read by the loop:
// a flag is all a handler may safely touch.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void AskToStop(int signal) { stop_signal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];
struct sigaction previous_actions[kStopSignalCount];

void CatchStopSignals() {
  stop_signal = 0;
  struct sigaction action {};
  action.sa_handler = AskToStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait for a key ends at once
  for (int i = 0; i < kStopSignalCount; ++i) {
    sigaction(kStopSignals[i], &action, &previous_actions[i]);
  }
}

void ReleaseStopSignals() {
  for (int i = 0; i < kStopSignalCount; ++i) {
    sigaction(kStopSignals[i], &previous_actions[i], nullptr);
  }
}

// PC colour numbers 0-7 in curses' numbering.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair of text colour f and background b (both 0-7). Pair 0, black on black,
// is the terminal's own and is never asked for by the display.
short PairOf(int f, int b) { return static_cast<short>(f + 8 * b); }

// Scan codes of the keys without a character code. The scroll keys are the
// ones the display acts on; the rest only need to be something else.
int ScanCode(int key) {
  switch (key) {
    case KEY_UP: return kScanUp;
    case KEY_PPAGE: return kScanPageUp;
    case KEY_DOWN: return kScanDown;
    case KEY_NPAGE: return kScanPageDown;
    case KEY_HOME: return 71;
    case KEY_LEFT: return 75;
    case KEY_RIGHT: return 77;
    case KEY_END: return 79;
    case KEY_IC: return 82;
    case KEY_DC: return 83;
    default: break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) return 59 + (key - KEY_F(1));
  return 0xff;
}

// The user's wish for no colours, whatever the terminal can do.
bool ColoursRefused() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && no_color[0] != '\0';
}
}  // namespace

bool TerminalCanDraw(std::string* problem) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') {
    *problem = "no terminal type for the display: TERM is not set";
    return false;
  }
  int found = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) {
    *problem = std::string("unknown terminal type: TERM=") + term;
    return false;
  }
  // A terminal without cursor addressing (dumb, a printer, an editor's
  // shell window) would take the screen and show nothing.
  const char* place = tigetstr("cup");
  const bool can_place = place != nullptr && place != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!can_place) {
    *problem = std::string("the terminal cannot place the cursor for the display: TERM=") + term;
  }
  return can_place;
}

NcursesConsole::NcursesConsole() {
  if (isatty(STDIN_FILENO)) {
    keyboard_ = stdin;
  } else {
    // Standard input was used up by a piped station file name, say; the keys
    // still come from the terminal.
    keyboard_ = std::fopen("/dev/tty", "r");
    if (!keyboard_) throw std::runtime_error("no terminal to read keys from");
  }
  // Our handlers go in first, so that ncurses leaves these signals to us.
  CatchStopSignals();
  screen_ = newterm(nullptr, stdout, keyboard_);
  if (!screen_) {
    ReleaseStopSignals();
    if (keyboard_ != stdin) std::fclose(keyboard_);
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal (TERM=") + (term ? term : "") +
                             ")");
  }
  set_term(screen_);
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  set_escdelay(25);  // Escape alone must not wait a second to end the program
  if (!ColoursRefused() && has_colors() && start_color() == OK && COLOR_PAIRS >= 64) {
    colours_ = true;
    for (int b = 0; b < 8; ++b) {
      for (int f = 0; f < 8; ++f) {
        if (PairOf(f, b) != 0) init_pair(PairOf(f, b), kCursesColour[f], kCursesColour[b]);
      }
    }
  }
  erase();
}

NcursesConsole::~NcursesConsole() {
  curs_set(1);
  endwin();
  delscreen(screen_);
  if (keyboard_ != stdin) std::fclose(keyboard_);
  ReleaseStopSignals();
}

int NcursesConsole::Attributes(int foreground, int background) const {
  int attributes = 0;
  if (foreground & kBlink) attributes |= A_BLINK;
  const int f = foreground & 0x0f;
  if (f >= 8) attributes |= A_BOLD;
  if (colours_) {
    attributes |= static_cast<int>(COLOR_PAIR(PairOf(f & 7, background & 7)));
  } else if ((background & 7) != 0) {
    attributes |= A_REVERSE;
  }
  return attributes;
}

void NcursesConsole::PutCell(int column, int row, char c, int foreground, int background) {
  const auto byte = static_cast<unsigned char>(c);
  // One cell per byte: control and non-ASCII bytes would take other widths.
  const chtype glyph = byte >= 0x20 && byte < 0x7f ? byte : '?';
  mvaddch(row - 1, column - 1, glyph | static_cast<chtype>(Attributes(foreground, background)));
}

void NcursesConsole::PutGlyph(int column, int row, const std::string& glyph, int foreground,
                              int background) {
  // Only a character the locale can encode and that takes one column fits
  // the table's one cell per character.
  wchar_t wide[2] = {0, 0};
  std::mbstate_t state{};
  const std::size_t used = MB_CUR_MAX > 1
                               ? std::mbrtowc(&wide[0], glyph.data(), glyph.size(), &state)
                               : static_cast<std::size_t>(-1);
  if (used != glyph.size() || wcwidth(wide[0]) != 1) {
    PutCell(column, row, '?', foreground, background);
    return;
  }
  const int attributes = Attributes(foreground, background);
  cchar_t cell;
  setcchar(&cell, wide, static_cast<attr_t>(attributes) & ~A_COLOR,
           static_cast<short>(PAIR_NUMBER(attributes)), nullptr);
  mvadd_wch(row - 1, column - 1, &cell);
}

void NcursesConsole::_setcursortype(int type) { curs_set(type == kNoCursor ? 0 : 1); }

void NcursesConsole::ReadInput(int milliseconds) {
  wtimeout(stdscr, milliseconds);
  const int key = wgetch(stdscr);
  if (key == ERR) return;
  if (key == KEY_RESIZE) {
    resized_ = true;
  } else if (key == KEY_BACKSPACE || key == KEY_ENTER) {
    // The keys of the same name on the keyboard's main block.
    keys_.push_back(key == KEY_BACKSPACE ? 8 : '\r');
  } else if (key >= KEY_MIN) {
    keys_.push_back(0);
    keys_.push_back(ScanCode(key));
  } else {
    keys_.push_back(key & 0xff);
  }
}

int NcursesConsole::kbhit() {
  if (keys_.empty()) ReadInput(0);
  return keys_.empty() ? 0 : 1;
}

int NcursesConsole::getch() {
  while (keys_.empty() && stop_signal == 0) ReadInput(250);
  if (keys_.empty()) return 0;  // stopping: a prefix changes nothing
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

int NcursesConsole::Columns() const { return getmaxx(stdscr); }

int NcursesConsole::Rows() const { return getmaxy(stdscr); }

void NcursesConsole::Flush() { refresh(); }

void NcursesConsole::Wait(int milliseconds) {
  if (!keys_.empty() || resized_ || stop_signal != 0) return;
  ReadInput(milliseconds);
}

bool NcursesConsole::TakeResize() {
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

int NcursesConsole::StopSignal() const { return stop_signal; }

bool NcursesConsole::HasUnicode() const {
  const char* codeset = nl_langinfo(CODESET);
  return MB_CUR_MAX > 1 && codeset != nullptr && std::string(codeset) == "UTF-8";
}

}  // namespace tletrack::display
