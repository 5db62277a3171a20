// The three OMM forms, each read into keyword/value fields per set: CSV
// (a header line of keywords, then one line per set), JSON (an array of
// objects, or one object) and XML (ndm with omm elements, or a lone omm).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/element_input.h"
#include "elements/omm_record.h"

namespace tletrack::omm {

// Takes each set as soon as it is read, so that no reader holds them all.
using SetSink = std::function<void(Fields&&)>;

// Each reader takes the input from its reading position and hands on one
// Fields per set in file order. False with the reason when the text is not
// of its form at all (sets may have been handed on before that was found).
bool ReadCsv(ElementInput* input, const SetSink& sink, std::string* error);
bool ReadJson(ElementInput* input, const SetSink& sink, std::string* error);
bool ReadXml(ElementInput* input, const SetSink& sink, std::string* error);

// Whether a line of text is an OMM CSV header.
bool IsCsvHeader(std::string_view line);

// JSON and XML nested deeper than this are refused: sets sit within the
// first few levels, and the bound keeps what a hostile file costs to what
// its own bytes cost.
constexpr int kMaxNesting = 64;

}  // namespace tletrack::omm
