#pragma once
// Text helpers for table text: single-byte Windows-1251, blank-padded fields. `trim` and
// friends remove blanks only; `to_upper` and `to_lower` change Latin and Cyrillic letters of the
// code page. Names the program makes up itself (tables, fields, windows, file names) are
// ASCII and compared with `ascii_upper` / `ascii_lower`, which never touch a byte above
// 127, so they are safe on native (UTF-8) paths as well.

#include <string>
#include <string_view>

namespace util {

std::string trim(std::string_view text);   // leading and trailing blanks removed
std::string rtrim(std::string_view text);
std::string ltrim(std::string_view text);
// A character field's value without its right padding: blanks, and the NULs some writers
// fill a field with.
std::string rtrim_padding(std::string_view text);
// Blank-padded or cut to exactly `width` characters.
std::string pad_right(std::string_view text, size_t width);
std::string pad_left(std::string_view text, size_t width);
// Upper and lower case of Latin and Cyrillic letters in Windows-1251.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// Upper and lower case of the ASCII letters alone.
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);
// Equal but for the case of ASCII letters: names of tables, fields and files.
bool same_name(std::string_view a, std::string_view b);
// Blank: empty or nothing but blanks.
bool blank(std::string_view text);
// The prefix comparison of the program: `text` equals `prefix` when it begins with it.
bool begins_with(std::string_view text, std::string_view prefix);
// Every occurrence of `from` replaced by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace util
