#include "display/wide_order.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <numeric>

#include "options/selection.h"

namespace tletrack::display {

namespace {
bool Shown(const WideValues& v) { return v.status == EvaluationStatus::ok; }

// The moment an object sorts at in the next-AOS order; objects up sort
// before every rise, by their set.
std::int64_t AosKey(const WideValues& v, bool* known) {
  *known = true;
  if (v.up) {
    const std::int64_t set = v.los ? *v.los : std::numeric_limits<std::int64_t>::max() / 4;
    return set - std::numeric_limits<std::int64_t>::max() / 2;
  }
  if (v.pass_found && v.aos) return *v.aos;
  *known = false;
  return 0;
}

std::string Folded(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}
}  // namespace

WideOrder NextOrder(WideOrder order) {
  switch (order) {
    case WideOrder::catalogue: return WideOrder::elevation;
    case WideOrder::elevation: return WideOrder::next_aos;
    case WideOrder::next_aos: return WideOrder::name;
    case WideOrder::name: return WideOrder::catalogue;
  }
  return WideOrder::catalogue;
}

const char* OrderName(WideOrder order) {
  switch (order) {
    case WideOrder::catalogue: return "catalogue";
    case WideOrder::elevation: return "elevation";
    case WideOrder::next_aos: return "next AOS";
    case WideOrder::name: return "name";
  }
  return "";
}

std::vector<int> Ordered(const std::vector<WideValues>& values, WideOrder order) {
  std::vector<int> indices(values.size());
  std::iota(indices.begin(), indices.end(), 0);
  if (order == WideOrder::catalogue) return indices;
  const auto& v = values;
  auto before = [&](int a, int b) {
    const WideValues& x = v[static_cast<std::size_t>(a)];
    const WideValues& y = v[static_cast<std::size_t>(b)];
    if (Shown(x) != Shown(y)) return Shown(x);
    if (!Shown(x)) return false;
    switch (order) {
      case WideOrder::elevation: return x.elevation > y.elevation;
      case WideOrder::next_aos: {
        bool x_known = false, y_known = false;
        const std::int64_t kx = AosKey(x, &x_known), ky = AosKey(y, &y_known);
        if (x_known != y_known) return x_known;
        return x_known && kx < ky;
      }
      case WideOrder::name: return Folded(x.name) < Folded(y.name);
      case WideOrder::catalogue: break;
    }
    return false;
  };
  std::stable_sort(indices.begin(), indices.end(), before);
  return indices;
}

bool NameMatches(const std::string& typed, const std::string& name) {
  return !typed.empty() && cli::MatchesPattern("*" + typed + "*", name);
}

int FindMatch(const std::vector<WideValues>& values, const std::vector<int>& order,
              const std::string& typed, int from) {
  const int count = static_cast<int>(order.size());
  if (typed.empty() || count == 0) return -1;
  if (from < 0 || from >= count) from = 0;
  for (int k = 0; k < count; ++k) {
    const int place = (from + k) % count;
    if (NameMatches(typed,
                    values[static_cast<std::size_t>(order[static_cast<std::size_t>(place)])].name))
      return place;
  }
  return -1;
}

}  // namespace tletrack::display
