// The editor's number texts to the character: the 7-digit general form and "%W.Pf", in any locale.
#include "decimal_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

struct GeneralCase {
    double value;
    const char* text;
};

TEST(DecimalText, GeneralFormKeepsThePointAndWritesThreeExponentDigits) {
    const GeneralCase cases[] = {
        {1.0, "1."},
        {0.5, "0.5"},
        {0.0, "0."},
        {0.1234567, "0.1234567"},
        {10.0 / 44100.0, "2.267574e-004"},
        {0.05, "5.e-002"},
        {-5.0 / 44100.0, "-1.133787e-004"},
        {0.05f, "5.e-002"},  // the float the editor holds prints the same
        {0.1, "0.1"},
        {-0.75, "-0.75"},
        {1234567.0, "1234567."},
        {9999999.0, "9999999."},
        {10000000.0, "1.e+007"},
        {123456789.0, "1.234568e+008"},
        {0.099999, "9.9999e-002"},
        {1e-30, "1.e-030"},
        {2.5e38, "2.5e+038"},
        {1e300, "1.e+300"},
        // The form follows the value rounded to seven digits, as C's %g does.
        {0.099999996, "0.1"},
        {9999999.6, "1.e+007"},
    };
    for (const GeneralCase& c : cases) EXPECT_EQ(decimaltext::general7(c.value), c.text) << c.value;
}

TEST(DecimalText, GeneralFormOfValuesThatAreNoNumbers) {
    EXPECT_EQ(decimaltext::general7(INFINITY), "inf");
    EXPECT_EQ(decimaltext::general7(-INFINITY), "-inf");
    EXPECT_EQ(decimaltext::general7(-0.0), "-0.");
}

TEST(DecimalText, FixedFormAsPrintfInTheCLocale) {
    EXPECT_EQ(decimaltext::fixed(1.0000000149011612, 5, 3), "1.00000");
    EXPECT_EQ(decimaltext::fixed(-1.4901161193847656e-07, 5, 3), "-0.00000");
    EXPECT_EQ(decimaltext::fixed(2.5, 0, 4), "   2");  // halves to even, as printf
    EXPECT_EQ(decimaltext::fixed(250.0, 0, 4), " 250");
    EXPECT_EQ(decimaltext::fixed(12345.678, 1, 4), "12345.7");
    EXPECT_EQ(decimaltext::fixed(10.0, 0, 3), " 10");
}

TEST(DecimalText, TheSystemLocaleChangesNothing) {
    // A locale with a decimal comma, where one is installed; the texts must not follow it.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
        EXPECT_EQ(decimaltext::general7(0.5), "0.5") << name;
        EXPECT_EQ(decimaltext::fixed(2.25, 5, 3), "2.25000") << name;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
