#include "display/wide_columns.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "output/doppler.h"
#include "output/table_rows.h"

namespace tletrack::display {

namespace {
struct ColumnShape {
  const char* label;
  int width;  // 0: from the context
};

// Wide enough for the Sun's range and height (1.5e8 km), the longest numbers shown.
constexpr ColumnShape kShapes[] = {
    {"#", 0},         {"Name", 0},        {"Azim.", 6},   {"Elev.", 6},   {"Range km", 11},
    {"Rate km/s", 9}, {"Downlink Hz", 0}, {"Lat.", 6},    {"Lon.", 7},    {"Height km", 11},
    {"Next AOS", 12}, {"Countdown", 11},  {"Max el.", 7}, {"Visible", 7}, {"Age d", 7},
};

const ColumnShape& ShapeOf(Column column) { return kShapes[static_cast<int>(column)]; }

template <typename... Values>
std::string Printed(const char* format, Values... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A value that rounds to zero is shown without a sign.
std::string Fixed(double value, int decimals) {
  std::string text = Printed("%.*f", decimals, value);
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string Hertz(double frequency) {
  const std::optional<long long> whole = cli::WholeHertz(frequency);
  return whole ? Printed("%lld", *whole) : std::string();
}

std::string DayAndTime(std::int64_t time, bool local) {
  const auto t = static_cast<std::time_t>(time);
  std::tm broken{};
  if ((local ? localtime_r(&t, &broken) : gmtime_r(&t, &broken)) == nullptr) return {};
  char text[32];
  return std::strftime(text, sizeof text, "%a %H:%M:%S", &broken) ? text : std::string();
}

int Characters(const std::string& text) { return static_cast<int>(cli::NameCells(text).size()); }

std::string Padded(const std::string& text, int width, bool left) {
  const int have = Characters(text);
  if (have >= width) return text;
  const std::string blanks(static_cast<std::size_t>(width - have), ' ');
  return left ? text + blanks : blanks + text;
}

int Label(Column column) { return static_cast<int>(std::strlen(ShapeOf(column).label)); }
}  // namespace

std::string ShownName(const std::string& name) {
  if (Characters(name) <= kLongestName) return cli::CutToCharacters(name, kLongestName);
  return cli::CutToCharacters(name, kLongestName - 1) + "\u2026";
}

ColumnContext ContextFor(const std::vector<std::string>& names, std::optional<double> downlink,
                         bool local) {
  ColumnContext context;
  context.downlink = downlink;
  context.local = local;
  context.number_width = static_cast<int>(std::to_string(names.size()).size());
  if (context.number_width < Label(Column::number)) context.number_width = Label(Column::number);
  context.name_width = Label(Column::name);
  for (const std::string& name : names) {
    const int length = Characters(ShownName(name));
    if (length > context.name_width) context.name_width = length;
  }
  return context;
}

int ColumnWidth(Column column, const ColumnContext& context) {
  switch (column) {
    case Column::number: return context.number_width;
    case Column::name: return context.name_width;
    case Column::downlink: {
      if (!context.downlink) return 0;
      // A Doppler shift (at most 25 km/s) never lengthens the number by more than this.
      const auto digits = static_cast<int>(Hertz(*context.downlink * 1.0001).size());
      return digits > Label(column) ? digits : Label(column);
    }
    default: return ShapeOf(column).width;
  }
}

const char* ColumnLabel(Column column) { return ShapeOf(column).label; }

std::vector<Column> ColumnsThatFit(int width, const ColumnContext& context) {
  std::vector<Column> columns;
  int used = 1;  // the mark
  for (int i = 0; i <= static_cast<int>(Column::age); ++i) {
    const auto column = static_cast<Column>(i);
    if (column == Column::downlink && !context.downlink) continue;
    const int needs = ColumnWidth(column, context) + (column == Column::number ? 0 : 1);
    if (used + needs > width) break;
    used += needs;
    columns.push_back(column);
  }
  return columns;
}

std::string Countdown(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const long long s = seconds;
  if (s < 3600) return Printed("%lld:%02lld", s / 60, s % 60);
  return Printed("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

std::string CellText(Column column, const ColumnContext& context, const WideValues& row, int number,
                     std::int64_t now) {
  const bool ok = row.status == EvaluationStatus::ok;
  const bool satellite = row.id >= 0;
  switch (column) {
    case Column::number: return std::to_string(number);
    case Column::name: return ShownName(row.name);
    case Column::azimuth: return ok ? Fixed(row.azimuth, 2) : std::string();
    case Column::elevation: return ok ? Fixed(row.elevation, 2) : std::string();
    case Column::range: return ok ? Printed("%.1f", row.range) : std::string();
    case Column::range_rate:
      return ok && std::isfinite(row.range_rate) ? Fixed(row.range_rate, 3) : std::string();
    case Column::downlink:
      return ok && context.downlink && std::isfinite(row.range_rate)
                 ? Hertz(cli::ReceivedDownlink(*context.downlink, row.range_rate))
                 : std::string();
    case Column::latitude:
      return ok ? Printed("%.2f%c", std::fabs(row.latitude), row.latitude >= 0 ? 'N' : 'S')
                : std::string();
    case Column::longitude:
      return ok ? Printed("%.2f%c", std::fabs(row.longitude), row.longitude >= 0 ? 'E' : 'W')
                : std::string();
    case Column::height: return ok ? Printed("%.1f", row.height) : std::string();
    case Column::next_aos:
      if (!ok || row.up) return {};
      if (!row.pass_known) return "\u2026";  // not searched yet
      if (!row.pass_found) return "none 24 h";
      return row.aos ? DayAndTime(*row.aos, context.local) : std::string();
    case Column::countdown:
      if (!ok || !row.pass_found) return {};
      if (row.up) return row.los ? "LOS " + Countdown(*row.los - now) : "LOS >1 d";
      return row.aos ? "in " + Countdown(*row.aos - now) : std::string();
    case Column::max_elevation:
      return ok && row.pass_found ? Fixed(row.max_elevation, 2) : std::string();
    case Column::visible:
      return ok && row.pass_found && satellite ? (row.visible ? "yes" : "no") : std::string();
    case Column::age:
      return satellite && std::isfinite(row.age_days) ? Printed("%.1f", row.age_days)
                                                      : std::string();
  }
  return {};
}

std::string LabelLine(const std::vector<Column>& columns, const ColumnContext& context) {
  std::string line = " ";
  for (Column column : columns) {
    if (column != Column::number) line += ' ';
    line += Padded(ColumnLabel(column), ColumnWidth(column, context), column == Column::name);
  }
  return line;
}

std::string RowLine(const std::vector<Column>& columns, const ColumnContext& context,
                    const WideValues& row, int number, std::int64_t now, char mark) {
  std::string line(1, mark);
  std::size_t name_end = std::string::npos;  // bytes: the name may be UTF-8, the rest is ASCII
  for (Column column : columns) {
    if (column != Column::number) line += ' ';
    line += Padded(CellText(column, context, row, number, now), ColumnWidth(column, context),
                   column == Column::name);
    if (column == Column::name) name_end = line.size();
  }
  // An object that cannot be shown says why where its numbers would be.
  const std::string why = std::string(" ") + StatusText(row.status);
  if (row.status != EvaluationStatus::ok && name_end != std::string::npos &&
      line.size() >= name_end + why.size()) {
    line.replace(name_end, why.size(), why);
  }
  return line;
}

}  // namespace tletrack::display
