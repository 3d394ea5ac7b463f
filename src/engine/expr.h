#pragma once
// Key and filter expressions of index tags, compiled against a table's fields.
// The language (docs/table-engine.md, "Key expressions"):
//   key    := term { '+' term }
//   term   := field | STR '(' number [ ',' width ] ')'
//   number := field | date '-' field | field '-' date      (numeric or date fields)
//   date   := '{^' yyyy '-' mm '-' dd '}' | DATE '(' yyyy ',' mm ',' dd ')'
//   filter := '!' EMPTY '(' field ')'
// A key of one numeric, integer, date or date-time field is a number key; every other
// key is text made of the terms' bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dbf.h"

namespace engine::expr {

enum class KeyType : uint8_t { text = 1, number = 2 };

inline constexpr size_t kNumberKeyLen = 8;
inline constexpr size_t kMaxKeyLen = 240;

class Key {
public:
    KeyType type() const { return type_; }
    size_t length() const { return length_; }
    // Writes the key of a record (the whole record, flag byte first) to `out`.
    void eval(const char* record, std::string& out) const;
    // Number keys: the order-preserving bytes of a value.
    static std::string encode_number(double v);

private:
    friend Result<Key> compile_key(const std::string&, const dbf::Layout&, const std::string&);
    struct Num {
        int field = -1;
        int32_t date_jdn = 0;   // with a date constant: the constant
        int date_sign = 0;      // +1: constant - field, -1: field - constant, 0: the field itself
    };
    struct Term {
        bool is_str = false;
        int field = -1;         // a text field's bytes
        Num num;                // STR's argument
        int width = 10;
    };
    double number_of(const Num& n, const char* record) const;
    KeyType type_ = KeyType::text;
    size_t length_ = 0;
    std::vector<Term> terms_;
    std::vector<FieldDef> fields_;
    std::vector<uint32_t> offsets_;
};

class Filter {
public:
    bool present() const { return field_ >= 0; }
    bool eval(const char* record) const;

private:
    friend Result<Filter> compile_filter(const std::string&, const dbf::Layout&, const std::string&);
    int field_ = -1;
    FieldDef def_;
    uint32_t offset_ = 0;
};

Result<Key> compile_key(const std::string& text, const dbf::Layout& layout, const std::string& path);
// An empty text is the absent filter (every record is in the tag).
Result<Filter> compile_filter(const std::string& text, const dbf::Layout& layout, const std::string& path);

}  // namespace engine::expr
