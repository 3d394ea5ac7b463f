// The text converter between the tables' Windows-1251 and UTF-8, checked against the C
// library's own converter for every byte.

#include <gtest/gtest.h>
#include <iconv.h>

#include "data/cp1251.h"

namespace {

// Converts one byte. ok turns false both when the converter cannot be opened and when the byte has
// no character.
std::string iconv_to_utf8(unsigned char byte, bool& ok) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ok = false;
        return "";
    }
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
    iconv_close(cd);
    // iconv moves op past what it wrote, so the difference is the length of the result.
    return std::string(out, op - out);
}

TEST(Cp1251, EveryAssignedByteMatchesTheSystemConverterAndRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        bool ok = false;
        std::string expected = iconv_to_utf8(static_cast<unsigned char>(b), ok);
        // 0x98 is the one byte without a character in this code page; it becomes U+FFFD, the
        // replacement character.
        if (b == 0x98) {
            EXPECT_FALSE(ok) << "the system converter assigns 0x98";
            EXPECT_EQ(data::cp1251_to_utf8(byte), "\xEF\xBF\xBD");
            continue;
        }
        // If the converter could not be opened at all, the test stops here at byte 0.
        ASSERT_TRUE(ok) << b;
        EXPECT_EQ(data::cp1251_to_utf8(byte), expected) << b;
        auto back = data::utf8_to_cp1251(expected);
        ASSERT_TRUE(back.ok()) << b << ": " << back.error;
        EXPECT_EQ(back.bytes, byte) << b;
    }
}

TEST(Cp1251, CyrillicTextBothWays) {
    // The numero sign takes three bytes in UTF-8 and the single byte B9 in the code page.
    const std::string utf8 = "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90 \xE2\x84\x96 5";  // МОСКВА № 5
    auto cp = data::utf8_to_cp1251(utf8);
    ASSERT_TRUE(cp.ok());
    EXPECT_EQ(cp.bytes, "\xCC\xCE\xD1\xCA\xC2\xC0 \xB9 5");
    EXPECT_EQ(data::cp1251_to_utf8(cp.bytes), utf8);
}

TEST(Cp1251, RefusesWhatTheCodePageCannotHoldNamingIt) {
    struct Case {
        const char* utf8;
        const char* in_message;
    };
    // Byte positions count from 1: in "bad" and a blank the four good bytes come first, so the
    // broken one is byte 5.
    const Case cases[] = {
        {"PORT \xE4\xB8\xAD", "U+4E2D"},            // a CJK character
        {"\xC3\xA9t\xC3\xA9", "U+00E9"},             // e acute
        {"ok \xF0\x9F\x9A\xA2", "U+1F6A2"},          // a ship emoji
        {"bad \xC3", "not valid UTF-8 (byte 5)"},    // cut short
        {"\xC0\x80", "not valid UTF-8"},             // overlong
        {"\xED\xA0\x80", "not valid UTF-8"},         // a surrogate
        {"x\xFF", "not valid UTF-8 (byte 2)"},
    };
    for (const auto& c : cases) {
        auto r = data::utf8_to_cp1251(c.utf8);
        EXPECT_FALSE(r.ok()) << c.utf8;
        EXPECT_NE(r.error.find(c.in_message), std::string::npos) << r.error;
        // Nothing is returned for the part that could be converted, so "ok " before the emoji is
        // dropped too.
        EXPECT_TRUE(r.bytes.empty());
    }
}

}  // namespace
