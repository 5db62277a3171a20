// Element files of any bytes through the reader of every form, OMM above all:
// the reader must stay within its buffers, give from a stream what it gives
// from a buffer, and every OMM set it hands back must carry usable elements
// that the parser keeps as they are.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "memory_stream.h"
#include "tletrack.h"

namespace tletrack::fuzz {

namespace {
bool Terminated(const char* text, std::size_t size) {
  return std::memchr(text, '\0', size) != nullptr;
}

bool Finite(const ZvSatelliteData& r) {
  for (double value : {r.xndt2o, r.xndd6o, r.bstar, r.xincl, r.xnodeo, r.eo, r.omegao, r.xmo, r.xno,
                       r.KepDay, r.year}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}
}  // namespace

// The same bytes from a stream must give what they give from a buffer.
// (Inputs this short stay within the first MiB the reader holds; reads
// beyond it are tested with larger files.)
const char* StreamDiffers(const std::uint8_t* data, std::size_t size,
                          const std::vector<ZvSatelliteData>& records,
                          const ElementReadReport& report) {
  std::vector<char> bytes;
  std::FILE* stream = OpenMemoryStream(data, size, &bytes);
  if (stream == nullptr) return nullptr;
  std::vector<ZvSatelliteData> streamed;
  ElementReadReport streamed_report;
  std::string reason;
  const bool read = ReadElementStream(stream, &streamed, &streamed_report, &reason);
  std::fclose(stream);
  if (!read) return "a stream refused what its buffer gave";
  if (streamed.size() != records.size() || streamed_report.form != report.form ||
      streamed_report.sets != report.sets ||
      streamed_report.skipped.size() != report.skipped.size() ||
      streamed_report.hint != report.hint)
    return "a stream gave other sets than its buffer";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (std::strcmp(streamed[i].name, records[i].name) != 0 ||
        std::strcmp(streamed[i].text[1], records[i].text[1]) != 0 ||
        streamed[i].sat_id != records[i].sat_id)
      return "a stream gave other sets than its buffer";
  }
  return nullptr;
}

const char* OmmReaderInput(const std::uint8_t* data, std::size_t size) {
  std::vector<ZvSatelliteData> records;
  ElementReadReport report;
  std::string reason;
  if (!ReadElementText(reinterpret_cast<const char*>(data), size, &records, &report, &reason)) {
    return reason.empty() ? "a refusal without a reason" : nullptr;
  }
  if (const char* differs = StreamDiffers(data, size, records, report)) return differs;
  int last_skipped = 0;
  for (const ElementSkip& skip : report.skipped) {
    if (skip.set <= last_skipped) return "skipped sets out of file order";
    if (skip.why.empty()) return "a skipped set without a reason";
    last_skipped = skip.set;
  }
  for (const ZvSatelliteData& record : records) {
    if (!Terminated(record.name, sizeof record.name) ||
        !Terminated(record.text[0], sizeof record.text[0]) ||
        !Terminated(record.text[1], sizeof record.text[1]))
      return "a text field is not terminated";
    const bool omm = report.form == ElementForm::omm_csv || report.form == ElementForm::omm_json ||
                     report.form == ElementForm::omm_xml;
    if (record.elements_given != (omm ? 1 : 0)) return "elements given by a form that has none";
    if (!omm) continue;
    if (record.sat_id < 0 || record.sat_id > 999999999) return "a catalogue number out of range";
    if (record.year < 1 || record.year > 199 || record.KepDay < 1 || record.KepDay >= 367)
      return "an epoch outside 1901-2099";
    if (!Finite(record)) return "an element that is not a number";
    if (record.text[0][0] != '\0') {
      if (std::strlen(record.text[0]) != 70 || std::strlen(record.text[1]) != 70)
        return "a two-line text that is not 69 columns and a line end";
      if (!ChecksumHolds(record.text[0]) || !ChecksumHolds(record.text[1]))
        return "a two-line text with a wrong checksum";
    }
    // The parser keeps what the reader gave and only chooses the tracker.
    ZvSatelliteData parsed = record;
    KepParser(&parsed);
    if (parsed.sat_id != record.sat_id || parsed.xno != record.xno || parsed.eo != record.eo ||
        parsed.KepDay != record.KepDay || parsed.bstar != record.bstar)
      return "the parser changed an OMM set's elements";
    if (parsed.tracker != kTrackerSgp4 && parsed.tracker != kTrackerSdp4)
      return "no tracker chosen";
  }
  return nullptr;
}

}  // namespace tletrack::fuzz

TLETRACK_FUZZ_ENTRY(OmmReaderInput)
