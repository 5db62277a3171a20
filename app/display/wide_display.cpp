#include "display/wide_display.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "display/text_map.h"
#include "display/wide_order.h"
#include "output/table_rows.h"

namespace tletrack::display {

namespace {
constexpr int kBlue = 1;
constexpr int kCyan = 3;
constexpr int kYellow = 14;

// Key codes as the loop reads them: a scan code after the 0 prefix is 256 on.
constexpr int kScanned = 256;
constexpr int kKeyUp = kScanned + kScanUp;
constexpr int kKeyDown = kScanned + kScanDown;
constexpr int kKeyPageUp = kScanned + kScanPageUp;
constexpr int kKeyPageDown = kScanned + kScanPageDown;
constexpr int kKeyHome = kScanned + 71;
constexpr int kKeyEnd = kScanned + 79;
constexpr int kEscape = 27;

// Rows taken by the header, the labels and the footer.
constexpr int kChromeRows = 3;
constexpr int kSmallestColumns = 24;
constexpr int kSmallestRows = 4;
// Map cells written at once: braille takes three bytes, the console's
// text at most 1023.
constexpr int kLongestRun = 300;
const std::string kEllipsis = "\u2026";

// Pass searches of objects off the screen get this much of each second, and
// this much while the next-AOS order waits for them.
constexpr double kIdleSearchSeconds = 0.004;
constexpr double kOrderSearchSeconds = 0.25;
// How old the values of the objects off the screen may grow while the view
// does not show them.
constexpr std::int64_t kEveryObjectSeconds = 5;

int WaitBeforeNextSecond() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto into_second =
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
  return static_cast<int>(1000 - into_second) + 1;
}

int Cells(const std::string& text) { return static_cast<int>(cli::NameCells(text).size()); }

// Cut or filled with blanks to exactly `width` characters.
std::string Fitted(const std::string& text, int width) {
  std::string fitted = cli::CutToCharacters(text, static_cast<std::size_t>(width));
  const int have = Cells(fitted);
  if (have < width) fitted.append(static_cast<std::size_t>(width - have), ' ');
  return fitted;
}

std::string ClockText(std::int64_t now, bool local) {
  const auto t = static_cast<std::time_t>(now);
  std::tm broken{};
  if ((local ? localtime_r(&t, &broken) : gmtime_r(&t, &broken)) == nullptr) return {};
  char text[64];
  const char* format = local ? "%Y-%m-%d %H:%M:%S %Z" : "%Y-%m-%d %H:%M:%S UTC";
  return std::strftime(text, sizeof text, format, &broken) ? text : std::string();
}

enum class Footer { keys, help, search };

class WideView {
 public:
  WideView(Terminal& terminal, WideRows& rows, const WideSettings& settings)
      : terminal_(terminal), rows_(rows), settings_(settings) {}

  // Evaluated anew: the order follows the values, the cursor its object.
  void Reorder() {
    if (!context_) {
      std::vector<std::string> names;
      for (const WideValues& v : rows_.Values()) names.push_back(v.name);
      context_ = ContextFor(names, settings_.downlink, settings_.local);
    }
    order_ = Ordered(rows_.Values(), order_kind_);
    if (cursor_ < 0 && !order_.empty()) cursor_ = order_.front();
    KeepCursorShown();
  }

  // The objects on the screen: the table's rows and the cursor's.
  std::vector<int> Shown() const {
    std::vector<int> shown;
    const int last = std::min(top_ + TableRows(), static_cast<int>(order_.size()));
    for (int place = top_; place < last; ++place) shown.push_back(order_[Index(place)]);
    if (cursor_ >= 0) shown.push_back(cursor_);
    return shown;
  }

  // Whether the view shows what every object does now: the orders that
  // follow the sky and the map's markers.
  bool NeedsEveryObject() const {
    return map_ || order_kind_ == WideOrder::elevation || order_kind_ == WideOrder::next_aos;
  }

  void SearchPasses(std::int64_t now, bool background) {
    const std::vector<int> shown = Shown();
    const bool waiting = order_kind_ == WideOrder::next_aos && !rows_.PassesComplete(now);
    const double budget = !background ? 0 : waiting ? kOrderSearchSeconds : kIdleSearchSeconds;
    rows_.UpdatePasses(now, shown, budget);
    if (order_kind_ == WideOrder::next_aos) Reorder();
  }

  void Draw(std::int64_t now, bool clear) {
    const int width = terminal_.Columns();
    const int height = terminal_.Rows();
    if (clear) {
      terminal_.window(1, 1, width, height);
      Colours(kWhite, kBlack);
      terminal_.clrscr();
    }
    if (width < kSmallestColumns || height < kSmallestRows) {
      terminal_.window(1, 1, width, height);
      Colours(kWhite, kBlack);
      terminal_.clrscr();
      terminal_.cprintf("Too small a window: enlarge it, or q to quit.");
      return;
    }
    DrawHeader(now, width);
    if (map_) {
      DrawMapView(now, width, height);
    } else {
      DrawTable(now, width);
    }
    DrawFooter(width, height);
  }

  // True when the key ends the display.
  bool Key(int key) {
    if (footer_ == Footer::search) {
      SearchKey(key);
      return false;
    }
    if (footer_ == Footer::help) footer_ = Footer::keys;
    switch (key) {
      case 'q':
      case 'Q':
      case kEscape: return true;
      case '?': footer_ = Footer::help; break;
      case 's':
      case 'S':
        order_kind_ = NextOrder(order_kind_);
        Reorder();
        break;
      case '/':
        footer_ = Footer::search;
        typed_.clear();
        before_search_ = cursor_;
        no_match_ = false;
        break;
      case 'n':
      case 'N': FindFrom(found_, Place() + 1); break;
      case 'm':
      case 'M': map_ = !map_; break;
      case kKeyUp: MoveTo(Place() - 1); break;
      case kKeyDown: MoveTo(Place() + 1); break;
      case kKeyPageUp:
        top_ -= TableRows();
        MoveTo(Place() - TableRows());
        break;
      case kKeyPageDown:
        top_ += TableRows();
        MoveTo(Place() + TableRows());
        break;
      case kKeyHome: MoveTo(0); break;
      case kKeyEnd: MoveTo(static_cast<int>(order_.size()) - 1); break;
      default: break;
    }
    return false;
  }

  bool map() const { return map_; }

 private:
  static std::size_t Index(int place) { return static_cast<std::size_t>(place); }

  int TableRows() const {
    const int rows = terminal_.Rows() - kChromeRows;
    return rows > 1 ? rows : 1;
  }

  int Place() const {
    for (std::size_t place = 0; place < order_.size(); ++place) {
      if (order_[place] == cursor_) return static_cast<int>(place);
    }
    return 0;
  }

  void MoveTo(int place) {
    if (order_.empty()) return;
    const int last = static_cast<int>(order_.size()) - 1;
    if (place > last) place = last;
    if (place < 0) place = 0;
    cursor_ = order_[Index(place)];
    KeepCursorShown();
  }

  void KeepCursorShown() {
    const int count = static_cast<int>(order_.size());
    const int rows = TableRows();
    const int place = Place();
    if (place < top_) top_ = place;
    if (place >= top_ + rows) top_ = place - rows + 1;
    if (top_ > count - rows) top_ = count - rows;
    if (top_ < 0) top_ = 0;
  }

  void FindFrom(const std::string& text, int from) {
    const int place = FindMatch(rows_.Values(), order_, text, from);
    no_match_ = !text.empty() && place < 0;
    if (place >= 0) MoveTo(place);
  }

  void SearchKey(int key) {
    if (key == kEscape) {
      cursor_ = before_search_;
      KeepCursorShown();
      footer_ = Footer::keys;
      no_match_ = false;
      return;
    }
    if (key == '\r' || key == '\n') {
      found_ = typed_;
      footer_ = Footer::keys;
      no_match_ = false;
      return;
    }
    if (key == 8 || key == 127) {
      // A whole character of UTF-8 at a time.
      while (!typed_.empty() && (static_cast<unsigned char>(typed_.back()) & 0xc0) == 0x80)
        typed_.pop_back();
      if (!typed_.empty()) typed_.pop_back();
    } else if ((key >= 32 && key < 127) || (key >= 128 && key < 256)) {
      typed_.push_back(static_cast<char>(key));
    } else {
      return;
    }
    if (typed_.empty()) {
      cursor_ = before_search_;
      KeepCursorShown();
      no_match_ = false;
    } else {
      FindFrom(typed_, 0);
    }
  }

  void Colours(int foreground, int background) {
    terminal_.textcolor(foreground);
    terminal_.textbackground(background);
  }

  void Line(int row, const std::string& text, int width) {
    std::string fitted = Fitted(text, width);
    if (!terminal_.HasUnicode()) {
      // The ellipsis of a cut name or an unsearched pass, where it cannot show.
      for (std::size_t at; (at = fitted.find(kEllipsis)) != std::string::npos;) {
        fitted.replace(at, kEllipsis.size(), "~");
      }
    }
    terminal_.window(1, row, width, row);
    terminal_.cprintf("%s", fitted.c_str());
  }

  // The most the width holds of: the station and its coordinates, the
  // clock, the family and the counts, shortened in that order of need.
  void DrawHeader(std::int64_t now, int width) {
    const std::string clock = ClockText(now, settings_.local);
    const std::string short_clock = clock.substr(clock.find(' ') + 1);
    const std::string objects = std::to_string(order_.size());
    const std::string up = std::to_string(rows_.UpCount());
    const std::string counts = objects + " objects, " + up + " up";
    std::string place = settings_.station;
    if (!settings_.coordinates.empty()) {
      place += (place.empty() ? "" : " ") + settings_.coordinates;
    }
    const std::string name = settings_.station.empty() ? settings_.coordinates : settings_.station;
    const std::vector<std::string> headers = {
        " " + place + "   " + clock + "   " + settings_.family + "   " + counts,
        " " + name + "   " + clock + "   " + settings_.family + "   " + counts,
        " " + name + "  " + short_clock + "  " + settings_.family + "  " + counts,
        " " + name + "  " + short_clock + "  " + counts,
        " " + short_clock + "  " + objects + " obj, " + up + " up",
    };
    std::string text = headers.back();
    for (const std::string& header : headers) {
      if (Cells(header) <= width) {
        text = header;
        break;
      }
    }
    Colours(kBlack, kLightGray);
    Line(1, text, width);
  }

  void DrawTable(std::int64_t now, int width) {
    const std::vector<Column> columns = ColumnsThatFit(width, *context_);
    Colours(kYellow, kBlack);
    Line(2, LabelLine(columns, *context_), width);
    const std::vector<WideValues>& values = rows_.Values();
    for (int r = 0; r < TableRows(); ++r) {
      const int place = top_ + r;
      const int row = 3 + r;
      if (place >= static_cast<int>(order_.size())) {
        Colours(kWhite, kBlack);
        Line(row, "", width);
        continue;
      }
      const int object = order_[Index(place)];
      const WideValues& v = values[static_cast<std::size_t>(object)];
      const bool cursor = object == cursor_;
      if (cursor) {
        Colours(kBlack, kCyan);
      } else if (v.up) {
        Colours(kBlack, kLightGray);
      } else {
        Colours(kWhite, kBlack);
      }
      Line(row, RowLine(columns, *context_, v, place + 1, now, cursor ? '>' : ' '), width);
    }
  }

  // The map in the rows between header and footer, centred; the objects up
  // and the cursor's carry their row's number.
  void DrawMapView(std::int64_t now, int width, int height) {
    const MapSize size = FitMap(width, height - 2);
    if (size.columns == 0) return;
    MapScene scene;
    scene.braille = terminal_.HasUnicode();
    scene.colours = terminal_.HasColours();
    if (scene.braille) {
      scene.coast = settings_.coast;
    } else if (settings_.land_mask) {
      if (land_columns_ != size.columns || land_rows_ != size.rows) {
        land_ = settings_.land_mask(size.columns, size.rows);
        land_columns_ = size.columns;
        land_rows_ = size.rows;
      }
      scene.land = land_;
    }
    scene.sun = rows_.SunPoint(now);
    scene.station = rows_.StationPoint();
    const std::vector<WideValues>& values = rows_.Values();
    for (std::size_t place = 0; place < order_.size(); ++place) {
      const int object = order_[place];
      const WideValues& v = values[static_cast<std::size_t>(object)];
      if (v.status != EvaluationStatus::ok || (!v.up && object != cursor_)) continue;
      scene.markers.push_back(
          {{v.latitude, v.longitude}, std::to_string(place + 1), object == cursor_});
    }
    if (cursor_ >= 0) {
      const WideValues& v = values[static_cast<std::size_t>(cursor_)];
      if (track_object_ != cursor_ || track_time_ != now) {
        track_ = rows_.GroundTrack(static_cast<std::size_t>(cursor_), now);
        track_object_ = cursor_;
        track_time_ = now;
      }
      scene.track = track_;
      if (v.status == EvaluationStatus::ok) {
        scene.footprint = Footprint({v.latitude, v.longitude}, v.distance, v.distance - v.height,
                                    settings_.min_elevation);
      }
    }
    const std::vector<MapCell> cells = DrawMap(scene, size);
    const int left = 1 + (width - size.columns) / 2;
    const int top = 2 + (height - 2 - size.rows) / 2;
    for (int row = 0; row < size.rows; ++row) {
      // Runs of one colour, each written at once.
      int start = 0;
      while (start < size.columns) {
        const MapCell& first = cells[Index(row * size.columns + start)];
        std::string text;
        int end = start;
        while (end < size.columns) {
          const MapCell& cell = cells[Index(row * size.columns + end)];
          if (cell.foreground != first.foreground || cell.background != first.background) break;
          if (end - start >= kLongestRun) break;
          text += cell.glyph;
          ++end;
        }
        Colours(first.foreground, first.background);
        terminal_.window(left + start, top + row, left + end - 1, top + row);
        terminal_.cprintf("%s", text.c_str());
        start = end;
      }
    }
  }

  void DrawFooter(int width, int height) {
    std::string text;
    switch (footer_) {
      case Footer::keys:
        text = std::string(" ? keys   q quit   s order: ") + OrderName(order_kind_) +
               "   / find   m " + (map_ ? "table" : "map");
        break;
      case Footer::help:
        text =
            " Up Down PgUp PgDn Home End move   s order   / find (Enter keeps, Esc cancels)   "
            "n next   m map or table   q Esc quit";
        break;
      case Footer::search: text = " Find: " + typed_ + "_"; break;
    }
    if (no_match_) text += "   (no match)";
    Colours(kBlack, kLightGray);
    Line(height, text, width);
  }

  Terminal& terminal_;
  WideRows& rows_;
  const WideSettings& settings_;
  std::optional<ColumnContext> context_;
  WideOrder order_kind_ = WideOrder::catalogue;
  std::vector<int> order_;  // objects in the order shown
  int cursor_ = -1;         // the object under the cursor
  int top_ = 0;             // the place on the first table row
  Footer footer_ = Footer::keys;
  std::string typed_;  // the search as typed so far
  std::string found_;  // the last search kept, for the next match
  int before_search_ = -1;
  bool no_match_ = false;
  bool map_ = false;
  std::vector<unsigned char> land_;  // the land mask of the last map size
  int land_columns_ = 0, land_rows_ = 0;
  std::vector<std::vector<GroundPoint>> track_;  // the cursor's, at track_time_
  int track_object_ = -1;
  std::int64_t track_time_ = 0;
};
}  // namespace

std::string CoordinateText(const GroundPoint& where) {
  char coordinates[64];
  std::snprintf(coordinates, sizeof coordinates, "%.4f%c %.4f%c", std::fabs(where.latitude),
                where.latitude >= 0 ? 'N' : 'S', std::fabs(where.longitude),
                where.longitude >= 0 ? 'E' : 'W');
  return coordinates;
}

LoopEnd RunWideDisplay(Terminal& terminal, WideRows& rows, const WideSettings& settings,
                       const Clock& clock) {
  WideView view(terminal, rows, settings);
  terminal._setcursortype(kNoCursor);
  bool evaluated = false;
  std::int64_t evaluated_at = 0, all_at = 0;
  bool clear = true;
  for (;;) {
    const std::int64_t now = clock();
    // Everything once every few seconds for the header's count, or each
    // second when the view needs it; the objects on the screen in between.
    const bool all = !evaluated || now < all_at || now - all_at >= kEveryObjectSeconds ||
                     (view.NeedsEveryObject() && now != all_at);
    if (all) {
      rows.Evaluate(now);
      all_at = now;
      view.Reorder();
    } else {
      rows.Evaluate(now, view.Shown());
    }
    // The rows on the screen at once, the others in the background once a second.
    view.SearchPasses(now, !evaluated || now != evaluated_at);
    evaluated = true;
    evaluated_at = now;
    view.Draw(now, clear);
    clear = false;
    terminal.Flush();
    terminal.Wait(WaitBeforeNextSecond());
    if (terminal.StopSignal() != 0) return terminal.StopSignal();
    if (terminal.TakeResize()) {
      clear = true;
      view.Reorder();
    }
    while (terminal.kbhit()) {
      int key = terminal.getch();
      if (key == 0) key = kScanned + terminal.getch();
      const bool was_map = view.map();
      if (view.Key(key)) return 0;
      if (view.map() != was_map) clear = true;
    }
  }
}

}  // namespace tletrack::display
