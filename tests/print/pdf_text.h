#pragma once
// The text poppler's pdftotext finds in a PDF file, laid out as on its pages, pages parted
// by form feeds: what a reader of the printout could select. PDFTOTEXT names the program.

#include <string>

#include "support/programs.h"

namespace printtest {

inline std::string pdf_text(const std::string& pdf) {
    using testsupport::shell_quoted;
    return testsupport::run_shell(shell_quoted(PDFTOTEXT) + " -layout " + shell_quoted(pdf) + " -").out;
}

}  // namespace printtest
