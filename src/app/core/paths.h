#pragma once
// Path and file helpers of the shell. Settings hold native paths; everything that
// joins or compares them goes through here so that Windows and Linux differ in one place.

#include <string>
#include <vector>

namespace app {

#ifdef _WIN32
inline constexpr char path_separator = '\\';
// Windows file names ignore case, so the start directory is kept in upper case there.
inline constexpr bool paths_fold_case = true;
#else
inline constexpr char path_separator = '/';
inline constexpr bool paths_fold_case = false;
#endif

// `dir` + separator + `name`; no doubled separator when `dir` already ends in one.
std::string join_path(const std::string& dir, const std::string& name);
std::string with_trailing_separator(std::string dir);
std::string without_trailing_separator(std::string dir);
bool ends_with_separator(const std::string& dir);

bool file_exists(const std::string& path);
bool directory_exists(const std::string& path);
// True when the directory holds at least one entry (false for a missing directory).
bool directory_has_files(const std::string& dir);
bool remove_file(const std::string& path);

// The whole file as bytes; empty when it is missing or cannot be read.
std::string memoread(const std::string& nam_fil);
// Creates or empties the file and writes the text; the number of bytes written, 0 on failure.
size_t memowrit(const std::string& nam_fil, const std::string& strnote);
// Creates the directory if it can and proves that it can be written to.
bool dirmake(const std::string& dirnam);
// Writes the file through a work file of its own and a rename, so that a failure halfway
// never leaves a half-written file in place of the old one; the file keeps its
// permission bits, and no link planted beside it is written through.
bool write_file_replacing(const std::string& path, const std::string& bytes);

}  // namespace app
