#pragma once
// The .dbf file layout: header, field descriptors and field encodings.
// Offsets and marks are those of docs/table-engine.md, section "The table file".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/status.h"
#include "engine/table.h"
#include "engine/value.h"

namespace engine::dbf {

// Header fields (little-endian), docs/table-engine.md "Header".
inline constexpr size_t kOffVersion = 0;
inline constexpr size_t kOffUpdated = 1;      // YY MM DD, YY = year - 1900
inline constexpr size_t kOffCount = 4;        // u32 record count
inline constexpr size_t kOffHeaderLen = 8;    // u16 offset of the first record
inline constexpr size_t kOffRecordLen = 10;   // u16 record length with the delete flag
inline constexpr size_t kOffPending = 14;     // 0x01 while an append writes records after the count
inline constexpr uint8_t kPendingAppend = 0x01;
// An exclusive open's appends after the count: every whole record there is the table's.
inline constexpr uint8_t kHeldAppends = 0x02;
inline constexpr size_t kOffFlags = 28;       // 0x01 would claim a compound index: never set
inline constexpr size_t kOffCodepage = 29;    // code-page mark, kept as found
inline constexpr size_t kFixedHeader = 32;
inline constexpr size_t kDescriptorLen = 32;
inline constexpr size_t kBacklinkLen = 263;   // Visual FoxPro's database backlink, zeros
inline constexpr uint8_t kTerminator = 0x0D;
inline constexpr uint8_t kEndOfFile = 0x1A;
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';

inline constexpr size_t kMaxFields = 255;

inline constexpr uint8_t kVersionFoxPro = 0x30;  // what we write
inline constexpr uint8_t kFlagCompoundIndex = 0x01;
inline constexpr uint8_t kFlagMemo = 0x02;

// Offsets inside one field descriptor.
inline constexpr size_t kDescName = 0;        // 11 bytes, NUL-padded
inline constexpr size_t kDescType = 11;
inline constexpr size_t kDescDisplacement = 12;  // u32, offset inside the record
inline constexpr size_t kDescLength = 16;
inline constexpr size_t kDescDecimals = 17;
inline constexpr size_t kDescFlags = 18;

struct Layout {
    uint8_t version = kVersionFoxPro;
    uint32_t count = 0;
    uint16_t header_len = 0;
    uint16_t record_len = 0;
    uint8_t codepage = 0;
    std::vector<FieldDef> fields;
    std::vector<uint32_t> offsets;  // of each field inside the record (the flag is byte 0)
};

uint32_t get_u32(const uint8_t* p);
uint16_t get_u16(const uint8_t* p);
void put_u32(uint8_t* p, uint32_t v);
void put_u16(uint8_t* p, uint16_t v);

// Parses a header; `size` bytes of it are in `data` (at least kFixedHeader). Checks it
// against the file's size. Errors name `path`.
Result<Layout> parse_header(const uint8_t* data, size_t size, uint64_t file_size, const std::string& path);

// Checks and normalises field definitions for a new table (fixed widths for D, T, L, I).
Result<std::vector<FieldDef>> normalise_fields(const std::vector<FieldDef>& fields, const std::string& path);

// The header bytes of a new Visual FoxPro table.
std::vector<uint8_t> build_header(const std::vector<FieldDef>& fields, uint8_t codepage, uint32_t count);
Layout layout_of(const std::vector<FieldDef>& fields, uint8_t codepage);

// Today's date as the header's three bytes.
void stamp_today(uint8_t* three_bytes);

Value decode(const FieldDef& field, const char* bytes);
// The same, refusing (Code::corrupt, naming the field) bytes that are no value of the
// field's type: an N field that holds no number, a date that does not exist.
Result<Value> decode_checked(const FieldDef& field, const char* bytes);
// A number's text as an N or F field stores it, right-aligned: every digit kept (values
// with more digits than a double holds pass unchanged), leading zeros and a plus sign
// dropped; refused unless it is a number with no more decimals than the field that fits.
Result<std::string> number_field_text(const FieldDef& field, const std::string& text, const std::string& path);
// True when the bytes are a number as a numeric field stores it, or blank.
bool is_number_text(const char* bytes, size_t length);
// Encodes a value into exactly field.length bytes; refuses what the field cannot hold.
Status encode(const FieldDef& field, const Value& value, char* out, const std::string& path);
void blank(const FieldDef& field, char* out);
// True when the field holds its empty value (blank text, zero number, empty date ...).
bool is_empty(const FieldDef& field, const char* bytes);

// A number as right-aligned text of `width` with `decimals`, rounded half away from zero
// on its shortest decimal text. False when it does not fit.
bool format_number(double value, int width, int decimals, std::string& out);
double parse_number(const char* bytes, size_t length);

bool iequals(const std::string& a, const std::string& b);

}  // namespace engine::dbf
