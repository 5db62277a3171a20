// Element sets come in once, as orbits ready to evaluate: the parser runs
// here, so that no caller can leave a record unparsed.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "elements/elements.h"
#include "elements/omm_record.h"
#include "tletrack.h"

namespace tletrack {

namespace {
void AppendParsed(std::vector<ZvSatelliteData>* records, Family family,
                  std::vector<Orbit>* orbits) {
  orbits->reserve(orbits->size() + records->size());
  for (ZvSatelliteData& record : *records) {
    KepParser(&record);
    orbits->emplace_back(record, family);
  }
}
}  // namespace

bool LoadOrbits(const std::string& path, Family family, std::vector<Orbit>* orbits,
                std::string* reason, ElementReadReport* report) {
  ElementReadReport own;
  std::vector<ZvSatelliteData> records;
  if (!LoadElementFile(path, &records, report ? report : &own, reason)) return false;
  AppendParsed(&records, family, orbits);
  return true;
}

bool ReadOrbits(std::string_view text, Family family, std::vector<Orbit>* orbits,
                std::string* reason, ElementReadReport* report) {
  ElementReadReport own;
  std::vector<ZvSatelliteData> records;
  if (!ReadElementText(text.data(), text.size(), &records, report ? report : &own, reason)) {
    return false;
  }
  AppendParsed(&records, family, orbits);
  return true;
}

std::optional<Orbit> Orbit::FromText(std::string_view text, Family family) {
  std::vector<Orbit> orbits;
  std::string reason;
  if (!ReadOrbits(text, family, &orbits, &reason) || orbits.empty()) return std::nullopt;
  return orbits.front();
}

std::optional<Orbit> Orbit::FromOmm(const std::vector<std::pair<std::string, std::string>>& fields,
                                    Family family, std::string* why) {
  ZvSatelliteData record{};
  if (!omm::ToRecord(fields, &record, why)) return std::nullopt;
  KepParser(&record);
  return Orbit(record, family);
}

}  // namespace tletrack
