// File names through the ANSI code page with the system's conversions: whole texts or none.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "code_page.h"

namespace {

TEST(Win32CodePage, ANameTravelsToUtf16AndBackUnchanged) {
    // Printable ASCII and, where the ANSI code page has it, e acute.
    std::string name = "Bass Envelope 01.qv8";
    if (GetACP() == 1252) name += "\xE9";
    char16_t wide[300];
    ASSERT_TRUE(platform::textToUtf16(name, wide, 300));
    if (GetACP() == 1252) {
        EXPECT_EQ(wide[name.size() - 1], u'\u00E9');
    }
    char back[300];
    ASSERT_TRUE(platform::utf16ToText(wide, 300, back, sizeof back));
    EXPECT_EQ(std::string(back), name);
}

TEST(Win32CodePage, TextsThatDoNotFitComeBackEmpty) {
    char16_t wide[8] = {u'x'};
    EXPECT_FALSE(platform::textToUtf16("twelve chars", wide, 8));
    EXPECT_EQ(wide[0], u'\0');
    EXPECT_TRUE(platform::textToUtf16("seven..", wide, 8)) << "seven units and the NUL fit";

    char narrow[4] = "abc";
    EXPECT_FALSE(platform::utf16ToText(u"four", 8, narrow, sizeof narrow));
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_TRUE(platform::utf16ToText(u"", 8, narrow, sizeof narrow));
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_FALSE(platform::textToUtf16("x", nullptr, 0));
}

}  // namespace
