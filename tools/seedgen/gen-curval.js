'use strict';
// Recomputes the rates of data/seed/curval.csv from the published quotes kept beside them
// in its `quote` column, and rewrites the file:
//   "SDR 0.85907 per EUR; SDR 0.731435 per USD"    (IMF SDR valuation: USD per EUR is the
//                                                   first figure over the second)
//   "JPY 156.96 per EUR; USD 1.0411 per EUR"       (ECB reference rates: USD per JPY is the
//                                                   second figure over the first)
//   "USD 1.0443 per EUR"                            (ECB: the rate itself)
// A rate is the number of US dollars, the base currency, for one unit of the currency. It
// keeps 8 significant digits (the quotes have 5 or 6) and at most the field's 11 decimals.
//   node gen-curval.js

const fs = require('fs');
const path = require('path');
const csv = require('./csv');

const FILE = path.resolve(__dirname, '..', '..', 'data', 'seed', 'curval.csv');

function rate(row) {
    const parts = row.quote.split(';').map((q) => q.trim().match(/^([A-Z]{3}) ([0-9.]+) per ([A-Z]{3})$/));
    if (parts.some((p) => !p)) throw new Error(`unreadable quote: ${row.quote}`);
    const [a, b] = parts;
    if (parts.length === 1 && a[1] === 'USD' && a[3] === row.val_name) return Number(a[2]);
    if (parts.length === 2 && a[1] === 'SDR' && b[1] === 'SDR' && a[3] === row.val_name && b[3] === 'USD')
        return Number(a[2]) / Number(b[2]);
    if (parts.length === 2 && a[1] === row.val_name && b[1] === 'USD' && a[3] === b[3]) return Number(b[2]) / Number(a[2]);
    throw new Error(`quote does not give ${row.val_name} in USD: ${row.quote}`);
}

function round(v) {
    const decimals = Math.min(11, 8 - 1 - Math.floor(Math.log10(Math.abs(v))));
    return v.toFixed(Math.max(0, decimals)).replace(/0+$/, '').replace(/\.$/, '');
}

const rows = csv.read(FILE);
const lines = ['val_name,val_date,val_cur,source,quote'];
for (const r of rows) lines.push([r.val_name, r.val_date, round(rate(r)), r.source, r.quote].map(csv.quote).join(','));
fs.writeFileSync(FILE, lines.join('\n') + '\n');
console.log(`${rows.length} rates written to data/seed/curval.csv`);
