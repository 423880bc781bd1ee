// Scans the longest number at the start of a field and converts it with std::from_chars.
#include "text_number.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace textnumber {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips blanks and a sign; returns the position after them and whether the sign was '-'.
size_t skipBlanksAndSign(std::string_view text, bool& negative) {
    size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    return at;
}

// The value of a number too large or too small for a double, as the C library's reader gives it:
// infinity above the range, zero below it. `number` is digits, an optional point and exponent.
double beyondDoubleRange(std::string_view number) {
    int64_t order = 0;  // decimal position of the first significant digit
    bool seenPoint = false, significant = false;
    size_t at = 0;
    for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
        const char c = number[at];
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (!significant && c == '0') {
            if (seenPoint) --order;
            continue;
        }
        significant = true;
        if (!seenPoint) ++order;
    }
    int64_t exponent = 0;
    if (at < number.size()) {
        bool negative = false;
        ++at;
        if (at < number.size() && (number[at] == '+' || number[at] == '-')) negative = number[at++] == '-';
        for (; at < number.size(); ++at)
            exponent = std::min<int64_t>(exponent * 10 + (number[at] - '0'), 1 << 30);
        if (negative) exponent = -exponent;
    }
    return order + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

DecimalField readDecimalField(std::string_view text) {
    DecimalField field;
    bool negative = false;
    const size_t start = skipBlanksAndSign(text, negative);
    size_t at = start;
    size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    bool point = false;
    if (at < text.size() && text[at] == '.') {
        point = true;
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    }
    if (digits == 0) return field;
    // An exponent counts only when at least one digit follows the letter and its sign.
    bool exponent = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t e = at + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) ++e;
            at = e;
            exponent = true;
        }
    }
    double magnitude = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + at;
    const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        magnitude = beyondDoubleRange(text.substr(start, at - start));
    field.value = negative ? -magnitude : magnitude;
    field.hasDigits = true;
    field.isIntegerForm = !point && !exponent;
    return field;
}

int32_t readInteger(std::string_view text) {
    bool negative = false;
    size_t at = skipBlanksAndSign(text, negative);
    int64_t magnitude = 0;
    constexpr int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > limit) magnitude = limit;
    }
    if (negative) return static_cast<int32_t>(-magnitude);
    return magnitude >= limit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

}  // namespace textnumber
