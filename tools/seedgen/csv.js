'use strict';
// The few CSV rules the seed files follow: a header row, fields separated by commas,
// a field in double quotes when it holds a comma or a quote (a quote doubled inside).

const fs = require('fs');

function parseLine(line) {
    const out = [];
    let i = 0;
    let field = '';
    let quoted = false;
    while (i < line.length) {
        const ch = line[i];
        if (quoted) {
            if (ch === '"' && line[i + 1] === '"') { field += '"'; i += 2; continue; }
            if (ch === '"') { quoted = false; i++; continue; }
            field += ch; i++; continue;
        }
        if (ch === '"') { quoted = true; i++; continue; }
        if (ch === ',') { out.push(field); field = ''; i++; continue; }
        field += ch; i++;
    }
    out.push(field);
    return out;
}

function read(file) {
    const lines = fs.readFileSync(file, 'utf8').split(/\r?\n/).filter((l) => l.length > 0);
    const header = parseLine(lines[0]);
    return lines.slice(1).map((l, n) => {
        const values = parseLine(l);
        if (values.length !== header.length) {
            throw new Error(`${file}:${n + 2}: ${values.length} fields, the header has ${header.length}`);
        }
        return Object.fromEntries(header.map((h, k) => [h, values[k]]));
    });
}

function quote(v) {
    const s = String(v);
    return /[",\n]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
}

module.exports = { read, quote };
