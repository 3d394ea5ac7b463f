#pragma once
// Text of the tables is single-byte Windows-1251; everything outside them (CSV files, the
// screen) is UTF-8. These two functions are the only way between the two.

#include <string>
#include <string_view>

namespace data {

// Windows-1251 bytes to UTF-8. The one byte the code page leaves unassigned (0x98) becomes
// U+FFFD; callers that must keep every byte (codes) escape it before converting.
std::string cp1251_to_utf8(std::string_view bytes);

struct Cp1251Text {
    std::string bytes;  // the Windows-1251 text when `error` is empty
    std::string error;  // why the text cannot be written, naming the character
    bool ok() const { return error.empty(); }
};

// UTF-8 to Windows-1251. Refused, with a message naming the character, for a character the
// code page cannot hold and for bytes that are not UTF-8.
Cp1251Text utf8_to_cp1251(std::string_view utf8);

// The code point of a Windows-1251 byte; 0xFFFD for 0x98.
char32_t cp1251_code_point(unsigned char byte);

}  // namespace data
