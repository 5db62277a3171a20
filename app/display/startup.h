// The display's start-up before the screen is taken: the element file and
// the station file, with the messages and the prompt on the text streams.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "options/options.h"
#include "options/station_file.h"
#include "tletrack.h"

namespace tletrack::display {

// Opens the element file, says so on `out`, reads every set (those of
// `select`, when given) and cleans the names: cut at their first "(" for the
// 40-column table, whole (trimmed) with `whole_names`, as the wide display
// shows them. On failure returns false with the message for "tletrack: MESSAGE".
bool ReadKeps(const std::string& KepFileName, std::FILE* out, std::vector<ZvSatelliteData>* Keps,
              std::string* error, const std::string& select = "", const std::string& name = "",
              bool whole_names = false);

// Reads the station from `StationName`, asking on `out` and reading a name
// from `in` for as long as no file can be opened. Fails when `in` ends at
// the prompt or the file does not hold a usable station.
bool FindStation(std::string* StationName, std::FILE* in, std::FILE* out, Station* station,
                 std::string* error, bool geodetic = false);

// The live display: the start-up, then the table until a key or a signal
// ends it. Returns the process exit status.
int RunDisplay(const cli::Options& options);

}  // namespace tletrack::display
