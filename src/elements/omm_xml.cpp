/*
 * Turns XML text into one field list per omm element, found either as the root or as a direct
 * child of an ndm root. Each set is flattened: leaf elements keep their order but lose prefix and
 * nesting, so fields are told apart by keyword alone. Sets are appended to what the caller already
 * holds.
 */
#include <pugixml.hpp>

#include <vector>

#include "elements/omm_forms.h"

namespace tletrack::omm {

namespace {
// The local name, without a namespace prefix.
std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Every element below `omm` that holds text and no further elements, in
// document order, by an explicit stack: no recursion on deep input.
Fields FieldsOf(const pugi::xml_node& omm) {
  Fields fields;
  std::vector<pugi::xml_node> pending;
  // Siblings go on last to first because the stack pops from the back: children A, B are pushed as
  // B, A and A is read first.
  for (pugi::xml_node child = omm.last_child(); child; child = child.previous_sibling())
    pending.push_back(child);
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (node.type() != pugi::node_element) continue;
    bool has_elements = false;
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
      if (child.type() == pugi::node_element) {
        has_elements = true;
        pending.push_back(child);
      }
    }
    // An empty leaf still gives a field, with an empty value.
    if (!has_elements) fields.emplace_back(std::string(LocalName(node)), node.text().get());
  }
  return fields;
}
}  // namespace

bool ReadXml(std::string_view text, std::vector<Fields>* sets, std::string* error) {
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    *error = std::string("not valid XML (") + result.description() + " at byte " +
             std::to_string(result.offset) + ")";
    return false;
  }
  const pugi::xml_node root = document.document_element();
  if (LocalName(root) == "omm") {
    sets->push_back(FieldsOf(root));
    return true;
  }
  if (LocalName(root) != "ndm") {
    *error = "XML without ndm or omm elements";
    return false;
  }
  // An ndm without omm children adds no set and still succeeds.
  for (pugi::xml_node omm = root.first_child(); omm; omm = omm.next_sibling()) {
    if (omm.type() == pugi::node_element && LocalName(omm) == "omm") sets->push_back(FieldsOf(omm));
  }
  return true;
}

}  // namespace tletrack::omm
