#pragma once
// Text of the tables, and every text the program shows the person, is single-byte
// Windows-1251; everything outside them (CSV files, the screen, paths, the system's and the
// table engine's messages) is UTF-8. These functions are the only ways between the two.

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

// Native text (a path, or an engine or system message that names one) as it joins a
// message for the person: re-encoded, a character the code page lacks shown as "?". A
// path put into a message as it is would show as other letters ("/home/анна" as
// "/home/Р°РЅРЅР°").
std::string from_native(std::string_view native);

// The code point of a Windows-1251 byte; 0xFFFD for 0x98.
char32_t cp1251_code_point(unsigned char byte);

}  // namespace data
