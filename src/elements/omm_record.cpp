#include "elements/omm_record.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "elements/model_units.h"

namespace tletrack::omm {

namespace {
constexpr std::int64_t kLargestCatalogueNumber = 999999999;
constexpr int kLargestAlpha5 = 339999;
// The leap-day count of the day scale is exact in these years.
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2099;
// Two-digit years of a two-line set: 57-99 are 1957-1999, 00-56 2000-2056.
constexpr int kFirstTwoDigitYear = 1957;
constexpr int kLastTwoDigitYear = 2056;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `count` digits at `*at`.
bool Digits(std::string_view text, std::size_t* at, std::size_t count, int* value) {
  if (*at + count > text.size()) return false;
  int v = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[*at + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *at += count;
  *value = v;
  return true;
}

bool Expect(std::string_view text, std::size_t* at, char wanted) {
  if (*at >= text.size() || text[*at] != wanted) return false;
  ++*at;
  return true;
}

// Text of at most `width` characters from snprintf, or nothing if it would
// not fit the column.
template <typename... Values>
bool Column(std::string* line, std::size_t width, const char* format, Values... values) {
  char field[64];
  const int n = std::snprintf(field, sizeof field, format, values...);
  if (n < 0 || static_cast<std::size_t>(n) != width) return false;
  *line += field;
  return true;
}

// " 12345-3": the sign column, five digits of 0.ddddd and a one-digit
// power of ten, as the drag fields of a two-line set hold them.
bool Exponential(std::string* line, double value) {
  char sign = value < 0 ? '-' : ' ';
  double magnitude = std::fabs(value);
  long digits = 0;
  int exponent = 0;
  if (magnitude > 0) {
    exponent = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    digits = std::lround(magnitude / std::pow(10.0, exponent) * 1e5);
    if (digits >= 100000) {
      digits /= 10;
      ++exponent;
    }
    if (exponent < -9) digits = 0, exponent = 0;  // below the field's reach: zero
  }
  if (digits == 0) sign = ' ', exponent = 0;
  if (exponent > 9) return false;
  char field[48];
  // Zero is written "00000-0", as the published sets write it.
  std::snprintf(field, sizeof field, "%c%05ld%c%d", sign, digits,
                exponent < 0 || digits == 0 ? '-' : '+', std::abs(exponent));
  *line += field;
  return true;
}

void AddChecksum(std::string* line) {
  int sum = 0;
  for (char c : *line) {
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') sum += 1;
  }
  *line += static_cast<char>('0' + sum % 10);
  *line += '\n';
}

std::string CatalogueField(std::int64_t number) {
  char field[32];
  if (number <= 99999) {
    std::snprintf(field, sizeof field, "%05lld", static_cast<long long>(number));
  } else if (number <= kLargestAlpha5) {
    // A = 10 ... Z = 33, with I and O left out.
    static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::snprintf(field, sizeof field, "%c%04lld", kLetters[number / 10000 - 10],
                  static_cast<long long>(number % 10000));
  } else {
    return "     ";  // no two-line form holds it
  }
  return field;
}

// "2016-040U" as the two-line designator "16040U  ".
std::string Designator(std::string_view object_id) {
  object_id = Trim(object_id);
  std::size_t at = 0;
  int year = 0, launch = 0;
  if (!Digits(object_id, &at, 4, &year) || !Expect(object_id, &at, '-') ||
      !Digits(object_id, &at, 3, &launch))
    return std::string(8, ' ');
  std::string piece(object_id.substr(at));
  if (piece.size() > 3) return std::string(8, ' ');
  for (char c : piece) {
    if (c < 'A' || c > 'Z') return std::string(8, ' ');
  }
  char field[16];
  std::snprintf(field, sizeof field, "%02d%03d%-3s", year % 100, launch, piece.c_str());
  return field;
}

double OptionalNumber(const Fields& fields, std::string_view keyword, double fallback) {
  double value = 0;
  const auto text = Find(fields, keyword);
  return text && ParseNumber(*text, &value) ? value : fallback;
}

struct Elements {
  std::int64_t catalogue;
  int year;
  double day;
  double mean_motion, eccentricity, inclination, node, perigee, anomaly;
  double bstar, ndot, nddot;
};

// The equivalent two-line form, or false where the set does not fit one.
bool TwoLineText(const Fields& fields, const Elements& e, std::string* line1, std::string* line2) {
  if (e.year < kFirstTwoDigitYear || e.year > kLastTwoDigitYear) return false;
  const std::string catalogue = CatalogueField(e.catalogue);
  const auto classification = Find(fields, "CLASSIFICATION_TYPE");
  const std::string_view cls = classification ? Trim(*classification) : std::string_view();
  const char class_letter = cls.size() == 1 && cls[0] >= 'A' && cls[0] <= 'Z' ? cls[0] : 'U';
  const auto object_id = Find(fields, "OBJECT_ID");
  const long element_number =
      std::lround(std::fmod(std::fabs(OptionalNumber(fields, "ELEMENT_SET_NO", 999)), 10000.0));
  const long revolution =
      std::lround(std::fmod(std::fabs(OptionalNumber(fields, "REV_AT_EPOCH", 0)), 100000.0));

  std::string a = "1 " + catalogue + class_letter + ' ' +
                  (object_id ? Designator(*object_id) : std::string(8, ' ')) + ' ';
  if (!Column(&a, 14, "%02d%012.8f", e.year % 100, e.day)) return false;
  a += ' ';
  char ndot[24];
  std::snprintf(ndot, sizeof ndot, "%.8f", std::fabs(e.ndot));
  if (std::strncmp(ndot, "0.", 2) != 0) return false;  // |ndot| of 1 or more
  a += (e.ndot < 0 && std::strcmp(ndot, "0.00000000") != 0) ? '-' : ' ';
  a += ndot + 1;
  a += ' ';
  if (!Exponential(&a, e.nddot)) return false;
  a += ' ';
  if (!Exponential(&a, e.bstar)) return false;
  a += " 0 ";
  if (!Column(&a, 4, "%4ld", element_number)) return false;

  const long eccentricity = std::lround(e.eccentricity * 1e7);
  if (eccentricity < 0 || eccentricity > 9999999) return false;
  std::string b = "2 " + catalogue + ' ';
  if (!Column(&b, 8, "%8.4f", e.inclination) || !Column(&b, 1, " ") ||
      !Column(&b, 8, "%8.4f", e.node) || !Column(&b, 8, " %07ld", eccentricity) ||
      !Column(&b, 1, " ") || !Column(&b, 8, "%8.4f", e.perigee) || !Column(&b, 1, " ") ||
      !Column(&b, 8, "%8.4f", e.anomaly) || !Column(&b, 1, " ") ||
      !Column(&b, 11, "%11.8f", e.mean_motion) || !Column(&b, 5, "%5ld", revolution))
    return false;
  if (a.size() != 68 || b.size() != 68) return false;
  AddChecksum(&a);
  AddChecksum(&b);
  *line1 = a;
  *line2 = b;
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}

// A name cut to the record's 79 bytes, never inside a UTF-8 character.
void CopyName(std::string_view name, char* out, std::size_t size) {
  std::size_t length = std::min(name.size(), size - 1);
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80) --length;
  }
  // A cut may end on a blank that the whole name only had inside it.
  while (length > 0 && IsBlank(name[length - 1])) --length;
  std::memcpy(out, name.data(), length);
  out[length] = '\0';
}
}  // namespace

std::optional<std::string> Find(const Fields& fields, std::string_view keyword) {
  for (const auto& [key, value] : fields) {
    if (key == keyword) return value;
  }
  return std::nullopt;
}

bool ParseNumber(std::string_view text, double* value) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // One sign only, and digits or a point next (from_chars would take "inf").
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return false;
  double v = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(v))
    return false;
  *value = negative ? -v : v;
  return true;
}

bool ParseEpoch(std::string_view text, int* year, double* day_of_year) {
  text = Trim(text);
  std::size_t at = 0;
  int y = 0, day = 0;
  if (!Digits(text, &at, 4, &y) || !Expect(text, &at, '-')) return false;
  // Calendar date, or the day of the year that CCSDS also allows.
  if (text.size() > at + 2 && text[at + 2] == '-') {
    int month = 0, dom = 0;
    if (!Digits(text, &at, 2, &month) || !Expect(text, &at, '-') || !Digits(text, &at, 2, &dom))
      return false;
    if (month < 1 || month > 12 || dom < 1 || dom > DaysInMonth(y, month)) return false;
    for (int m = 1; m < month; ++m) day += DaysInMonth(y, m);
    day += dom;
  } else {
    if (!Digits(text, &at, 3, &day) || day < 1 || day > (IsLeap(y) ? 366 : 365)) return false;
  }
  int hour = 0, minute = 0, second = 0;
  if (!(Expect(text, &at, 'T') || Expect(text, &at, ' ')) || !Digits(text, &at, 2, &hour) ||
      !Expect(text, &at, ':') || !Digits(text, &at, 2, &minute) || !Expect(text, &at, ':') ||
      !Digits(text, &at, 2, &second))
    return false;
  if (hour > 23 || minute > 59 || second > 60) return false;
  double fraction = 0;
  if (at < text.size() && text[at] == '.') {
    const std::size_t start = at;
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start + 1) return false;
    std::from_chars(text.data() + start, text.data() + at, fraction);
  }
  int offset_minutes = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at++] == '-' ? -1 : 1;
    int oh = 0, om = 0;
    if (!Digits(text, &at, 2, &oh)) return false;
    if (at < text.size()) {
      Expect(text, &at, ':');
      if (!Digits(text, &at, 2, &om)) return false;
    }
    if (oh > 23 || om > 59) return false;
    offset_minutes = sign * (oh * 60 + om);
  }
  if (at != text.size()) return false;
  // Local time with an offset: UTC is that much earlier; the day may move
  // into the year before or after.
  double seconds_of_day = hour * 3600.0 + minute * 60.0 + second - offset_minutes * 60.0;
  while (seconds_of_day < 0) {
    seconds_of_day += 86400;
    if (--day < 1) day = IsLeap(--y) ? 366 : 365;
  }
  while (seconds_of_day >= 86400) {
    seconds_of_day -= 86400;
    if (++day > (IsLeap(y) ? 366 : 365)) day = 1, ++y;
  }
  *year = y;
  *day_of_year = day + (seconds_of_day + fraction) / 86400.0;
  return true;
}

bool ToRecord(const Fields& fields, ZvSatelliteData* record, std::string* why) {
  // Other theories' mean elements are not those the trackers take.
  if (const auto theory = Find(fields, "MEAN_ELEMENT_THEORY")) {
    if (!EqualsIgnoringCase(Trim(*theory), "SGP4")) {
      *why = "MEAN_ELEMENT_THEORY is '" + std::string(Trim(*theory)) + "', not SGP4";
      return false;
    }
  }
  if (const auto type = Find(fields, "EPHEMERIS_TYPE")) {
    double value = 0;
    if (!ParseNumber(*type, &value) || value != 0) {
      *why = "EPHEMERIS_TYPE is '" + std::string(Trim(*type)) + "', not 0 (SGP4)";
      return false;
    }
  }
  auto number = [&](const char* keyword, double* value) {
    const auto text = Find(fields, keyword);
    if (!text) {
      *why = std::string(keyword) + " is missing";
      return false;
    }
    if (!ParseNumber(*text, value)) {
      *why = std::string(keyword) + (Trim(*text).empty() ? " is empty" : " is not a number");
      return false;
    }
    return true;
  };
  Elements e{};
  double catalogue = 0;
  if (!number("NORAD_CAT_ID", &catalogue)) return false;
  if (catalogue < 0 || catalogue > kLargestCatalogueNumber || catalogue != std::floor(catalogue)) {
    *why = "NORAD_CAT_ID is not a catalogue number (0 to 999999999)";
    return false;
  }
  e.catalogue = static_cast<std::int64_t>(catalogue);
  const auto epoch = Find(fields, "EPOCH");
  if (!epoch) {
    *why = "EPOCH is missing";
    return false;
  }
  if (!ParseEpoch(*epoch, &e.year, &e.day)) {
    *why = "EPOCH is not an ISO 8601 time";
    return false;
  }
  if (e.year < kFirstYear || e.year > kLastYear) {
    *why = "EPOCH lies outside the years 1901-2099";
    return false;
  }
  if (!number("MEAN_MOTION", &e.mean_motion) || !number("ECCENTRICITY", &e.eccentricity) ||
      !number("INCLINATION", &e.inclination) || !number("RA_OF_ASC_NODE", &e.node) ||
      !number("ARG_OF_PERICENTER", &e.perigee) || !number("MEAN_ANOMALY", &e.anomaly) ||
      !number("BSTAR", &e.bstar) || !number("MEAN_MOTION_DOT", &e.ndot) ||
      !number("MEAN_MOTION_DDOT", &e.nddot))
    return false;

  ZvSatelliteData r{};
  r.sat_id = static_cast<int>(e.catalogue);
  const auto name = Find(fields, "OBJECT_NAME");
  std::string_view name_text = name ? std::string_view(*name) : std::string_view();
  // The record holds text: a NUL ends the name.
  name_text = Trim(name_text.substr(0, name_text.find('\0')));
  if (name_text.empty()) {
    std::snprintf(r.name, sizeof r.name, "%lld", static_cast<long long>(e.catalogue));
  } else {
    CopyName(name_text, r.name, sizeof r.name);
  }
  std::string line1, line2;
  if (TwoLineText(fields, e, &line1, &line2)) {
    std::snprintf(r.text[0], sizeof r.text[0], "%s", line1.c_str());
    std::snprintf(r.text[1], sizeof r.text[1], "%s", line2.c_str());
  }
  // Years since 1900, as the two-line parser stores them.
  r.year = e.year - 1900;
  r.KepDay = e.day;
  r.xndt2o = e.ndot;
  r.xndd6o = e.nddot;
  r.bstar = e.bstar;
  r.xincl = e.inclination;
  r.xnodeo = e.node;
  r.eo = e.eccentricity;
  r.omegao = e.perigee;
  r.xmo = e.anomaly;
  r.xno = e.mean_motion;
  elements::ToModelUnits(&r);
  r.elements_given = 1;
  *record = r;
  return true;
}

}  // namespace tletrack::omm
