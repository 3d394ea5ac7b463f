'use strict';
// Regenerates data/seed/estvcost.csv: for every seeded vessel one running-cost line per
// expense type of data/seed/estmtyp.csv, its share of the vessel's daily running cost
// (shipfile.csv, `vescostqty`) over the running cost window's default 30 days. The lines
// of a vessel add up to exactly 30 times its daily cost: rounding is settled on the first.
//   node gen-running-costs.js

const fs = require('fs');
const path = require('path');
const csv = require('./csv');

const SEED = path.resolve(__dirname, '..', '..', 'data', 'seed');
const RUNNING_DAYS = 30;

const types = csv.read(path.join(SEED, 'estmtyp.csv'));
const shares = types.reduce((s, t) => s + Number(t.share), 0);
if (shares !== 100) throw new Error(`estmtyp.csv: the shares add up to ${shares}, not 100`);

const lines = ['vessel,expense,amo'];
for (const ship of csv.read(path.join(SEED, 'shipfile.csv'))) {
    const cents = Math.round(Number(ship.vescostqty) * RUNNING_DAYS * 100);
    const amounts = types.map((t) => Math.floor((cents * Number(t.share)) / 100));
    amounts[0] += cents - amounts.reduce((a, b) => a + b, 0);
    types.forEach((t, i) => lines.push([ship.shipname, t.name, (amounts[i] / 100).toFixed(2)].map(csv.quote).join(',')));
}
fs.writeFileSync(path.join(SEED, 'estvcost.csv'), lines.join('\n') + '\n');
console.log(`${lines.length - 1} running-cost lines written to data/seed/estvcost.csv`);
