#pragma once
// One field's value as the text of a CSV cell, and back.
//
// Text fields become UTF-8 with their trailing blanks dropped. Bytes that are not text are
// escaped so that every byte survives the trip out and back (counter codes are 4 raw bytes
// of any value from 15 up): a control byte (0x00-0x1F, 0x7F) and 0x98, which Windows-1251
// leaves unassigned, are written as \xHH; a backslash as \\. Numbers are written as they are
// stored (every digit kept); dates as YYYY-MM-DD; date-times as YYYY-MM-DD HH:MM:SS (with
// .mmm when the time has milliseconds); logicals as T or F; an empty value as nothing.

#include <string>
#include <string_view>

#include "engine/table.h"

namespace datatool {

// The cell text of field `field` of the table's current record.
engine::Result<std::string> export_cell(const engine::Table& table, const engine::FieldDef& field);

// A cell's text ready to be stored: `empty` leaves the blank record's value; otherwise
// text and numeric fields take `raw` (Windows-1251 bytes; a number's digits with the
// field's decimals), the others `value`.
struct Cell {
    bool empty = false;
    std::string raw;
    engine::Value value;
};
// Reads a cell's text for a field; on failure `error` says why (without the row and
// field, which the caller names).
bool import_cell(const engine::FieldDef& field, std::string_view text, Cell& cell, std::string& error);

// The text escaping of text fields, on its own.
std::string encode_text(std::string_view bytes);
bool decode_text(std::string_view text, std::string& bytes, std::string& error);

}  // namespace datatool
