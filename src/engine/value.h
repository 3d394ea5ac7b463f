#pragma once
// Field values as the engine hands them out and takes them in. Text is raw bytes
// (Windows-1251 in this program's tables); the engine never converts it.

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

// A calendar date as a Julian day number (1970-01-01 is 2440588); 0 is the empty date.
struct Date {
    int32_t jdn = 0;
    bool empty() const { return jdn == 0; }
    static Date from_ymd(int year, int month, int day);
    void to_ymd(int& year, int& month, int& day) const;
    friend bool operator==(Date, Date) = default;
    friend auto operator<=>(Date, Date) = default;
};

// A date-time: Julian day number and milliseconds since midnight; jdn 0 is empty.
struct DateTime {
    int32_t jdn = 0;
    int32_t ms = 0;
    bool empty() const { return jdn == 0; }
    friend bool operator==(DateTime, DateTime) = default;
    friend auto operator<=>(DateTime, DateTime) = default;
};

// One field's value. Which alternative a field gives: C text, N/F number, I integer,
// L logical (std::monostate when the field holds '?' or blank), D Date, T DateTime.
class Value {
public:
    using Storage = std::variant<std::monostate, std::string, double, int32_t, bool, Date, DateTime>;

    Value() = default;
    Value(std::string text) : v_(std::move(text)) {}
    Value(const char* text) : v_(std::string(text)) {}
    Value(double number) : v_(number) {}
    Value(int32_t integer) : v_(integer) {}
    Value(bool logical) : v_(logical) {}
    Value(Date date) : v_(date) {}
    Value(DateTime dt) : v_(dt) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
    bool is_text() const { return std::holds_alternative<std::string>(v_); }
    bool is_number() const { return std::holds_alternative<double>(v_) || std::holds_alternative<int32_t>(v_); }
    bool is_logical() const { return std::holds_alternative<bool>(v_); }
    bool is_date() const { return std::holds_alternative<Date>(v_); }
    bool is_datetime() const { return std::holds_alternative<DateTime>(v_); }

    // Accessors that convert what can be converted and give the empty value otherwise.
    std::string text() const;   // the bytes of a text value; "" for others
    double number() const;      // numbers and integers; 0 for others
    int32_t integer() const;    // numbers rounded half away from zero; 0 for others
    bool logical() const;       // false unless a true logical
    Date date() const;          // empty unless a date (or the date part of a date-time)
    DateTime datetime() const;  // empty unless a date-time (or a date at midnight)

    const Storage& storage() const { return v_; }
    friend bool operator==(const Value&, const Value&) = default;

private:
    Storage v_;
};

}  // namespace engine
