'use strict';
// Regenerates data/seed/klasval.csv, the countries with their currencies, from Debian's
// iso-codes data (English names of ISO 3166-1 countries and ISO 4217 currencies) and the
// fact table data/seed/country-currency.csv (which currency each country uses, and the
// few names iso-codes lacks or writes in an inverted form).
//   node gen-klasval.js

const fs = require('fs');
const path = require('path');
const csv = require('./csv');

const ROOT = path.resolve(__dirname, '..', '..');
const ISO = process.env.ISO_CODES_DIR || '/usr/share/iso-codes/json';
const FACTS = path.join(ROOT, 'data', 'seed', 'country-currency.csv');
const OUT = path.join(ROOT, 'data', 'seed', 'klasval.csv');

// Upper case in plain ASCII, as the trade types it: "Côte d'Ivoire" is COTE D'IVOIRE.
function plain(s) {
    const out = s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[\u2018\u2019]/g, "'").toUpperCase();
    if (!/^[ -~]*$/.test(out)) throw new Error(`name not plain ASCII after folding: ${s}`);
    return out;
}

const countries = JSON.parse(fs.readFileSync(path.join(ISO, 'iso_3166-1.json'), 'utf8'))['3166-1'];
const currencies = new Map(JSON.parse(fs.readFileSync(path.join(ISO, 'iso_4217.json'), 'utf8'))['4217'].map((c) => [c.alpha_3, c.name]));
const facts = new Map(csv.read(FACTS).map((f) => [f.country, f]));

// Ports of these countries are in the scope of the EU emissions trading for shipping: the
// member states, the EEA states, and the outermost regions that have codes of their own
// (Aland with Finland; the Azores, Madeira and the Canaries belong to PT and ES).
const EU_ETS = new Set(('AT BE BG HR CY CZ DK EE FI FR DE GR HU IE IT LV LT LU MT NL PL PT RO SK SI ES SE ' +
                        'AX IS LI NO GF GP MQ RE YT MF').split(' '));

const lines = ['kod_count,kod_val,name_count,val_engnam,eu_ets'];
for (const c of [...countries].sort((a, b) => a.alpha_2.localeCompare(b.alpha_2))) {
    const f = facts.get(c.alpha_2);
    if (!f) throw new Error(`country ${c.alpha_2} missing from ${FACTS}`);
    const country = f.country_name || plain(c.common_name || c.name);
    if (country.length > 40) throw new Error(`country name of ${c.alpha_2} is longer than 40 characters: give a shorter one in ${FACTS}`);
    if (country.includes(',')) throw new Error(`country name of ${c.alpha_2} needs a plain form in ${FACTS}: ${country}`);
    let currency = '';
    if (f.currency) {
        currency = f.currency_name || (currencies.has(f.currency) ? plain(currencies.get(f.currency)) : '');
        if (!currency) throw new Error(`currency ${f.currency} has no name in iso-codes: give it in ${FACTS}`);
    }
    lines.push([c.alpha_2, f.currency, country, currency, EU_ETS.has(c.alpha_2) ? 'T' : 'F'].map(csv.quote).join(','));
}
for (const code of facts.keys()) {
    if (!countries.some((c) => c.alpha_2 === code)) throw new Error(`${code} in ${FACTS} is not an ISO 3166-1 country`);
}
fs.writeFileSync(OUT, lines.join('\n') + '\n');
console.log(`${lines.length - 1} countries written to ${path.relative(ROOT, OUT)}`);
