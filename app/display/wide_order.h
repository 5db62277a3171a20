// The orders of the full-window table and the search by name, on the
// objects' values alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "display/wide_columns.h"

namespace tletrack::display {

enum class WideOrder { catalogue, elevation, next_aos, name };

// The order after `order`, as the key cycles them.
WideOrder NextOrder(WideOrder order);
const char* OrderName(WideOrder order);  // "catalogue", "elevation", "next AOS", "name"

// The objects' indices in `order`, ties in catalogue order. Elevation: the
// highest first, so those up come on top; next AOS: those up first (their
// pass is under way, the one setting soonest first), then the soonest rise,
// then those not yet searched or without a rise within the window; name:
// alphabetical, letters in either case alike. Objects that cannot be shown
// come last in every order but the catalogue's.
std::vector<int> Ordered(const std::vector<WideValues>& values, WideOrder order);

// Whether a name matches what was typed: the text anywhere in the name,
// in either case, `*` and `?` as --select's patterns take them.
bool NameMatches(const std::string& typed, const std::string& name);

// The first place at or after `from` (wrapping round) of `order` whose
// object's name matches; -1 when none does or nothing was typed.
int FindMatch(const std::vector<WideValues>& values, const std::vector<int>& order,
              const std::string& typed, int from);

}  // namespace tletrack::display
