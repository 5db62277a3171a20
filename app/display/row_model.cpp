#include "display/row_model.h"

namespace tletrack::display {

void PrepareOrbits(TrackingState& state) {
  // Records keep the tracker code of their family, so each orbit runs it.
  for (std::size_t i = state.orbits.size(); i < state.Keps.size(); ++i) {
    state.orbits.push_back(Orbit::OfRecord(state.Keps[i]));
  }
}

RowModel ObserveRow(TrackingState& state, int bird, std::int64_t clock_time,
                    std::int64_t evaluation_time) {
  PrepareOrbits(state);
  const auto at = static_cast<std::size_t>(bird);
  RowModel row;
  row.evaluated = state.orbits[at].RecordAt(evaluation_time);
  row.look = LookOf(state.observer, row.evaluated);
  row.highlighted = cli::Highlighted(row.evaluated, row.look);
  row.stale = at < state.stale.size() && state.stale[at];
  if (cli::LayoutOf(state.frame.mode, cli::RowStatus(row.evaluated, row.look),
                    row.look.elevation) != cli::RowLayout::next_aos) {
    return row;
  }
  if (state.NoAos.size() != state.AOS.size()) state.NoAos.resize(state.AOS.size());
  if (cli::AosSearchDue(state.AOS[at], clock_time)) {
    row.aos_search_due = true;
    return row;
  }
  state.AOS[at] = cli::KeptAos(state.AOS[at], clock_time);
  row.next_aos = state.NoAos[at] ? 0 : state.AOS[at];
  return row;
}

void SearchRowAos(TrackingState& state, int bird, std::int64_t clock_time, RowModel* row) {
  const auto at = static_cast<std::size_t>(bird);
  const Orbit& orbit = state.orbits[at];
  std::int64_t& kept = state.AOS[at];
  kept = cli::SearchNextAos(orbit, clock_time, state.observer);
  state.NoAos[at] = kept == 0;
  kept = cli::KeptAos(kept, clock_time);
  row->aos_search_due = false;
  row->next_aos = state.NoAos[at] ? 0 : kept;
}

std::string RowText(const TrackingState& state, const RowModel& row) {
  if (!row.stale) return cli::TableRow(row.evaluated, row.look, state.frame.mode, row.next_aos);
  ZvSatelliteData marked = row.evaluated;
  cli::MarkStale(&marked);
  return cli::TableRow(marked, row.look, state.frame.mode, row.next_aos);
}

}  // namespace tletrack::display
