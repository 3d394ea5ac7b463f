#pragma once
// File names as the program knows them, on file systems that tell case apart: a data
// directory copied from Windows may hold PORTS.DBF where the catalogue says ports.dbf.

#include <string>

namespace data {

// `dir` joined with `name` by the platform's separator. When no file of exactly that name
// exists but one whose name differs only in case does, that one's path is returned.
// `found`, when given, tells whether a file is there (the look it costs is made anyway).
std::string resolve_file(const std::string& dir, const std::string& name, bool* found = nullptr);

// The index file beside a table file: same stem, extension ".cdx" (any case).
std::string index_file_of(const std::string& table_path);

bool file_exists(const std::string& path);

}  // namespace data
