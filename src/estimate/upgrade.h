#pragma once
// Bringing stored tables written by earlier versions of the program to today's layout:
// fields that were narrower, fields that were missing. Each step recognises an old table
// by one field, opens it exclusively (waiting while other seats have it open), changes
// its structure keeping every record's value and every index tag, and shows a notice
// while it works. A change that fails leaves the table as it was and says so; the step
// runs again at the next start.

#include <string>
#include <vector>

#include "data/interaction.h"
#include "estimate/context.h"

namespace estimate {

// A numeric field that a step makes at least `width` wide (added when missing); a logical
// one (`type` 'L') is only added when missing.
struct Widening {
    std::string field;
    int width = 0;
    int decimals = 0;
    char type = 'N';
};

// The message shown when the structure of the table at `path` cannot be changed; `why` is
// the engine's reason.
std::string upgrade_failed_message(const std::string& path, const std::string& why);

// `fields` with each widening applied: a field narrower than asked (or not numeric) gets
// the width and decimals asked, a missing one is appended, a field already as wide or
// wider is left alone.
std::vector<engine::FieldDef> widened(const std::vector<engine::FieldDef>& fields,
                                      const std::vector<Widening>& widenings);

// True when the table has no field `name`, or one narrower than `width` characters.
bool narrower(const engine::Table& table, const std::string& name, int width);
// True when the table has no numeric field `name`.
bool lacks_number(const engine::Table& table, const std::string& name);

// Reopens the table of `logical` exclusively and applies the widenings, with `notice` on
// the screen meanwhile (no notice when empty). The table is closed afterwards. False, with
// the person told, when the table could not be opened or changed; it is then as it was.
bool widen_table(TableSource& tables, data::Interaction& ui, const std::string& logical,
                 const std::vector<Widening>& widenings, const std::string& notice);

// The upgrades run at every start, before the working tables are created: vessels
// (tonnage; running cost with the headers' running cost; consumptions), the headers'
// consumptions, the quantities of route points and cargoes, the emission fields (fuel types'
// factors, countries' flag, the headers' allowance price). A table already in today's
// layout costs one shared open.
void upgrade_tables(TableSource& tables, data::Interaction& ui);

// The headers' fuel prices, run when an estimate is saved under a name. `headers` is the
// headers table open shared; when its `z_bunk_pr` is narrow it is widened (notice
// "UPGRADE VOYAGE " and the year) and reopened shared into `headers`. False when the
// headers table could not be opened again.
bool upgrade_fuel_prices(TableSource& tables, data::Interaction& ui, TablePtr& headers, int year);

}  // namespace estimate
