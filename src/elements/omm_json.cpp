#include <nlohmann/json.hpp>

#include "elements/omm_forms.h"

namespace tletrack::omm {

namespace {
// Strings as they stand; numbers in their shortest exact text, which reads
// back to the same double; anything else is not a usable value.
std::string ValueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  if (value.is_null()) return "";
  return value.dump();
}

Fields FieldsOf(const nlohmann::json& object) {
  Fields fields;
  for (auto it = object.begin(); it != object.end(); ++it) {
    fields.emplace_back(it.key(), ValueText(it.value()));
  }
  return fields;
}
}  // namespace

bool ReadJson(std::string_view text, std::vector<Fields>* sets, std::string* error) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& failure) {  // syntax, or a number beyond a double
    *error = std::string("not valid JSON (") + failure.what() + ")";
    return false;
  }
  if (document.is_object()) {
    sets->push_back(FieldsOf(document));
    return true;
  }
  if (!document.is_array()) {
    *error = "JSON that is neither an array nor an object";
    return false;
  }
  for (const nlohmann::json& item : document) {
    // A set that is not an object has no keywords: each is then missing.
    sets->push_back(item.is_object() ? FieldsOf(item) : Fields{});
  }
  return true;
}

}  // namespace tletrack::omm
