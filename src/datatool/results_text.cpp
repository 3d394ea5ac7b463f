/*
 * Writes an estimate's results as aligned text or as one JSON object, and print lines as
 * tab-separated rows. The text and JSON writers walk the same figure table and the same list
 * table, so a figure or list added there appears in both under the same name. Text is measured and
 * padded while still single-byte and becomes UTF-8 only as it is written.
 */
#include "datatool/results_text.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "util/numbers.h"
#include "util/text.h"
#include "data/cp1251.h"
#include "datatool/field_text.h"

namespace datatool {

namespace {

using calc::ResultsView;

using calc::ResultFigure;
// This flag is a yes or no, not a numeric figure, so both writers add it by hand beside the loop
// over result_figures().
constexpr const char* kCountedName = "ChkEuaCounted";
constexpr const char* kCountedCaption = "Counted In Voyage Costs";

// Ties a list's output name to its member in ResultsView. The name serves as the heading in the
// text and as the key in JSON.
struct ListShown {
    const char* name;
    std::vector<calc::ListRow> ResultsView::*rows;
};
// The order here is the order of output in both formats.
constexpr ListShown kLists[] = {
    {"ListMiles", &ResultsView::ListMiles},       {"ListSCds", &ResultsView::ListSCds},
    {"ListAllow", &ResultsView::ListAllow},       {"ListLDds", &ResultsView::ListLDds},
    {"ListCostDay", &ResultsView::ListCostDay},   {"ListBunkCost", &ResultsView::ListBunkCost},
    {"ListPortCost", &ResultsView::ListPortCost},
};

std::string utf8(const std::string& cp1251) { return data::cp1251_to_utf8(cp1251); }

// A figure to the decimals its field shows, never cut to the field's width: whoever reads
// the figures here gets the whole of them.
std::string figure(const ResultFigure& f, const ResultsView& v) { return util::fmt_trim(v.*f.value, f.decimals); }

// Padding counts characters: the texts are still single-byte here.
std::string pad(const std::string& text, size_t width) { return util::pad_right(text, std::max(width, text.size())); }

}  // namespace

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes in
        // the test below.
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void write_results_text(std::ostream& out, const EstimateHeading& h, const ResultsView& v) {
    // The code is raw bytes and not text, so it goes through encode_text, untrimmed; the other
    // headings are converted as text.
    out << "Estimate  " << utf8(util::rtrim(h.name)) << "\n"
        << "Code      " << encode_text(h.code) << "\n"
        << "Vessel    " << utf8(util::rtrim(h.vessel)) << "\n"
        << "Currency  " << utf8(util::trim(h.currency)) << "\n\n";

    // The window's fields and its emissions group in one set of columns.
    const std::string counted = v.ChkEuaCounted ? "Yes" : "No";
    // The widths start from the flag's own row, which is printed last but must line up with the
    // figures. The name column is thus at least 13 wide, plus the gap of 2.
    size_t name_w = std::string(kCountedName).size(), caption_w = std::string(kCountedCaption).size();
    size_t value_w = counted.size();
    for (const auto& f : calc::result_figures()) {
        name_w = std::max(name_w, std::string(f.name).size());
        caption_w = std::max(caption_w, calc::figure_caption(f, h.currency).size());
        value_w = std::max(value_w, figure(f, v).size());
    }
    // Captures the widths by reference, so it must be called only after the loop above has settled
    // them.
    auto line = [&](const std::string& name, const std::string& caption, const std::string& value) {
        out << utf8(pad(name, name_w + 2) + pad(caption, caption_w + 2) + util::pad_left(value, value_w)) << "\n";
    };
    // The window's columns first, its emissions group below the lists.
    auto figures = [&](bool emissions) {
        for (const auto& f : calc::result_figures())
            if (f.emissions == emissions) line(f.name, calc::figure_caption(f, h.currency), figure(f, v));
    };
    figures(false);

    for (const auto& l : kLists) {
        const auto& rows = v.*l.rows;
        out << "\n" << l.name << "\n";
        // Each column as wide as its widest cell; the cells keep their own alignment.
        std::vector<size_t> widths;
        // Rows may differ in length, so `widths` grows to the longest one. A list without rows
        // prints its name alone.
        for (const auto& row : rows)
            for (size_t i = 0; i < row.size(); ++i) {
                if (widths.size() <= i) widths.push_back(0);
                widths[i] = std::max(widths[i], row[i].size());
            }
        for (const auto& row : rows) {
            std::string text = "  ";
            // Every index has a width, because the pass above went over the same rows.
            for (size_t i = 0; i < row.size(); ++i) text += (i ? "  " : "") + pad(row[i], widths[i]);
            // The last column is padded like the others; trimming removes the blanks that would
            // leave at the line's end.
            out << utf8(util::rtrim(text)) << "\n";
        }
    }

    out << "\n";
    figures(true);
    line(kCountedName, kCountedCaption, counted);
}

void write_results_json(std::ostream& out, const EstimateHeading& h, const ResultsView& v,
                        const calc::Emissions* emissions) {
    out << "{\n"
        << "  \"name\": " << json_string(utf8(util::rtrim(h.name))) << ",\n"
        << "  \"code\": " << json_string(encode_text(h.code)) << ",\n"
        << "  \"vessel\": " << json_string(utf8(util::rtrim(h.vessel))) << ",\n"
        << "  \"currency\": " << json_string(utf8(util::trim(h.currency)));
    // Each member from here on writes its comma before itself. The currency always precedes them,
    // so the optional emissions object needs no special case and no comma is left hanging. Figures
    // go out unquoted, as JSON numbers.
    for (const auto& f : calc::result_figures()) out << ",\n  \"" << f.name << "\": " << figure(f, v);
    out << ",\n  \"" << kCountedName << "\": " << (v.ChkEuaCounted ? "true" : "false");
    for (const auto& l : kLists) {
        out << ",\n  \"" << l.name << "\": [";
        const auto& rows = v.*l.rows;
        for (size_t r = 0; r < rows.size(); ++r) {
            out << (r ? ", [" : "[");
            // Cells stay strings with whatever blanks they hold; the column padding belongs to the
            // text form only.
            for (size_t i = 0; i < rows[r].size(); ++i) out << (i ? ", " : "") << json_string(utf8(rows[r][i]));
            out << "]";
        }
        out << "]";
    }
    // Without emissions the key is left out altogether, not written as null.
    if (emissions) {
        const calc::Emissions& e = *emissions;
        // Tonnes are given to three decimals; the price and cost below use two and the rate six.
        auto t = [](double x) { return util::fmt_trim(x, 3); };
        out << ",\n  \"emissions\": {\"fuel_t\": " << t(e.fuel) << ", \"co2_t\": " << t(e.co2)
            << ", \"co2e_t\": " << t(e.co2e) << ", \"fuel_in_scope_t\": " << t(e.fuel_in_scope)
            << ", \"co2_in_scope_t\": " << t(e.co2_in_scope) << ", \"co2e_in_scope_t\": " << t(e.co2e_in_scope)
            << ", \"allowances_t\": " << t(e.allowances) << ", \"price_eur\": " << util::fmt_trim(e.price, 2)
            << ", \"eur_rate\": " << util::fmt_trim(e.rate, 6) << ", \"cost\": " << util::fmt_trim(e.cost, 2)
            << ", \"cost_counted\": " << (e.counted ? "true" : "false") << ",\n    \"points\": [";
        // With no points the array is written as [].
        for (size_t i = 0; i < e.points.size(); ++i) {
            const calc::PointEmissions& p = e.points[i];
            out << (i ? ", " : "") << "{\"fuel_t\": " << t(p.fuel) << ", \"co2_t\": " << t(p.co2)
                << ", \"co2e_t\": " << t(p.co2e) << ", \"fuel_in_scope_t\": " << t(p.fuel_in_scope)
                << ", \"allowances_t\": " << t(p.allowances) << "}";
        }
        out << "]}";
    }
    out << "\n}\n";
}

void write_print_lines(std::ostream& out, const std::vector<calc::PrintLine>& lines) {
    // Values keep their leading blanks (right-aligned figures); the trailing ones are the
    // table's padding. A tab or line end inside a value is escaped with the control bytes.
    auto cell = [](const std::string& v) { return encode_text(util::rtrim(v)); };
    for (const auto& l : lines) {
        // A row has five columns plus one for each entry of `t`, which stand between `amo` and
        // `text`. `nm` is written as it is; the others pass through `cell`, so a tab in a value
        // becomes \x09 and cannot add a column.
        out << l.nm << '\t' << cell(l.id) << '\t' << cell(l.zag) << '\t' << cell(l.amo);
        for (const auto& t : l.t) out << '\t' << cell(t);
        out << '\t' << cell(l.text) << "\n";
    }
}

}  // namespace datatool
