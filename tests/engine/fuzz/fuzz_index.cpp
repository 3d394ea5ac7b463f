// Fuzz target: the index reader. The input is a whole .cdx file, read two ways: by the
// index code directly (header, every tag's tree walked both ways, seeks, verify, an
// insert and a removal), and by a table open beside a small valid table, which must
// detect what is wrong and rebuild or set the index aside.
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/cdx.h"
#include "engine/table.h"
#include "memfs.h"

using namespace engine;

namespace {

const std::string& sample_table() {
    static const std::string bytes = [] {
        fuzzing::MemFs fs;
        CreateOptions c;
        c.fs = &fs;
        if (!Table::create("s.dbf", {{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 5, 0}}, {}, c)) std::abort();
        OpenOptions o;
        o.fs = &fs;
        auto t = Table::open("s.dbf", o);
        for (int i = 0; i < 40; ++i) {
            char k[8];
            std::snprintf(k, sizeof k, "K%03d", i);
            if (!(*t)->append_blank() ||
                !(*t)->replace({{"kodp1", Value(k)}, {"kodp2", Value("AAAA")}, {"dist", Value(double(i))}}))
                std::abort();
        }
        if (!(*t)->close()) std::abort();
        auto f = fs.open("s.dbf", OpenFor::read, false);
        std::string out((*f)->size().value(), '\0');
        (void)(*f)->read_at(0, out.data(), out.size());
        return out;
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        fuzzing::MemFs fs;
        fs.put("x.cdx", input);
        auto f = fs.open("x.cdx", OpenFor::read_write, false);
        auto h = cdx::read_header(**f, "x.cdx");
        if (h && !h->dirty) {
            for (size_t t = 0; t < h->tags.size(); ++t) {
                cdx::Tree tree(**f, *h, t, "x.cdx");
                cdx::Tree::Cursor c;
                int n = 0;
                for (Status s = tree.first(c); s && c.valid && n < 5000; s = tree.next(c), ++n) (void)tree.entry(c);
                n = 0;
                for (Status s = tree.last(c); s && c.valid && n < 5000; s = tree.prev(c), ++n) (void)tree.entry(c);
                for (const char* probe : {"", "K0", "K020AAAA", "\xFF\xFF"}) {
                    (void)tree.seek_ge(probe, c);
                    (void)tree.seek_lt(probe, c);
                }
                (void)tree.verify();
                std::string e(tree.entry_len(), 'K');
                (void)tree.insert(e);
                (void)tree.remove(e);
            }
        }
    }
    {
        fuzzing::MemFs fs;
        fs.put("s.dbf", sample_table());
        fs.put("s.cdx", input);
        OpenOptions o;
        o.fs = &fs;
        auto t = Table::open("s.dbf", o);
        if (!t) __builtin_trap();  // a bad index never stops a good table from opening
        for (const TagDef& tag : (*t)->tags()) {
            if (!(*t)->set_order(tag.name)) continue;
            int n = 0;
            for (Status s = (*t)->go_top(); s && !(*t)->eof() && n < 100; s = (*t)->skip(1), ++n) {
            }
            (void)(*t)->seek("K01");
        }
    }
    return 0;
}
