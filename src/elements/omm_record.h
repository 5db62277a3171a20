// One OMM element set, as keyword and value texts, turned into a record:
// the same mean elements a two-line set holds, in the same model units.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tletrack.h"

namespace tletrack::omm {

// Keywords and their values in the order the file gives them.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The value of the first field named `keyword`, if any.
std::optional<std::string> Find(const Fields& fields, std::string_view keyword);

// A decimal number in any syntax ("0", ".1845686", "-.22483E-4",
// "1.6e-7"), blanks around it allowed; no hexadecimal, infinity or NaN.
// Independent of the C locale.
bool ParseNumber(std::string_view text, double* value);

// EPOCH: YYYY-MM-DDThh:mm:ss[.f...] or YYYY-DDDThh:mm:ss[.f...], with an
// optional Z or UTC offset (none means UTC). Gives the year and the day of
// the year with its fraction (1.0 = 1 January 00:00 UTC).
bool ParseEpoch(std::string_view text, int* year, double* day_of_year);

// Fills sat_id, name, year, KepDay, the elements in model units, the two
// text lines (an equivalent two-line form where one exists) and sets
// elements_given. False with the reason when the set cannot be used.
bool ToRecord(const Fields& fields, ZvSatelliteData* record, std::string* why);

// Keywords that mark an OMM set; a file holding none is not OMM.
constexpr std::string_view kMarkerKeyword = "MEAN_MOTION";

}  // namespace tletrack::omm
