// Locale-independent readers of the numbers in the envelope's texts: decimal and integer fields.
#pragma once

#include <cstdint>
#include <string_view>

namespace textnumber {

// What the decimal reader found at the start of a field.
struct DecimalField {
    double value = 0.0;          // 0 when no digits start the field
    bool hasDigits = false;      // the field starts (after blanks and a sign) with a number
    bool isIntegerForm = false;  // digits without a decimal point or exponent
};

// Leading blanks, an optional sign, digits with an optional point (always '.') and an optional
// exponent; reading stops at the first character that does not fit. No "inf", "nan" or hex forms.
DecimalField readDecimalField(std::string_view text);
inline double readDecimal(std::string_view text) {
    return readDecimalField(text).value;
}

// Leading blanks, an optional sign and digits; stops at the first other character. No digits gives
// 0; a value beyond 32 bits saturates at the nearest end of the range.
int32_t readInteger(std::string_view text);

}  // namespace textnumber
