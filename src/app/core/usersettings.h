#pragma once
// The per-user file ("usr_" values): the main window's size from one run to the next and
// the printer names. Names of other usr_ values found in it are written back unchanged.

#include <string>
#include <vector>

#include "app/core/memfile.h"

namespace app {

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class UserSettings {
public:
    explicit UserSettings(std::string home_mem) : path_(std::move(home_mem)) {}

    const std::string& path() const { return path_; }
    bool read();         // false when the file does not exist
    bool write() const;  // the whole file anew

    // The printer window's quiet restore: when usr_prn_rep is not text after reading,
    // both printer names become empty text.
    void restore_printers();
    std::string report_printer() const;

    // The size to give the main window at start. A stored size counts when both values
    // are numbers above 100; otherwise the maximised size is taken and the file rewritten.
    WindowSize start_size(const WindowSize& maximised);
    // At the end: the current size is stored (file read first, then written anew).
    bool store_size(const WindowSize& current);

    const MemFile& values() const { return mem_; }

private:
    std::string path_;
    MemFile mem_;
};

// The printer a report goes to: the chosen name when it is installed, otherwise empty
// (the system's default printer); "DEFAULT" and a blank name also mean the default.
std::string report_printer_to_use(const std::string& usr_prn_rep, const std::vector<std::string>& installed);

}  // namespace app
