'use strict';
// Regenerates data/seed/distances.csv: the sea distance of every pair of seeded ports.
//   node gen-distances.js            writes the CSV (all pairs, on two worker threads)
//   node gen-distances.js --check    lists ports far from the network and the check pairs
//   node gen-distances.js --check --markdown    the check pairs as rows for the README
// Needs `npm install` in this folder once; the program and its build never run it.

const fs = require('fs');
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');
const { Network, haversineKm } = require('./network');
const csv = require('./csv');

const ROOT = path.resolve(__dirname, '..', '..');
const PORTS = path.join(ROOT, 'data', 'seed', 'ports.csv');
const OUT = path.join(ROOT, 'data', 'seed', 'distances.csv');
const CHECKS = path.join(ROOT, 'data', 'seed', 'distance-checks.csv');
const KIEL = 'KIEL CANAL';

function loadPorts() {
    return csv.read(PORTS).map((p) => ({ name: p.name_port, pos: [Number(p.lon), Number(p.lat)] }));
}

function snapAll(net, ports) {
    return ports.map((p, i) => ({ open: net.snap(i, false), kiel: net.snap(i, true) }));
}

function pairMiles(net, ports, snaps, i, j) {
    const viaKiel = ports[i].name === KIEL || ports[j].name === KIEL;
    const key = viaKiel ? 'kiel' : 'open';
    return net.miles(ports[i].pos, snaps[i][key], ports[j].pos, snaps[j][key], viaKiel);
}

if (!isMainThread) {
    const ports = loadPorts();
    const net = new Network(ports.map((p) => p.pos));
    const snaps = snapAll(net, ports);
    const rows = [];
    for (let i = workerData.worker; i < ports.length; i += workerData.workers) {
        for (let j = i + 1; j < ports.length; j++) {
            const m = pairMiles(net, ports, snaps, i, j);
            rows.push([i, j, m === null ? null : Math.max(1, Math.round(m))]);
        }
    }
    parentPort.postMessage(rows);
    return;
}

// `markdown`: the check pairs alone, as rows of the table in data/seed/README.md.
function check(markdown) {
    const ports = loadPorts();
    const net = new Network(ports.map((p) => p.pos));
    const snaps = snapAll(net, ports);
    if (!markdown) console.log('Ports more than 15 km from their network vertex:');
    if (!markdown) ports.forEach((p, i) => {
        const s = p.name === KIEL ? snaps[i].kiel : snaps[i].open;
        const km = haversineKm(p.pos, s);
        if (km > 15) console.log(`  ${p.name.padEnd(22)} ${km.toFixed(1).padStart(7)} km  -> ${s[1].toFixed(3)}, ${s[0].toFixed(3)}`);
    });
    const index = new Map(ports.map((p, i) => [p.name, i]));
    if (!markdown) console.log('\nCheck pairs:');
    for (const c of csv.read(CHECKS)) {
        const i = index.get(c.from);
        const j = index.get(c.to);
        if (i === undefined || j === undefined) { console.log(`  unknown port in ${c.from} - ${c.to}`); continue; }
        const m = Math.round(pairMiles(net, ports, snaps, i, j));
        const pub = Number(c.published);
        const pct = (100 * (m - pub) / pub).toFixed(1);
        if (markdown) console.log(`| ${c.from} - ${c.to} | ${c.route} | ${m.toLocaleString('en')} | ${pub.toLocaleString('en')} | ${pct} % |`);
        else console.log(`  ${(c.from + ' - ' + c.to).padEnd(40)} ${String(m).padStart(6)} ${String(pub).padStart(6)} ${pct.padStart(6)} %`);
    }
}

async function generate() {
    const ports = loadPorts();
    const names = new Set();
    for (const p of ports) {
        if (names.has(p.name)) throw new Error(`port ${p.name} twice in ports.csv`);
        names.add(p.name);
    }
    const workers = Number(process.env.SEEDGEN_WORKERS || 2);
    const parts = await Promise.all([...Array(workers).keys()].map((w) => new Promise((resolve, reject) => {
        const worker = new Worker(__filename, { workerData: { worker: w, workers } });
        worker.on('message', resolve);
        worker.on('error', reject);
    })));
    const rows = parts.flat().sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    const missing = rows.filter((r) => r[2] === null);
    if (missing.length > 0) {
        for (const r of missing) console.error(`no route: ${ports[r[0]].name} - ${ports[r[1]].name}`);
        process.exit(1);
    }
    const lines = ['port1,port2,distance'];
    for (const [i, j, m] of rows) lines.push(`${csv.quote(ports[i].name)},${csv.quote(ports[j].name)},${m}`);
    fs.writeFileSync(OUT, lines.join('\n') + '\n');
    console.log(`${rows.length} pairs written to ${path.relative(ROOT, OUT)}`);
}

if (process.argv.includes('--check')) check(process.argv.includes('--markdown'));
else generate().catch((e) => { console.error(e); process.exit(1); });
