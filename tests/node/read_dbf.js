// Prints a table file as a third-party reader (the npm package dbffile) sees it: one JSON
// line with the header's facts, then one JSON line per live record.
const { DBFFile } = require('dbffile');

(async () => {
    const dbf = await DBFFile.open(process.argv[2], { encoding: 'win1251', readMode: 'strict' });
    console.log(JSON.stringify({
        version: dbf._version,
        count: dbf.recordCount,
        fields: dbf.fields.map(f => [f.name, f.type, f.size, f.decimalPlaces]),
    }));
    for (const record of await dbf.readRecords()) {
        const out = {};
        for (const f of dbf.fields) {
            const v = record[f.name];
            out[f.name] = v instanceof Date ? v.toISOString() : v;
        }
        console.log(JSON.stringify(out));
    }
})().catch(e => {
    console.error(e.message);
    process.exit(1);
});
