// The peer's side of the comparison: the same catalogue sets, the same
// offsets and the same one-minute grid as bench/orbit_bench.cpp, each set
// initialised once and then evaluated. The peer is called as a black box.
//
// node peer.mjs CATALOGUE CLASSES  (CLASSES: tletrack's --ephemeris CSV at
// tsince 0, whose tracker column tells near-earth from deep-space sets)
import { readFileSync } from 'node:fs';
import * as satellite from 'satellite.js';

const [catalogue, classes] = process.argv.slice(2);
const trackerOf = new Map();
for (const line of readFileSync(classes, 'utf8').split('\n').slice(1)) {
  const cells = line.split(',');
  if (cells.length > 2) trackerOf.set(Number(cells[0]), cells[cells.length - 10]);
}

const lines = readFileSync(catalogue, 'utf8').split('\n').map((l) => l.replace(/\r$/, ''));
const sets = { near: [], deep: [] };
let unusable = 0;
for (let i = 0; i + 1 < lines.length; i++) {
  if (!lines[i].startsWith('1 ') || !lines[i + 1].startsWith('2 ')) continue;
  const id = Number(lines[i].substring(2, 7));
  const kind = trackerOf.get(id) === 'SDP4' ? 'deep' : trackerOf.get(id) === 'SGP4' ? 'near' : null;
  i++;
  if (kind === null) continue;
  const satrec = satellite.twoline2satrec(lines[i - 1], lines[i]);
  if (satrec.error) {
    unusable++;
    continue;
  }
  sets[kind].push(satrec);
}

const DAY = 1440;
const OFFSETS = [DAY, 30 * DAY, 9 * 365.25 * DAY];
const GRID = 1440;
const SECONDS = Number(process.env.PEER_SECONDS ?? 1.0);
const ROUNDS = Math.max(1, Number(process.env.ROUNDS ?? 1));

// Evaluations per second over at least SECONDS of evaluation, in the order
// the C++ benchmark of the same name walks the grid.
function rate(satrecs, offset, perSet) {
  let count = 0;
  let sink = 0;
  const start = process.hrtime.bigint();
  const budget = BigInt(Math.round(SECONDS * 1e9));
  let step = 0;
  let i = 0;
  for (;;) {
    for (let n = 0; n < 1000; n++) {
      const pv = satellite.sgp4(satrecs[i], offset + step);
      if (pv && pv.position) sink += pv.position.x;
      count++;
      if (perSet) {
        if (++step === GRID) { step = 0; if (++i === satrecs.length) i = 0; }
      } else if (++i === satrecs.length) { i = 0; if (++step === GRID) step = 0; }
    }
    if (process.hrtime.bigint() - start >= budget) break;
  }
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  return { rate: count / elapsed, sink };
}

const results = [];
for (const [kind, satrecs] of Object.entries(sets)) {
  OFFSETS.forEach((offset, index) => {
    for (const perSet of [false, true]) {
      rate(satrecs, offset, perSet);  // warm the JIT and any state the peer keeps
      let perSecond = 0;
      for (let round = 0; round < ROUNDS; round++) {
        perSecond = Math.max(perSecond, rate(satrecs, offset, perSet).rate);
      }
      results.push({ kind, offset: index, order: perSet ? 'per-set' : 'in-turn', sets: satrecs.length,
                     evaluations_per_second: perSecond });
    }
  });
}
console.log(JSON.stringify({ peer: 'satellite.js', unusable, results }, null, 1));
