// Both forms come from std::to_chars, which rounds exactly and ignores the locale.
#include "decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace decimaltext {
namespace {

// Room for any double in fixed notation with up to 17 decimals.
constexpr size_t bufferSize = 400;

std::string toChars(double value, std::chars_format format, int precision) {
    char buffer[bufferSize];
    const auto result = std::to_chars(buffer, buffer + bufferSize, value, format, precision);
    return std::string(buffer, result.ptr);
}

// Removes the zeros that end the digits after the point; the point itself stays.
std::string withoutTrailingZeros(std::string digits) {
    if (digits.find('.') == std::string::npos) return digits;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits;
}

}  // namespace

std::string fixed(double value, int precision, int width) {
    std::string text = toChars(value, std::chars_format::fixed, precision);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

std::string general7(double value) {
    if (!std::isfinite(value)) return toChars(value, std::chars_format::general, 6);
    if (value == 0.0) return std::signbit(value) ? "-0." : "0.";
    // The exponent of the value rounded to 7 significant digits chooses the form, as in C's %g.
    const std::string scientific = toChars(value, std::chars_format::scientific, 6);
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    if (exponent >= -1 && exponent <= 6) {
        std::string text = fixed(value, 6 - exponent);
        if (text.find('.') == std::string::npos) text += '.';  // seven digits before the point
        return withoutTrailingZeros(text);
    }
    std::string text = withoutTrailingZeros(scientific.substr(0, e));
    text += 'e';
    text += exponent < 0 ? '-' : '+';
    const std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 3) text.append(3 - digits.size(), '0');
    return text + digits;
}

}  // namespace decimaltext
