// The decimal and integer field readers: forms accepted, where reading stops, out-of-range values.
#include "text_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Feeds the decimal and integer field readers short texts and compares the results exactly. Tables
// of cases drive two of the tests, and a failing row prints its text. The last test switches the
// process-wide numeric locale, so it puts "C" back before it ends.
struct DecimalCase {
    const char* text;
    double value;
    bool integerForm;
};

TEST(TextNumber, DecimalFieldsReadAsTheCLibraryWouldInTheCLocale) {
    // The flag is true only if digits were read with neither a point nor a complete exponent: "1e"
    // counts as an integer because the e is not consumed, while "1." does not. Without any digits
    // the result is 0 and false.
    const DecimalCase cases[] = {
        {"0.5", 0.5, false},
        {"1.", 1.0, false},
        {"0.", 0.0, false},
        {".25", 0.25, false},
        {"2.267574e-004", 2.267574e-4, false},
        {"5.e-002", 0.05, false},
        {"-1.133787e-004", -1.133787e-4, false},
        {"  \t+3.5abc", 3.5, false},
        {"4410", 4410.0, true},
        {"-12", -12.0, true},
        {"1e", 1.0, true},  // no exponent digits: the letter ends the number
        {"1e+", 1.0, true},
        {"2E3", 2000.0, false},
        {"7,5", 7.0, true},  // a comma is never a decimal separator
        {"abc", 0.0, false},
        {"", 0.0, false},
        {"-", 0.0, false},
        {".", 0.0, false},
        {"inf", 0.0, false},
        {"nan", 0.0, false},
        {"0x1p3", 0.0, true},  // no hexadecimal form: reads the 0 and stops
        {"1e-999", 0.0, false},
        {"-1e-999", -0.0, false},
    };
    for (const DecimalCase& c : cases) {
        const textnumber::DecimalField field = textnumber::readDecimalField(c.text);
        EXPECT_EQ(field.value, c.value) << c.text;
        EXPECT_EQ(field.isIntegerForm, c.integerForm) << c.text;
    }
}

// The blanks a field may start with are the C library's white space, so a stored text with line breaks
// reads as the C readers read it; any other character before the number leaves no number.
TEST(TextNumber, LeadingBlanksAreTheCLibrarysWhiteSpace) {
    for (const char* blank : {" ", "\t", "\n", "\v", "\f", "\r", " \r\n\t"}) {
        EXPECT_EQ(textnumber::readDecimal(std::string(blank) + "2.5"), 2.5) << static_cast<int>(blank[0]);
        EXPECT_EQ(textnumber::readInteger(std::string(blank) + "-7"), -7) << static_cast<int>(blank[0]);
    }
    for (const char* other : {"\x1c", "\x85", "\xa0", "_"}) {
        EXPECT_EQ(textnumber::readDecimal(std::string(other) + "2.5"), 0.0) << static_cast<int>(other[0]);
        EXPECT_EQ(textnumber::readInteger(std::string(other) + "-7"), 0) << static_cast<int>(other[0]);
    }
}

TEST(TextNumber, HugeAndTinyNumbersSaturateLikeTheCLibrary) {
    EXPECT_EQ(textnumber::readDecimal("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(textnumber::readDecimal("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(textnumber::readDecimal(std::string(400, '9')), std::numeric_limits<double>::infinity());
    EXPECT_EQ(textnumber::readDecimal("0." + std::string(400, '0') + "1"), 0.0);
    // The digits alone stand for 1e400, beyond the range of a double, yet 400 - 390 leaves 1e10.
    // Range must therefore be judged after the exponent is applied.
    EXPECT_EQ(textnumber::readDecimal("1" + std::string(400, '0') + "e-390"), 1e10);
}

TEST(TextNumber, IntegerFieldsStopAtTheFirstNonDigitAndSaturate) {
    // The integer reader applies no exponent, so "2.267574e-004" stops at the point and gives 2.
    // 2147483648 is one past the maximum and clamps, while -2147483648 still fits.
    const std::pair<const char*, int32_t> cases[] = {
        {"4410", 4410},
        {" -42abc", -42},
        {"+7", 7},
        {"4.5", 4},
        {"2.267574e-004", 2},
        {"", 0},
        {"x1", 0},
        {"-", 0},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"2147483648", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-99999999999999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(textnumber::readInteger(text), value) << text;
}

TEST(TextNumber, ReadingIgnoresTheSystemLocale) {
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if ((chosen = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
    if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(textnumber::readDecimal("0.5"), 0.5);
    // Under a comma locale strtod would give 0.5 here; the reader must stop at the comma.
    EXPECT_EQ(textnumber::readDecimal("0,5"), 0.0);
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
