#!/usr/bin/env node
// Runs the benchmarks that have a SQLite counterpart, and those of the same work that have
// none, and prints one table of medians: ours, SQLite's, and ours / SQLite.
//
//   node bench/versus_sqlite.mjs [BUILD_DIR]      (default: build/ of this checkout)
//
// The benchmarks' own output goes by as they run; their JSON is kept in BUILD_DIR/bench-json/.
// Build first (cmake --build BUILD_DIR): a Release build is what the figures are for.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = path.resolve(process.argv[2] ?? path.join(top, 'build'));
const out = path.join(build, 'bench-json');
fs.mkdirSync(out, { recursive: true });

const runs = [
    ['datatool/bench_datatool', '.'],
    ['estimate/bench_route', 'BM_DISP12_lookup|BM_SqliteProbe'],
    ['engine/bench_engine', 'BM_SeekOpenTable'],
    ['data/bench_data_lookup', '.'],
    ['calc/bench_results', 'BM_ResultsWindow|BM_EstimatePrintout'],
    ['print/bench_print', 'BM_EstimatePdfSixtyPoints'],
];

// Every result by its benchmark's name, the median where there were repetitions.
const results = new Map();
for (const [binary, filter] of runs) {
    const exe = path.join(build, 'bench', binary);
    const json = path.join(out, path.basename(binary) + '.json');
    if (!fs.existsSync(exe)) {
        console.error(`${exe} is not built`);
        process.exit(1);
    }
    const r = spawnSync(exe, [`--benchmark_filter=${filter}`, `--benchmark_out=${json}`, '--benchmark_out_format=json'],
        { stdio: 'inherit' });
    if (r.status !== 0) {
        console.error(`${binary} ended with status ${r.status ?? r.signal}`);
        process.exit(1);
    }
    for (const b of JSON.parse(fs.readFileSync(json, 'utf8')).benchmarks) {
        if (b.run_type === 'aggregate' && b.aggregate_name !== 'median') continue;
        if (/\/iterations:\d{4,}$/.test(b.run_name)) continue;  // the runs for counting system calls
        const name = b.run_name.replace(/\/(iterations|repeats|manual_time|real_time).*$/, '');
        if (b.run_type === 'aggregate' || !results.has(name)) results.set(name, b);
    }
}

const unitSeconds = { ns: 1e-9, us: 1e-6, ms: 1e-3, s: 1 };
const seconds = (b) => b.real_time * unitSeconds[b.time_unit];
const time = (s) => s < 1e-3 ? `${(s * 1e6).toPrecision(3)} us` : s < 1 ? `${(s * 1e3).toPrecision(3)} ms` : `${s.toPrecision(3)} s`;
const group = (n) => Math.round(n).toLocaleString('en-US');

// System calls of one run: the difference between 2,000 and 1,000 of them under strace -c.
function syscalls(binary, name) {
    const count = (n) => {
        const file = path.join(out, `strace-${name.replace(/[^A-Za-z0-9_]/g, '_')}-${n}.txt`);
        const r = spawnSync('strace', ['-f', '-c', '-o', file, path.join(build, 'bench', binary),
            `--benchmark_filter=^${name}/iterations:${n}$`], { stdio: 'ignore' });
        if (r.status !== 0) return NaN;
        const total = fs.readFileSync(file, 'utf8').split('\n').find((l) => /\stotal\s*$/.test(l));
        return total ? Number(total.trim().split(/\s+/)[3]) : NaN;
    };
    const n = (count(2000) - count(1000)) / 1000;
    return Number.isFinite(n) ? n : undefined;
}

function cell(name, binary) {
    const b = results.get(name);
    if (!b) return { text: 'not run' };
    if (b.error_occurred) return { text: `failed: ${b.error_message}` };
    let text = time(seconds(b));
    if (b.rows_per_s !== undefined) text += `, ${group(b.rows_per_s)} rows/s`;
    if (b.peak_MiB !== undefined) text += `, ${b.peak_MiB.toFixed(1)} MiB peak`;
    if (b.lines !== undefined) text += `, ${b.lines} lines`;
    const calls = binary ? syscalls(binary, name) : undefined;
    if (calls !== undefined) text += `, ${calls.toFixed(1)} system calls`;
    return { text, s: seconds(b) };
}

const rows = [
    ['`kovran-data import` of 100,000 distance rows into an empty indexed table', 'BM_ImportKovran/100000', 'BM_ImportSqlite/100000'],
    ['`kovran-data import` of 1,000,000 rows', 'BM_ImportKovran/1000000', 'BM_ImportSqlite/1000000'],
    ['`kovran-data export` of 1,000,000 records', 'BM_ExportKovran/1000000', 'BM_ExportSqlite/1000000'],
    ['a probe on an open 1,000,000-pair table (DISP12 in a route\'s recalculation)', 'BM_DISP12_lookup_held', 'BM_SqliteProbe', 'estimate/bench_route'],
    ['the same probe, engine alone (seek and read, a table of its own)', 'BM_SeekOpenTable', null],
    ['one lookup through the catalogue (open, seek, read, close)', 'BM_CatalogueLookup', 'BM_SqliteLookup', 'data/bench_data_lookup'],
    ['the same lookup, engine alone', 'BM_EngineLookup', 'BM_SqliteLookup'],
    ['DISP12 on its own (the table opened and closed through the catalogue)', 'BM_DISP12_lookup', null, 'estimate/bench_route'],
    ['`kovran-data init` with the seed data', 'BM_InitSeed', null],
    ['the estimate printout of a 237-line estimate', 'BM_EstimatePrintout', null],
    ['its calculation alone (the Results window)', 'BM_ResultsWindow', null],
    ['a printout of 150 lines as a PDF (layout read, laid out, painted, written)', 'BM_EstimatePdfSixtyPoints', null],
];

let commit = '';
const git = spawnSync('git', ['-C', top, 'log', '-1', '--format=%h %s'], { encoding: 'utf8' });
if (git.status === 0) commit = git.stdout.trim();
const load = os.loadavg().map((l) => l.toFixed(1)).join(' ');
console.log(`\n${new Date().toISOString()}, ${os.cpus().length} cores, load ${load}; ${commit}\n`);
console.log('| work | ours | SQLite | ours / SQLite |');
console.log('|---|---|---|---|');
for (const [work, ours, theirs, counted] of rows) {
    const a = cell(ours, counted);
    const b = theirs ? cell(theirs, counted) : { text: '' };
    const ratio = a.s && b.s ? (a.s / b.s).toFixed(2) : '';
    console.log(`| ${work} | ${a.text} | ${b.text} | ${ratio} |`);
}
console.log('\nSQLite: imports through the sqlite3 shell\'s .import (one transaction, default journal and syncs),');
console.log('exports through sqlite3 -csv, probes and lookups through the C API with prepared queries.');
console.log('System calls: per probe or lookup, counted by strace where it is installed and allowed.');
