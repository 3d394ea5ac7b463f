#pragma once
// The commands of kovran-data, the administrator's tool for an installation's data
// directory. Each writes what it did to `out`, what went wrong to `err`, and returns the
// program's exit code.

#include <iosfwd>
#include <string>
#include <vector>

namespace engine {
class FileSystem;
}

namespace datatool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Seconds the tool waits for a table that another seat holds before it gives up, unless
// the command line says otherwise (--wait SECONDS).
inline constexpr double kToolWait = 5;
void set_wait(double seconds);
double wait_seconds();

struct InitReport {
    std::vector<std::string> created;  // file paths of the tables made now
    std::vector<std::string> kept;     // tables that existed and were not touched
    bool ok = true;
};
// Creates every table a data directory must hold (and the directory), empty; a table
// that exists is not touched.
InitReport init_data_directory(const std::string& dir, std::ostream& out, std::ostream& err);

int check(const std::string& dir, std::ostream& out, std::ostream& err);
int reindex(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err);
int pack(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err);
// Takes back into a damaged table the records its file holds after those its header counts.
int recover(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err);
int export_table(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err);
// Appends the CSV rows of `in` to the table, all or none: every row is read and checked
// before the first is written, so a bad row leaves the table as it was, and the rows
// become part of the table in one step at the end (a failure or a killed tool before it
// leaves the table as it was). Memory stays the same whatever the size of the input.
// `fs` is the file system the table is on (nullptr: the real one).
int import_table(const std::string& dir, const std::string& table, std::istream& in, std::ostream& out,
                 std::ostream& err, engine::FileSystem* fs = nullptr);

// The table file a TABLE argument names: a logical name of the catalogue or a file stem
// in the directory; "" when there is none (the message is in `error`).
std::string table_path(const std::string& dir, const std::string& table, std::string& error);

std::string usage();
// The whole command line: options (--wait SECONDS), then the command and its arguments.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace datatool
