#include "cli/tracked_objects.h"

#include <cstring>

namespace tletrack::cli {

void CleanName(char* name) {
  if (char* paren = std::strchr(name, '(')) {
    for (char* p = paren; *p != '\0'; ++p) *p = ' ';
  }
  for (std::size_t i = std::strlen(name); i > 0 && name[i - 1] == ' '; --i) name[i - 1] = '\0';
}

int TrackerForFamily(int parsed_tracker, int tracker_quality) {
  if (tracker_quality == 0) return kTrackerSgp;
  if (tracker_quality == 2) return parsed_tracker + 2;
  return parsed_tracker;
}

const char* TrackerName(const ZvSatelliteData& record) {
  if (record.sat_id == kSunId) return "SUN";
  if (record.sat_id == kMoonId) return "MOON";
  static const char* const kNames[] = {"SGP", "SGP4", "SDP4", "SGP8", "SDP8"};
  return record.tracker >= 0 && record.tracker <= 4 ? kNames[record.tracker] : "NONE";
}

void ParseAll(std::vector<ZvSatelliteData>* records, int tracker_quality) {
  for (ZvSatelliteData& record : *records) {
    if (record.sat_id < 0) continue;  // the Sun and the Moon have no elements
    KepParser(&record);
    record.tracker = TrackerForFamily(record.tracker, tracker_quality);
  }
}

void AddSunAndMoon(std::vector<ZvSatelliteData>* records, bool sun, bool moon) {
  if (moon) {
    ZvSatelliteData record{};
    record.sat_id = kMoonId;
    records->insert(records->begin(), record);
  }
  if (sun) {
    ZvSatelliteData record{};
    record.sat_id = kSunId;
    records->insert(records->begin(), record);
  }
}

bool LoadTrackedObjects(const Options& options, std::vector<ZvSatelliteData>* records,
                        std::string* error) {
  // The Sun and the Moon go in first, so that the sets read after them are
  // never moved or copied to make room in front.
  records->clear();
  AddSunAndMoon(records, options.sun, options.moon);
  const std::size_t first = records->size();
  std::string reason;
  if (!LoadElementFile(options.keps_file, records, &reason)) {
    *error = "cannot open element file '" + options.keps_file + "': " + reason;
    return false;
  }
  for (std::size_t i = first; i < records->size(); ++i) CleanName((*records)[i].name);
  ParseAll(records, options.tracker_quality);
  return true;
}

std::string PrintableName(const char* name) {
  std::string text;
  for (const char* p = name; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7f) text += *p;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace tletrack::cli
