// The three OMM forms as lists of keyword/value sets: CSV (a header line of
// keywords, RFC 4180 quoting), JSON (an array of objects, or one object) and
// XML (ndm with omm elements, or a lone omm).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "elements/omm_record.h"

namespace tletrack::omm {

// Each reader appends one Fields per set in file order. False with the
// reason when the text is not of its form at all.
bool ReadCsv(std::string_view text, std::vector<Fields>* sets, std::string* error);
bool ReadJson(std::string_view text, std::vector<Fields>* sets, std::string* error);
bool ReadXml(std::string_view text, std::vector<Fields>* sets, std::string* error);

// Whether a line of text is an OMM CSV header.
bool IsCsvHeader(std::string_view line);

}  // namespace tletrack::omm
