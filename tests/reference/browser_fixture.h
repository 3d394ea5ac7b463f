#pragma once
// A data directory with a few ports, countries, vessels and estimates, for the browser's
// tests; the ports' names include Cyrillic ones.
#include "estimate/estimate_fixture.h"
#include "reference/browser.h"

namespace testing_support {

inline void add_reference_rows(Installation& inst) {
    inst.add_port("P001", "ROTTERDAM");
    inst.add_port("P002", "ODESSA");
    inst.add_port("P003", "ODENSE");
    inst.add_port("P004", "OSLO");
    inst.add_port("P005", "SANTOS");
    inst.add_port("P006", "\xCE\xC4\xC5\xD1\xD1\xC0");  // ОДЕССА
    inst.add("klasval.dbf", {{"kod_count", "NL"}, {"kod_val", "EUR"}, {"name_count", "NETHERLANDS"}, {"val_engnam", "EURO"}});
    inst.add("klasval.dbf", {{"kod_count", "AQ"}, {"name_count", "ANTARCTICA"}});
    inst.add("klasval.dbf", {{"kod_count", "US"}, {"kod_val", "USD"}, {"name_count", "UNITED STATES"}, {"val_engnam", "US DOLLAR"}});
    for (const char* d : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}) inst.add("namdow.dbf", {{"kod", d}});
    inst.add("estvww.dbf", {{"kod_est", "E001"}, {"name_est", "ANNA MARIA <coal> ROTTERDAM-SANTOS"}});
    inst.add("estvww.dbf", {{"kod_est", "E002"}, {"name_est", "BALTIC STAR <grain> ODESSA-ALEXANDRIA"}});
}

inline reference::BrowserSettings browser_settings() { return {"USD", 2026}; }

}  // namespace testing_support
