// Printouts as real PDF files: each layout over fixed lines gives the page text checked in
// under golden/ (the text poppler extracts, so it is selectable text), both paper sizes
// hold every character inside the margins, Cyrillic names come out as written, and the
// data tool writes the stored demo estimate's printout without a display.
//
// KOVRAN_UPDATE_GOLDEN=1 rewrites the golden files from what the program prints now.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "print/paint.h"
#include "pdf_text.h"
#include "print/report_lines.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives the command's output and drops its exit code; where the code matters, run_shell is called
// directly.
std::string run(const std::string& command) { return testsupport::run_shell(command).out; }

using testsupport::TempDir;

// As the function cannot use ASSERT, a layout that does not load is recorded as a failure and an
// empty one returned.
print::Layout layout(const char* name) {
    auto r = print::load_layout(print::layout_path("", name), name);
    EXPECT_TRUE(r.layout) << r.error;
    return r.layout ? *r.layout : print::Layout{};
}

// Form feeds part the pages, and one at the very end closes a page without opening another. Both
// "a\fb" and "a\fb\f" count as 2, and an empty text as 0.
int page_count(const std::string& text) {
    int n = 1;
    for (char c : text) n += c == '\f';
    return text.empty() ? 0 : n - (text.back() == '\f' ? 1 : 0);
}

// What one printout needs: the layout's name, which also names its PDF and golden file, and the
// lines and values that go into it.
struct Report {
    const char* name;
    std::vector<print::PrintLine> lines;
    print::Values values;
};

std::vector<Report> reports() {
    return {
        {"ESTIMAT", printtest::estimate_lines(), printtest::estimate_values()},
        {"RATES", printtest::rates_lines(), printtest::rates_values()},
        {"BANK", printtest::bank_lines(), printtest::bank_values()},
        {"VESCOST", printtest::vescost_lines(), printtest::vescost_values()},
    };
}

TEST(PrintPdf, EachLayoutGivesItsGoldenPageText) {
    TempDir dir{"print"};
    for (const auto& r : reports()) {
        const fs::path pdf = dir.path() / (std::string(r.name) + ".pdf");
        std::string error;
        // Stops at a failed write, since the comparison below needs the PDF.
        ASSERT_TRUE(print::write_pdf(pdf.string(), layout(r.name), r.lines, r.values, QPageSize::A4, &error)) << error;
        const std::string text = printtest::pdf_text(pdf.string());
        const fs::path golden = fs::path(GOLDEN_DIR) / (std::string(r.name) + ".txt");
        // With the variable set the comparison below reads back what was just written, so such a
        // run checks nothing about the text. Binary mode keeps the line ends and form feeds as
        // poppler gave them.
        if (std::getenv("KOVRAN_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
        EXPECT_EQ(text, testsupport::read_file(golden.string())) << r.name << ": the page text differs from " << golden;
    }
}

// Every word's box, from poppler, lies inside the printable area of the page.
void expect_inside_margins(const fs::path& pdf, const char* what) {
    // With -bbox poppler lists the page size and each word's box in points, measured from the top
    // left corner.
    const std::string html = run(std::string(PDFTOTEXT) + " -bbox '" + pdf.string() + "' -");
    std::smatch m;
    // The size is taken from the first page and used for the words of all pages, as one printout
    // has one paper size.
    ASSERT_TRUE(std::regex_search(html, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
    const double width = std::stod(m[1]), height = std::stod(m[2]);
    // 12 mm turned into points: 12 / 25.4 * 72 is about 34.02. The checks below allow one point
    // more for rounding.
    const double margin = 12.0 / 25.4 * 72.0;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\"");
    int words = 0;
    // Groups 1, 3 and 4 are the left, right and bottom edges. The iterator points into html and
    // word, so both must stay alive as named variables while it runs.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it, ++words) {
        EXPECT_GE(std::stod((*it)[1]), margin - 1) << what;
        EXPECT_LE(std::stod((*it)[3]), width - margin + 1) << what;
        EXPECT_LE(std::stod((*it)[4]), height - margin + 1) << what;
    }
    // Without this a page with no text would pass, as the loop would have nothing to check.
    EXPECT_GT(words, 20) << what;
}

TEST(PrintPdf, A4AndLetterHoldEveryCharacter) {
    TempDir dir{"print"};
    for (const auto& r : reports())
        for (auto paper : {QPageSize::A4, QPageSize::Letter}) {
            // The paper's number goes into the name, so the two sizes of a report do not overwrite
            // each other.
            const fs::path pdf = dir.path() / (std::string(r.name) + std::to_string(paper) + ".pdf");
            std::string error;
            ASSERT_TRUE(print::write_pdf(pdf.string(), layout(r.name), r.lines, r.values, paper, &error)) << error;
            expect_inside_margins(pdf, r.name);
            // pdfinfo puts the name of a known paper size in brackets after its measures, which
            // shows that the page itself was made in that size.
            const std::string info = run(std::string(PDFINFO) + " '" + pdf.string() + "'");
            EXPECT_NE(info.find(paper == QPageSize::A4 ? "(A4)" : "(letter)"), std::string::npos) << info;
        }
}

TEST(PrintPdf, CyrillicNamesPrintAsWritten) {
    TempDir dir{"print"};
    // "ОДЕССА" and "Уголь" in Windows-1251, as the tables hold them.
    auto lines = printtest::estimate_lines(4, "\xCE\xC4\xC5\xD1\xD1\xC0");
    // The default printout has 39 lines, so this is index 9: after the five opening lines it is
    // the fifth port of the route, KOPER. The bunker line of that port keeps its name.
    lines[lines.size() - 30].text = "\xD3\xE3\xEE\xEB\xFC";
    const fs::path pdf = dir.path() / "cyr.pdf";
    ASSERT_TRUE(print::write_pdf(pdf.string(), layout("ESTIMAT"), lines, printtest::estimate_values(), QPageSize::A4, nullptr));
    const std::string text = printtest::pdf_text(pdf.string());
    // The bytes went in as Windows-1251 and poppler writes UTF-8, so a match with this literal
    // shows that they were converted on the way.
    EXPECT_NE(text.find("ОДЕССА"), std::string::npos) << text;
    const std::string fonts = run(std::string(PDFFONTS) + " '" + pdf.string() + "'");
    // Font names in a PDF have no blanks, so they are taken out of the family name first. A search
    // is used because the listed name can carry a prefix or a style as well.
    EXPECT_NE(fonts.find(print::report_font_family().remove(' ').toStdString()), std::string::npos) << fonts;
}

TEST(PrintPdf, ASixtyPointRouteTakesFivePagesWithItsHeadingsRepeated) {
    TempDir dir{"print"};
    const fs::path pdf = dir.path() / "long.pdf";
    ASSERT_TRUE(print::write_pdf(pdf.string(), layout("ESTIMAT"), printtest::estimate_lines(60),
                                 printtest::estimate_values(), QPageSize::A4, nullptr));
    const std::string text = printtest::pdf_text(pdf.string());
    // Depends on the row height and the layout's rows as well as on the sixty ports, so a change
    // to any of these can move it.
    EXPECT_EQ(page_count(text), 5) << text;
    // The route runs onto page 2 and the bunker list over pages 3 and 4, under their headings.
    std::vector<std::string> pages;
    std::istringstream in(text);
    std::string page;
    while (std::getline(in, page, '\f')) pages.push_back(page);
    // The form feed that ends the text adds no entry, and the pages below are indexed from zero,
    // so pages[1] is page 2.
    ASSERT_GE(pages.size(), 5u);
    // Heading and column titles must be neighbouring lines, which a heading left alone elsewhere
    // on the page would not satisfy.
    EXPECT_NE(pages[1].find("ROUTE\nPort                 St Miles"), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find("WAYPOINT"), std::string::npos);
    int bunker_headings = 0;
    // Each page adds at most one, however often the words stand on it.
    for (const auto& p : pages) bunker_headings += p.find("BUNKER CONSUMPTION") != std::string::npos;
    EXPECT_GE(bunker_headings, 2);
    EXPECT_NE(pages[4].find("Page 5 of 5"), std::string::npos) << pages[4];
}

TEST(PrintPdf, TheDataToolPrintsAStoredEstimateWithoutADisplay) {
    TempDir dir{"print"};
    const fs::path data = dir.path() / "CLASS";
    // The tool makes its own tables with the demo estimate in them, so the test relies on no data
    // outside the temporary directory.
    ASSERT_EQ(testsupport::run_shell(std::string(KOVRAN_DATA) + " init '" + data.string() + "' >/dev/null 2>&1").rc, 0);
    const fs::path pdf = dir.path() / "demo.pdf";
    // main sets QT_QPA_PLATFORM for this process and its children would inherit it. Taking it out
    // together with the display variables makes the tool find its own way to run without a screen.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(KOVRAN_DATA) +
                            " print '" + data.string() + "' SUPRAMAX --pdf '" + pdf.string() + "' --paper Letter 2>&1";
    const std::string out = run(cmd);
    ASSERT_TRUE(fs::exists(pdf)) << out;
    const std::string text = printtest::pdf_text(pdf.string());
    EXPECT_NE(text.find("VOYAGE ESTIMATE SUPRAMAX 58 <steam coal> TABONEO-KOPER"), std::string::npos) << text;
    EXPECT_NE(text.find("T/CH EQUIV"), std::string::npos);
    EXPECT_NE(run(std::string(PDFINFO) + " '" + pdf.string() + "'").find("(letter)"), std::string::npos);
    // Wrong arguments are refused with the usage, and a missing estimate with its name.
    EXPECT_NE(run(std::string(KOVRAN_DATA) + " print '" + data.string() + "' SUPRAMAX 2>&1").find("wrong arguments for print"),
              std::string::npos);
    // The added x names a file that does not exist yet, since demo.pdf is already there; the check
    // below can then tell that a refused print left nothing behind.
    EXPECT_NE(run(std::string(KOVRAN_DATA) + " print '" + data.string() + "' NOSUCH --pdf '" + pdf.string() + "x' 2>&1")
                  .find("NOSUCH"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(pdf.string() + "x"));
}

}  // namespace

// The tests need their own main because laying out text for a PDF uses Qt's fonts, which need a
// QGuiApplication alive while they run. The platform has to be set before that object is made, as
// it is chosen in its constructor.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
