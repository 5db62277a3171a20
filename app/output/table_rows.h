// One row of the tracking table, as a function of the evaluated copy: the
// same text for the live screen and for the one-shot table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options/station_file.h"
#include "tletrack.h"

namespace tletrack::cli {

enum class TableMode {
  look_angles,  // elevation, azimuth, range for every object
  aos,          // next AOS for objects below the horizon
  subsat,       // sub-satellite point for objects below the horizon
};

// Sub-satellite mode wins over AOS mode.
TableMode ModeOf(bool aos_mode, bool subsat_mode);

enum class RowLayout { look_angles, subsat, next_aos, unusable };
RowLayout LayoutOf(TableMode mode, EvaluationStatus status, double elevation);

// StatusOf the copy, and invalid as well when the copy's sub-satellite point
// or the look holds a value that is not a number.
EvaluationStatus RowStatus(const ZvSatelliteData& evaluated, const Look& look);

// A "~" before the copy's name: the row of a stale element set.
void MarkStale(ZvSatelliteData* evaluated);

// Rows of objects above the horizon are drawn highlighted.
bool Highlighted(const ZvSatelliteData& evaluated, const Look& look);

constexpr int kRowWidth = 40;

// A name as the screen's cells: one per character of its UTF-8, a '?' for
// each byte that is not UTF-8, a blank for a control character.
std::vector<std::string> NameCells(const std::string& name);
// Bytes of the well-formed UTF-8 character at `at` (2 to 4), or 0.
std::size_t Utf8Length(const std::string& text, std::size_t at);
// Text from a file made safe for one CSV or JSON field or a line on a
// terminal: the C0 and C1 controls and DEL dropped, the C1 ones whether they
// come as UTF-8 (U+0080-U+009F) or as bytes 0x80-0x9F of a single-byte set.
std::string PrintableText(const std::string& text);
// The first `count` characters, cleaned as NameCells cleans them.
std::string CutToCharacters(const std::string& text, std::size_t count);

// The 40 characters of the row (UTF-8: a character per column). `next_aos`
// is used only by the next-AOS layout, where 0 says that no rise was found
// within the day.
std::string TableRow(const ZvSatelliteData& evaluated, const Look& look, TableMode mode,
                     std::int64_t next_aos);

// Next-AOS bookkeeping: a kept entry is searched again when it is unknown (0)
// or has passed; a search that finds nothing within the day keeps the
// moment one day ahead.
constexpr std::int64_t kAosWindow = 86400;
bool AosSearchDue(std::int64_t kept, std::int64_t clock_time);
std::int64_t KeptAos(std::int64_t found, std::int64_t clock_time);
// Shown in place of the date when no rise falls within the day.
constexpr const char* kNoAosText = "none within 24 h";
// The next rise within the day, as AOS_LOS finds it, on the record's
// prepared orbit.
std::int64_t SearchNextAos(const Orbit& orbit, std::int64_t clock_time, double StationLat,
                           double StationLon);
std::int64_t SearchNextAos(const Orbit& orbit, std::int64_t clock_time, const Observer& observer);

}  // namespace tletrack::cli
