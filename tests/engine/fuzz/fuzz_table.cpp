// Fuzz target: the table reader and what a seat does with a table that opens. The input
// is a whole .dbf file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/table.h"
#include "memfs.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::MemFs fs;
    fs.put("t.dbf", std::string(reinterpret_cast<const char*>(data), size));
    OpenOptions o;
    o.fs = &fs;
    auto t = Table::open("t.dbf", o);
    if (!t) return 0;
    Table& tab = **t;
    int steps = 0;
    for (Status s = tab.go_top(); s && !tab.eof() && steps < 200; s = tab.skip(1), ++steps)
        for (size_t f = 0; f < tab.fields().size(); ++f) (void)tab.get(int(f));
    (void)tab.count();
    (void)tab.go_bottom();
    (void)tab.skip(-3);
    // Writes on a table that opened: they must keep it readable.
    if (tab.append_blank()) {
        for (const FieldDef& f : tab.fields()) {
            Value v;
            switch (f.type) {
            case 'C': v = Value(std::string("abc")); break;
            case 'N': case 'F': case 'I': v = Value(1.0); break;
            case 'L': v = Value(true); break;
            case 'D': v = Value(Date::from_ymd(2024, 1, 2)); break;
            case 'T': v = Value(DateTime{2460000, 1000}); break;
            }
            (void)tab.replace(f.name, v);
        }
        (void)tab.delete_record();
    }
    (void)tab.close();  // a fuzzed table may refuse anything; only crashes count
    o.mode = OpenMode::exclusive;
    auto ex = Table::open("t.dbf", o);
    if (!ex) __builtin_trap();  // it opened before, and our own writes must not damage it
    if ((*ex)->fields().size() && (*ex)->fields()[0].type == 'C')
        (void)(*ex)->create_tag({"k", (*ex)->fields()[0].name, ""});
    (void)(*ex)->pack();
    (void)(*ex)->go_top();
    return 0;
}
