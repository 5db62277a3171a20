// Prints tletrack's and the peer's evaluations per second side by side, with
// their ratio. node ratios.mjs OURS.json PEER.json (OURS: Google Benchmark
// JSON of BM_Orbit and BM_OrbitGridPerSet, the best of its repetitions).
import { readFileSync } from 'node:fs';

const [oursFile, peerFile] = process.argv.slice(2);
const ours = JSON.parse(readFileSync(oursFile, 'utf8'));
const peer = JSON.parse(readFileSync(peerFile, 'utf8'));
const OFFSET_NAMES = ['1 day', '30 days', '9 years'];

const mine = new Map();
for (const b of ours.benchmarks) {
  const m = /^BM_(Orbit|OrbitGridPerSet)\/deep:(\d)\/offset:(\d)$/.exec(b.name);
  if (!m) continue;
  const order = m[1] === 'Orbit' ? 'in-turn' : 'per-set';
  const kind = m[2] === '2' ? 'deep' : 'near';
  // Of repeated runs, the best.
  const key = `${kind} ${m[3]} ${order}`;
  mine.set(key, Math.max(mine.get(key) ?? 0, b.items_per_second));
}

console.log('set   offset   order     sets  tletrack M/s  satellite.js M/s  ratio');
for (const r of peer.results) {
  const key = `${r.kind} ${r.offset} ${r.order}`;
  const a = mine.get(key);
  if (a === undefined) continue;
  const b = r.evaluations_per_second;
  console.log(`${r.kind.padEnd(5)} ${OFFSET_NAMES[r.offset].padEnd(8)} ${r.order.padEnd(8)} ` +
              `${String(r.sets).padStart(5)}  ${(a / 1e6).toFixed(3).padStart(12)}  ` +
              `${(b / 1e6).toFixed(3).padStart(16)}  ${(a / b).toFixed(2).padStart(5)}`);
}
if (peer.unusable) console.log(`(${peer.unusable} sets the peer could not initialise are left out)`);
