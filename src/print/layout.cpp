/*
 * Turns layout text into a Layout, and a Layout with print lines into pages of character rows.
 * Parsing checks the placeholders of every template row, so pagination can fill rows without an
 * error path. Pagination first renders the report header, the lines that have a band and the
 * report footer into blocks of finished rows, then deals the blocks out to page bodies, and fills
 * page headers and footers last, once the page count is known. Nothing is kept between calls; one
 * row filler serves both bands and page frames.
 */
#include "print/layout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace print {

namespace {

bool is_line_field(const std::string& name) {
    if (name == "id" || name == "nm" || name == "zag" || name == "amo" || name == "text") return true;
    // Accepts text1 to text10 in exactly that spelling. The length limit keeps stoi in range, and
    // turning the number back into text rejects leading zeros: "text07" gives 7, and "7" is not
    // "07".
    if (name.rfind("text", 0) != 0 || name.size() < 5 || name.size() > 6) return false;
    const std::string n = name.substr(4);
    if (!std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const int i = std::stoi(n);
    return i >= 1 && i <= 10 && std::to_string(i) == n;
}

// Call this only with a name is_line_field accepts: whatever is not matched above the last line is
// read as text and a number, and stoi throws when no number follows.
std::string line_field(const PrintLine& line, const std::string& name) {
    if (name == "id") return line.id;
    if (name == "nm") return std::to_string(line.nm);
    if (name == "zag") return line.zag;
    if (name == "amo") return line.amo;
    if (name == "text") return line.text;
    return line.col(std::stoi(name.substr(4)));
}

// One {...} of a template row.
struct Placeholder {
    std::string name;  // field name, or "$value"
    int width = -1;    // -1: as it is
    bool right = false;
};

// Splits "{name:>12}" (without the braces); false when it cannot be read.
bool read_placeholder(const std::string& inside, Placeholder& p) {
    // Without a colon, find gives npos and substr takes the whole string as the name. "amo:>12"
    // gives the name amo, right alignment and width 12.
    const size_t colon = inside.find(':');
    p.name = inside.substr(0, colon);
    if (colon == std::string::npos) return !p.name.empty();
    std::string format = inside.substr(colon + 1);
    if (!format.empty() && (format[0] == '>' || format[0] == '<')) {
        p.right = format[0] == '>';
        format.erase(0, 1);
    }
    // A colon must be followed by a width, so "{text1:}" is refused. Three digits at most keep
    // stoi from overflowing.
    if (format.empty() || format.size() > 3 || !std::all_of(format.begin(), format.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    p.width = std::stoi(format);
    return !p.name.empty();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The result has at least one entry, even for empty text, so an empty value still fills one
    // row. A final newline adds no extra entry: "a\nb\n" gives two.
    if (!cur.empty() || out.empty()) out.push_back(cur);
    return out;
}

std::string fit(const std::string& value, const Placeholder& p) {
    if (p.width < 0) return value;
    const size_t w = static_cast<size_t>(p.width);
    // A value longer than its width loses its end, also when right-aligned, because one extra
    // character would shift every column after it.
    if (value.size() >= w) return value.substr(0, w);
    const std::string pad(w - value.size(), ' ');
    return p.right ? pad + value : value + pad;
}

// The error of a template row, or "" when every placeholder can be read.
std::string check_row(const std::string& row) {
    for (size_t pos = 0; (pos = row.find('{', pos)) != std::string::npos;) {
        const size_t close = row.find('}', pos);
        if (close == std::string::npos) return "a '{' without its '}'";
        Placeholder p;
        if (!read_placeholder(row.substr(pos + 1, close - pos - 1), p))
            return "cannot read {" + row.substr(pos + 1, close - pos - 1) + "}";
        // Names beginning with '$' pass unchecked, since the report's values are known only when
        // it is printed; one without a value prints as blank. The first character can be read
        // because read_placeholder refuses an empty name.
        if (p.name[0] != '$' && !is_line_field(p.name)) return "no field \"" + p.name + "\" in a print line";
        pos = close + 1;
    }
    return "";
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

// Works in two passes: the row is cut into pieces while the longest value is measured, then each
// output row is assembled from all pieces. With a = "x\ny" and b = "z", "{$a} / {$b}" gives "x /
// z" and "y /": literals repeat, a value that has run out is blank, and trailing spaces are
// dropped.
std::vector<std::string> fill_row(const std::string& row, const PrintLine* line, const Values& values) {
    // Literal pieces and placeholders in order; a value of several lines repeats the row.
    struct Piece {
        std::string literal;
        std::vector<std::string> lines;
        Placeholder p;
        bool is_field = false;
    };
    std::vector<Piece> pieces;
    // Starting at one makes an empty template row come out as one blank row instead of vanishing.
    size_t count = 1;
    size_t pos = 0;
    while (pos < row.size()) {
        const size_t open = row.find('{', pos);
        const size_t close = open == std::string::npos ? std::string::npos : row.find('}', open);
        // A brace that is never closed turns the rest of the row into literal text. parse_layout
        // refuses such rows, but callers can also pass a row directly.
        if (open == std::string::npos || close == std::string::npos) {
            pieces.push_back({row.substr(pos), {}, {}, false});
            break;
        }
        if (open > pos) pieces.push_back({row.substr(pos, open - pos), {}, {}, false});
        Piece piece;
        piece.is_field = read_placeholder(row.substr(open + 1, close - open - 1), piece.p);
        if (!piece.is_field) {
            piece.literal = row.substr(open, close - open + 1);
        } else if (piece.p.name[0] == '$') {
            const auto it = values.find(piece.p.name.substr(1));
            piece.lines = split_lines(it == values.end() ? std::string() : it->second);
            count = std::max(count, piece.lines.size());
        } else {
            // Headers and footers are filled without a line, so line fields are blank there but
            // still take up their width. A line field has a single entry, so it shows only on the
            // first of repeated rows.
            piece.lines = {line && is_line_field(piece.p.name) ? line_field(*line, piece.p.name) : std::string()};
        }
        pieces.push_back(std::move(piece));
        pos = close + 1;
    }
    std::vector<std::string> out(count);
    for (size_t i = 0; i < count; ++i) {
        std::string& r = out[i];
        for (const auto& piece : pieces) {
            if (!piece.is_field) r += piece.literal;
            else r += fit(i < piece.lines.size() ? piece.lines[i] : std::string(), piece.p);
        }
        while (!r.empty() && r.back() == ' ') r.pop_back();
    }
    return out;
}

// Reads line by line and stops at the first error. Inside a block only rows, comments, blank lines
// and "end" are accepted.
LayoutResult parse_layout(const std::string& text, const std::string& name) {
    Layout layout;
    layout.name = name;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& why) {
        return LayoutResult{std::nullopt, "Layout " + name + ", line " + std::to_string(number) + ": " + why};
    };
    // Null outside a block. It points either straight into the layout, for page headers and
    // footers, or at the rows of the local band, which is copied into the layout at "end".
    std::vector<std::string>* rows = nullptr;  // the block being read
    Band band;
    enum class Block { none, page_header, page_footer, report_header, report_footer, band } block = Block::none;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '|') {
            if (!rows) return fail("a row outside a block");
            // The row is cut from the raw line, not the trimmed one. Indentation before the bar is
            // ignored and one space after it is dropped, so "  |  ab" gives " ab".
            const size_t bar = raw.find('|');
            std::string row = raw.substr(bar + 1);
            if (!row.empty() && row[0] == ' ') row.erase(0, 1);
            if (const std::string why = check_row(row); !why.empty()) return fail(why);
            rows->push_back(row);
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "end") {
            if (block == Block::none) return fail("\"end\" without a block");
            // A later band with the same identifier replaces the earlier one.
            if (block == Block::band) layout.bands[band.id] = band;
            if (block == Block::report_header) layout.report_header = band;
            if (block == Block::report_footer) layout.report_footer = band;
            block = Block::none;
            rows = nullptr;
            continue;
        }
        if (block != Block::none) return fail("\"" + word + "\" inside a block (a row begins with '|')");
        if (word == "width") {
            if (!(words >> layout.width) || layout.width < 10 || layout.width > 400) return fail("width wants 10 to 400");
        } else if (word == "orientation") {
            std::string o;
            words >> o;
            if (o != "portrait" && o != "landscape") return fail("orientation is portrait or landscape");
            layout.landscape = o == "landscape";
        } else if (word == "page-header") {
            block = Block::page_header;
            // A second page-header block adds its rows to those of the first, as they go directly
            // into the layout.
            rows = &layout.page_header;
        } else if (word == "page-footer") {
            block = Block::page_footer;
            rows = &layout.page_footer;
        } else if (word == "report-header" || word == "report-footer" || word == "band") {
            // The same variable serves every band, so it is reset here; otherwise rows and options
            // of the previous block would carry over.
            band = Band{};
            block = word == "band" ? Block::band : word == "report-header" ? Block::report_header : Block::report_footer;
            if (word == "band" && !(words >> band.id)) return fail("a band names its section identifier");
            std::string option;
            // Options may come in any order. The number after "need=" has one to three digits,
            // which keeps stoi in range.
            while (words >> option) {
                if (option == "bold") band.bold = true;
                else if (option == "keep") band.keep_with_next = true;
                else if (option.rfind("heading=", 0) == 0) band.heading = option.substr(8);
                else if (option.rfind("need=", 0) == 0 && option.size() > 5 && option.size() < 9 &&
                         option.find_first_not_of("0123456789", 5) == std::string::npos)
                    band.need = std::stoi(option.substr(5));
                else return fail("unknown option \"" + option + "\"");
            }
            rows = &band.rows;
        } else {
            return fail("unknown word \"" + word + "\"");
        }
    }
    if (block != Block::none) return fail("the last block has no \"end\"");
    // Headings are checked after the whole text is read, so a band may name one defined further
    // down. paginate relies on this: it looks headings up with at(), which throws when the band is
    // absent.
    for (const auto& [id, b] : layout.bands)
        if (!b.heading.empty() && !layout.bands.count(b.heading))
            return LayoutResult{std::nullopt, "Layout " + name + ": band " + id + " has the heading " + b.heading +
                                                  ", which is no band"};
    return LayoutResult{std::move(layout), ""};
}

LayoutResult load_layout(const std::string& path, const std::string& name) {
    // Binary mode leaves the bytes as they are; parse_layout removes carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return LayoutResult{std::nullopt, "Report layout " + name + " cannot be read: " + path};
    std::ostringstream text;
    text << in.rdbuf();
    return parse_layout(text.str(), name);
}

std::string layout_path(const std::string& program_dir, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string file = name + ".lay";
    std::error_code ec;
    if (!program_dir.empty()) {
        const fs::path shipped = fs::path(program_dir) / "REPORT" / file;
        // With the error code, a path that cannot be examined counts as absent instead of
        // throwing. The fallback path is returned without a check, and load_layout reports it if
        // it cannot be read.
        if (fs::exists(shipped, ec)) return shipped.string();
    }
    return (fs::path(KOVRAN_LAYOUT_SOURCE_DIR) / file).string();
}

std::vector<Page> paginate(const Layout& layout, const std::vector<PrintLine>& lines, const Values& values,
                           int rows_per_page) {
    struct Block {
        // Points into the layout, or at a band inside it, so the layout must outlive the blocks.
        const Band* band = nullptr;
        std::vector<std::string> rows;
    };
    auto render = [&](const Band& band, const PrintLine* line) {
        Block b{&band, {}};
        for (const auto& row : band.rows)
            for (auto& r : fill_row(row, line, values)) b.rows.push_back(std::move(r));
        return b;
    };
    std::vector<Block> blocks;
    if (layout.report_header) blocks.push_back(render(*layout.report_header, nullptr));
    // Bands already printed, whether by a line of their own or as an inserted heading; this keeps
    // a heading from being inserted twice.
    std::map<std::string, bool> seen;
    for (const auto& line : lines) {
        const auto it = layout.bands.find(line.id);
        // A line whose identifier has no band is left out of the report.
        if (it == layout.bands.end()) continue;
        // A heading that no line brings (a band of column titles) comes above the first
        // line that names it.
        const std::string& h = it->second.heading;
        if (!h.empty() && !seen[h]) {
            seen[h] = true;
            blocks.push_back(render(layout.bands.at(h), nullptr));
        }
        seen[line.id] = true;
        blocks.push_back(render(it->second, &line));
    }
    if (layout.report_footer) blocks.push_back(render(*layout.report_footer, nullptr));

    auto frame_rows = [&](const std::vector<std::string>& templ, int page, int pages) {
        // Works on a copy, where the page numbers replace any values the caller passed under the
        // same names.
        Values v = values;
        v["page"] = std::to_string(page);
        v["pages"] = std::to_string(pages);
        v["page_of"] = "Page " + v["page"] + " of " + v["pages"];
        std::vector<std::string> out;
        for (const auto& row : templ)
            for (auto& r : fill_row(row, nullptr, v)) out.push_back(std::move(r));
        return out;
    };
    // Heights are measured with dummy page numbers, because the page count depends on the space
    // left. The numbers are single-line values, so they cannot change the row count.
    const int header = static_cast<int>(frame_rows(layout.page_header, 0, 0).size());
    const int footer = static_cast<int>(frame_rows(layout.page_footer, 0, 0).size());
    // With 60 rows, a header of 4 and a footer of 2, the body gets 54. The minimum of one lets the
    // layout move forward on a tiny page.
    const int capacity = std::max(1, rows_per_page - header - footer);

    // One body exists from the start, so a report without lines still gives one page.
    std::vector<std::vector<PageRow>> bodies(1);
    std::map<std::string, Block> last;  // the latest rows of each band, for repeated headings
    int fresh = 0;                        // rows of repeated headings at the top of this page
    // Starts a page for the given block and repeats its heading as last printed, with that line's
    // own text. A band that is its own heading gets none.
    auto new_page = [&](const Block& next) {
        bodies.emplace_back();
        fresh = 0;
        const std::string& h = next.band->heading;
        if (h.empty() || h == next.band->id) return;
        const auto it = last.find(h);
        if (it == last.end()) return;
        for (const auto& r : it->second.rows) bodies.back().push_back({r, it->second.band->bold});
        fresh = static_cast<int>(it->second.rows.size());
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        int need = static_cast<int>(b.rows.size());
        // A block also stays with the next one when it is that block's heading. Only one block
        // ahead is counted: a heading of 2 rows before a band of 3 needs 5, so with 50 of 54 rows
        // used both move to the next page.
        const bool keep = b.band->keep_with_next || (i + 1 < blocks.size() && blocks[i + 1].band->heading == b.band->id);
        if (keep && i + 1 < blocks.size()) need += static_cast<int>(blocks[i + 1].rows.size());
        // Capped at the page's capacity, as a larger demand could never be met and would switch
        // off the page break below.
        need = std::max(need, std::min(b.band->need, capacity));
        const int used = static_cast<int>(bodies.back().size());
        // Breaks only if the page holds more than repeated headings, which avoids pages with
        // nothing else on them. A block too tall for any page starts where it is and is split by
        // the loop below.
        if (used + need > capacity && used > fresh && need <= capacity) new_page(b);
        for (const auto& r : b.rows) {
            if (static_cast<int>(bodies.back().size()) >= capacity) new_page(b);
            bodies.back().push_back({r, b.band->bold});
        }
        // Stored after the block is placed, so a break inside it repeats the earlier heading.
        // Report header and footer have no identifier and are not kept.
        if (!b.band->id.empty()) last[b.band->id] = b;
    }

    const int pages = static_cast<int>(bodies.size());
    std::vector<Page> out;
    out.reserve(bodies.size());
    for (int p = 0; p < pages; ++p) {
        Page page;
        for (auto& r : frame_rows(layout.page_header, p + 1, pages)) page.push_back({std::move(r), false});
        for (auto& r : bodies[static_cast<size_t>(p)]) page.push_back(std::move(r));
        // Blank rows push the footer down to the same place on each page; without a footer a short
        // page stays short.
        if (!layout.page_footer.empty()) {
            while (static_cast<int>(page.size()) < header + capacity) page.push_back({});
            for (auto& r : frame_rows(layout.page_footer, p + 1, pages)) page.push_back({std::move(r), false});
        }
        out.push_back(std::move(page));
    }
    return out;
}

}  // namespace print
