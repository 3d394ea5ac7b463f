#pragma once
// Reference data for a first installation: fills the tables of a new data directory from
// the CSV files of data/seed/ (what each file holds and where it comes from:
// data/seed/README.md), so that a desk can price its first voyage the day it installs.
//
// A table is filled only when it holds no record at all: a table with records, even
// deleted ones, is never touched. Codes of ports, cargoes, expense types, running-cost
// lines and the demo estimate are drawn from the counters of ACC_INF through the access
// layer, one by one, so the counters end past every seeded code. The CSV files name ports,
// cargoes, vessels and expense types by name; the loader turns names into codes from the
// tables themselves, so a table filled later (`--seed-only`) refers to what is there.

#include <string>
#include <vector>

#include "data/access.h"

namespace seed {

// The counters the program draws codes from; a seeded ACC_INF holds a record for each.
inline const std::vector<std::string> kCounters = {"ESTP", "PORT", "CARG", "ESMT", "ESVC"};

struct Filled {
    std::string file;  // the table's file name, e.g. "ports.dbf"
    int records = 0;
};

struct Outcome {
    std::vector<Filled> filled;
    // Tables left alone and rows left out, with the reason; shown to the administrator.
    std::vector<std::string> notes;
    // Why a table could not be filled; the tables named before it stay filled, the one
    // that failed is left empty. Empty when all went well.
    std::string error;
    bool ok() const { return error.empty(); }
};

// A CSV cell as the value of a field of any type the tables use: false with `error`
// saying why the cell cannot be that field's value. An empty cell leaves the field blank
// (`set` false).
bool cell_value(const engine::FieldDef& field, const std::string& cell, engine::Value& value, bool& set,
                std::string& error);

// The table files the seed data fills, in the order they are filled (a table before those
// that refer to it); `year` gives the yearly port-expense table.
std::vector<std::string> seed_files(int year);

// Fills those of `tables` (logical names or file stems, any case, as kovran-data takes
// them) that the seed data covers and that hold no record. A yearly port-expense table
// that does not exist yet is made from the template first. Tables are filled in the order
// of seed_files() whatever the order asked for.
Outcome fill(data::TableAccess& access, const std::string& seed_dir, const std::vector<std::string>& tables,
             int year);

// Fills a data directory that `kovran-data init` has just laid out: `created` holds the
// paths of the tables it made, and only those are filled. The yearly port-expense table of
// `year` is made and filled when it does not exist, and when ACC_INF was made now it gets
// a record for every counter of kCounters that the seeding did not already use.
Outcome fill_new_directory(data::TableAccess& access, const std::string& seed_dir,
                           const std::vector<std::string>& created, int year);

// Where the seed files lie: `explicit_dir` when it is given (even when it holds none: the
// caller then reports it); otherwise the first of "seed" beside the program, the
// installation's share/kovran/seed, and the source tree's data/seed that holds ports.csv.
// "" when none does.
std::string find_seed_dir(const std::string& program_path, const std::string& explicit_dir = "");

// Whether a directory holds the seed files (its ports.csv is what is looked for).
bool is_seed_dir(const std::string& dir);

// The calendar year of today, local time: the year of the port-expense table to seed.
int current_year();

}  // namespace seed
