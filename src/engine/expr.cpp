/*
 * Turns the key and filter text of an index tag into small compiled objects, then runs those on
 * raw record bytes. The lexer feeds a parser that looks one token ahead, and the two compile
 * functions drive that parser, stopping at the first refusal with a message that names the text
 * and the table. Compiling settles field numbers, offsets, widths and the key type once, so that
 * evaluation does no lookups by name and no checks. Evaluation therefore relies on records having
 * the layout the expression was compiled against.
 */
#include "engine/expr.h"

#include <cmath>
#include <cstring>

namespace engine::expr {
namespace {

// Bad marks input that fits no token. No grammar rule accepts it, so it ends in a refusal that
// quotes its text.
enum class Tok { end, ident, number, lparen, rparen, comma, plus, minus, bang, date, bad };

struct Token {
    Tok kind = Tok::end;
    std::string text;
    int32_t jdn = 0;
    long long number = 0;
};

// Holds a reference to the text, which must outlive it. At the end of the text next() keeps
// returning the end token, so reading past it is harmless.
class Lexer {
public:
    explicit Lexer(const std::string& s) : s_(s) {}

    Token next() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
        Token t;
        if (pos_ >= s_.size()) return t;
        const char c = s_[pos_];
        auto one = [&](Tok k) {
            ++pos_;
            t.kind = k;
            t.text = std::string(1, c);
            return t;
        };
        switch (c) {
        case '(': return one(Tok::lparen);
        case ')': return one(Tok::rparen);
        case ',': return one(Tok::comma);
        case '+': return one(Tok::plus);
        case '-': return one(Tok::minus);
        case '!': return one(Tok::bang);
        default: break;
        }
        if (c == '{') return date_constant();
        if (c >= '0' && c <= '9') {
            t.kind = Tok::number;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
                // Digits stop counting once the value has nine of them, so it stays at or below
                // 999999999 and fits the int that expect_int() casts it to. 1234567890 becomes
                // 123456789, still far beyond the ranges callers allow, while the text keeps every
                // digit for messages.
                if (t.number < 100000000) t.number = t.number * 10 + (s_[pos_] - '0');
                t.text.push_back(s_[pos_++]);
            }
            return t;
        }
        auto ident_char = [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' || (ch >= '0' && ch <= '9');
        };
        // Digits were taken above, so a name starts here with a letter or underscore and may hold
        // digits later: A2 is one name, but 2A is the number 2 followed by the name A.
        if (ident_char(c)) {
            t.kind = Tok::ident;
            while (pos_ < s_.size() && ident_char(s_[pos_])) t.text.push_back(s_[pos_++]);
            return t;
        }
        // The position is not moved, so the same character would come back on the next call; the
        // parser has to refuse here rather than skip.
        t.kind = Tok::bad;
        t.text = std::string(1, c);
        return t;
    }

private:
    // {^yyyy-mm-dd} (also with '/' or '.'), the unambiguous date constant.
    Token date_constant() {
        Token t;
        // The token stays bad until every check has passed, so each early return below hands back
        // the faulty constant with its text for the message.
        t.kind = Tok::bad;
        size_t end = s_.find('}', pos_);
        // Without a closing brace the rest of the text becomes the token.
        if (end == std::string::npos) {
            t.text = s_.substr(pos_);
            pos_ = s_.size();
            return t;
        }
        std::string body = s_.substr(pos_ + 1, end - pos_ - 1);
        t.text = s_.substr(pos_, end - pos_ + 1);
        pos_ = end + 1;
        if (body.empty() || body[0] != '^') return t;
        int v[3] = {0, 0, 0};
        int k = 0;
        size_t digits = 0;
        // Reads three groups of one to four digits, with k as the current group. For ^2024-3-15
        // the two separators move k to 2 and v ends as 2024, 3, 15. A separator needs digits
        // before it and a third one is refused, as are blanks.
        for (size_t i = 1; i < body.size(); ++i) {
            char ch = body[i];
            if (ch >= '0' && ch <= '9') {
                if (++digits > 4) return t;
                v[k] = v[k] * 10 + (ch - '0');
            } else if ((ch == '-' || ch == '/' || ch == '.') && digits > 0 && k < 2) {
                ++k;
                digits = 0;
            } else {
                return t;
            }
        }
        if (k != 2 || digits == 0 || v[0] < 1 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31) return t;
        t.kind = Tok::date;
        t.jdn = Date::from_ymd(v[0], v[1], v[2]).jdn;
        return t;
    }

    const std::string& s_;
    size_t pos_ = 0;
};

bool is_number_type(char t) { return t == 'N' || t == 'F' || t == 'I'; }
bool is_date_type(char t) { return t == 'D' || t == 'T'; }

// Keeps references to the text, layout and path, so it may live only as long as the compile call
// that owns them. tok_ is always the next token not yet consumed; a caller that needs its text
// must read it before advance().
class Parser {
public:
    Parser(const std::string& text, const dbf::Layout& layout, const std::string& path, const char* what)
        : text_(text), layout_(layout), path_(path), what_(what), lex_(text) {
        tok_ = lex_.next();
    }

    Status refuse(const std::string& why) const {
        return Status::error(Code::unsupported, std::string(what_) + " \"" + text_ + "\" of " + path_ + " is refused: " + why);
    }

    const Token& tok() const { return tok_; }
    void advance() { tok_ = lex_.next(); }
    bool accept(Tok k) {
        if (tok_.kind != k) return false;
        advance();
        return true;
    }
    bool keyword(const char* word) const { return tok_.kind == Tok::ident && dbf::iequals(tok_.text, word); }

    // Field names match without regard to case, and the first match wins; -1 means there is none.
    int field(const std::string& name) const {
        for (size_t i = 0; i < layout_.fields.size(); ++i)
            if (dbf::iequals(layout_.fields[i].name, name)) return int(i);
        return -1;
    }

    Result<int> expect_int() {
        if (tok_.kind != Tok::number) return refuse("a whole number was expected at '" + tok_.text + "'");
        int v = int(tok_.number);
        advance();
        return v;
    }

    Status expect(Tok k, const char* shown) {
        // A failed accept() leaves the token in place, so the message can quote what stood there
        // instead.
        if (!accept(k)) return refuse(std::string("'") + shown + "' was expected" + (tok_.kind == Tok::end ? " at the end" : " at '" + tok_.text + "'"));
        return Status::ok();
    }

    Result<int32_t> date_const() {
        if (tok_.kind == Tok::date) {
            int32_t j = tok_.jdn;
            advance();
            return j;
        }
        if (keyword("DATE")) {
            advance();
            if (auto s = expect(Tok::lparen, "("); !s) return s;
            auto y = expect_int();
            if (!y) return y.status();
            if (auto s = expect(Tok::comma, ","); !s) return s;
            auto m = expect_int();
            if (!m) return m.status();
            if (auto s = expect(Tok::comma, ","); !s) return s;
            auto d = expect_int();
            if (!d) return d.status();
            if (auto s = expect(Tok::rparen, ")"); !s) return s;
            if (*y < 1 || *y > 9999 || *m < 1 || *m > 12 || *d < 1 || *d > 31) return refuse("the date is not valid");
            return Date::from_ymd(*y, *m, *d).jdn;
        }
        // A malformed brace constant gets its own message, quoting it, instead of the general one.
        if (tok_.kind == Tok::bad && !tok_.text.empty() && tok_.text[0] == '{') return refuse("the date constant " + tok_.text + " is not valid");
        return refuse("a date was expected");
    }

    // Also true for a malformed brace constant, so that parse_num() goes on to date_const() and
    // reports the bad date rather than a missing field.
    bool at_date_const() const { return tok_.kind == Tok::date || keyword("DATE") || (tok_.kind == Tok::bad && !tok_.text.empty() && tok_.text[0] == '{'); }

    const std::string& text_;
    const dbf::Layout& layout_;
    const std::string& path_;
    const char* what_;
    Lexer lex_;
    Token tok_;
};

// Fills exactly width bytes, without a terminator. 1234 in a width of 3 becomes three asterisks,
// so a large number never shifts the terms after it.
void put_number_text(double v, int width, char* out) {
    std::string s;
    if (!dbf::format_number(v, width, 0, s)) s.assign(size_t(width), '*');  // too wide: asterisks, as STR() does
    std::memcpy(out, s.data(), size_t(width));
}

}  // namespace

std::string Key::encode_number(double v) {
    if (v == 0) v = 0;  // one zero: -0.0 sorts with 0.0
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits ^ 0x8000000000000000ull;
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[size_t(i)] = char(uint8_t(bits >> (56 - 8 * i)));
    return out;
}

double Key::number_of(const Num& n, const char* record) const {
    const FieldDef& f = fields_[size_t(n.field)];
    const char* p = record + offsets_[size_t(n.field)];
    if (is_date_type(f.type)) {
        Value v = dbf::decode(f, p);
        // Time counts as a fraction of the day: 06:00 is 21600000 ms, which adds 0.25.
        double day = v.is_datetime() ? double(v.datetime().jdn) + v.datetime().ms / 86400000.0 : double(v.date().jdn);
        // Constant minus field falls as the date rises, so such a key puts later dates first.
        if (n.date_sign > 0) return double(n.date_jdn) - day;
        if (n.date_sign < 0) return day - double(n.date_jdn);
        return day;
    }
    return dbf::decode(f, p).number();
}

void Key::eval(const char* record, std::string& out) const {
    out.clear();
    if (type_ == KeyType::number) {
        out = encode_number(number_of(terms_[0].num, record));
        return;
    }
    // length_ is the sum of the term widths, so the buffer is sized once and the loop fills it
    // exactly. STR(n,5) joined with a 10-byte text field gives 15 bytes, the second term starting
    // at 5.
    out.resize(length_);
    size_t pos = 0;
    for (const Term& t : terms_) {
        if (t.is_str) {
            put_number_text(number_of(t.num, record), t.width, &out[pos]);
            pos += size_t(t.width);
        } else {
            const size_t len = size_t(fields_[size_t(t.field)].length);
            // Field bytes are copied as stored, padding included, which keeps every term at a
            // fixed place in the key.
            std::memcpy(&out[pos], record + offsets_[size_t(t.field)], len);
            pos += len;
        }
    }
}

Result<Key> compile_key(const std::string& text, const dbf::Layout& layout, const std::string& path) {
    Parser p(text, layout, path, "key expression");
    Key key;
    // The key takes its own copies, so it stays usable after the layout is gone.
    key.fields_ = layout.fields;
    key.offsets_ = layout.offsets;

    // Parses the argument of STR(). A date constant must be followed by minus and a date field; a
    // date field must be followed by minus and a constant; a numeric field stands alone. The sign
    // stored in n records which side the constant was on.
    auto parse_num = [&](Key::Num& n) -> Status {
        if (p.at_date_const()) {
            auto d = p.date_const();
            if (!d) return d.status();
            if (auto s = p.expect(Tok::minus, "-"); !s) return s;
            if (p.tok().kind != Tok::ident) return p.refuse("a date field was expected after '-'");
            int f = p.field(p.tok().text);
            if (f < 0 || !is_date_type(layout.fields[size_t(f)].type)) return p.refuse("'" + p.tok().text + "' is not a date field");
            p.advance();
            n = {f, *d, +1};
            return Status::ok();
        }
        if (p.tok().kind != Tok::ident) return p.refuse("a field was expected");
        int f = p.field(p.tok().text);
        if (f < 0) return p.refuse("there is no field '" + p.tok().text + "'");
        const char type = layout.fields[size_t(f)].type;
        p.advance();
        if (is_date_type(type)) {
            if (!p.accept(Tok::minus)) return p.refuse("a date field counts only as days from a date constant");
            auto d = p.date_const();
            if (!d) return d.status();
            n = {f, *d, -1};
            return Status::ok();
        }
        if (!is_number_type(type)) return p.refuse("'" + layout.fields[size_t(f)].name + "' is not a numeric field");
        n = {f, 0, 0};
        return Status::ok();
    };

    for (;;) {
        Key::Term term;
        if (p.keyword("STR")) {
            p.advance();
            if (auto s = p.expect(Tok::lparen, "("); !s) return s;
            term.is_str = true;
            if (auto s = parse_num(term.num); !s) return s;
            if (p.accept(Tok::comma)) {
                auto w = p.expect_int();
                if (!w) return w.status();
                if (*w < 1 || *w > 20) return p.refuse("the width of STR() must be 1 to 20");
                term.width = *w;
            }
            if (auto s = p.expect(Tok::rparen, ")"); !s) return s;
            key.length_ += size_t(term.width);
        } else if (p.tok().kind == Tok::ident) {
            // The type is not checked yet: a numeric or date field is allowed when it is the only
            // term, which is known only after the loop.
            int f = p.field(p.tok().text);
            if (f < 0) return p.refuse("there is no field '" + p.tok().text + "'");
            term.field = f;
            p.advance();
            key.length_ += size_t(layout.fields[size_t(f)].length);
        } else if (p.tok().kind == Tok::end) {
            return p.refuse(key.terms_.empty() ? "it is empty" : "it ends after '+'");
        } else {
            return p.refuse("'" + p.tok().text + "' is not understood");
        }
        key.terms_.push_back(term);
        if (p.tok().kind == Tok::end) break;
        if (!p.accept(Tok::plus)) return p.refuse("'" + p.tok().text + "' is not understood");
    }

    // A single bare numeric or date field becomes a number key of 8 bytes, replacing the field
    // length added in the loop. STR() around the same field stays a text key, ordered by its
    // characters.
    if (key.terms_.size() == 1 && !key.terms_[0].is_str) {
        const char type = layout.fields[size_t(key.terms_[0].field)].type;
        if (is_number_type(type) || is_date_type(type)) {
            key.type_ = KeyType::number;
            key.terms_[0].num = {key.terms_[0].field, 0, 0};
            key.length_ = kNumberKeyLen;
            return key;
        }
    }
    // What is left is a text key, so each bare field must be of type C. This also refuses a lone
    // field of another type, such as L.
    for (const auto& t : key.terms_) {
        if (t.is_str) continue;
        const auto& f = layout.fields[size_t(t.field)];
        if (f.type != 'C') return p.refuse("the field " + f.name + " is not text; use STR() to join a number");
    }
    if (key.length_ > kMaxKeyLen) return p.refuse("the key is longer than " + std::to_string(kMaxKeyLen) + " bytes");
    key.type_ = KeyType::text;
    return key;
}

Result<Filter> compile_filter(const std::string& text, const dbf::Layout& layout, const std::string& path) {
    Filter flt;
    Parser p(text, layout, path, "filter");
    // Empty or blank text leaves field_ at -1, which eval() takes as no filter.
    if (p.tok().kind == Tok::end) return flt;
    if (!p.accept(Tok::bang)) return p.refuse("only !EMPTY(field) is understood");
    if (!p.keyword("EMPTY")) return p.refuse("only !EMPTY(field) is understood");
    p.advance();
    if (auto s = p.expect(Tok::lparen, "("); !s) return s;
    if (p.tok().kind != Tok::ident) return p.refuse("a field was expected");
    int f = p.field(p.tok().text);
    if (f < 0) return p.refuse("there is no field '" + p.tok().text + "'");
    p.advance();
    if (auto s = p.expect(Tok::rparen, ")"); !s) return s;
    // Nothing may follow the closing parenthesis, so conditions cannot be combined.
    if (p.tok().kind != Tok::end) return p.refuse("'" + p.tok().text + "' is not understood");
    flt.field_ = f;
    flt.def_ = layout.fields[size_t(f)];
    flt.offset_ = layout.offsets[size_t(f)];
    return flt;
}

// True means the record belongs in the tag. The record starts with its flag byte, which offset_
// already counts.
bool Filter::eval(const char* record) const {
    if (field_ < 0) return true;
    return !dbf::is_empty(def_, record + offset_);
}

}  // namespace engine::expr
