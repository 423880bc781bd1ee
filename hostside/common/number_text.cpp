// Number parsing and formatting through std::from_chars / std::to_chars, so the locale never matters.
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// from_chars takes no leading '+'; users write one all the same.
std::string_view withoutPlus(std::string_view text) {
    // The plus is dropped only when no second sign follows: "+5" becomes "5", while "+-5" and a
    // lone "+" stay as they are and fail in from_chars.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

template <class T, class... Format>
std::optional<T> parseWhole(std::string_view text, Format... format) {
    text = withoutPlus(text);
    if (text.empty()) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, format...);
    // Both tests are needed: the error covers text that is no number or is out of range, while
    // "12ab" parses as 12 without error and is refused because stop is not at the end.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

template <class T>
std::optional<T> parseFinite(std::string_view text) {
    const auto value = parseWhole<T>(text, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as valid numbers, so they are filtered out here.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

template <class T>
std::string formatShortest(T value) {
    char buffer[64];
    // T stays float for floats: 0.1f gives "0.1", where widening to double first would give
    // "0.10000000149011612".
    const auto [stop, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, stop) : std::string("?");
}

}  // namespace

std::optional<int64_t> parseInteger(std::string_view text) {
    return parseWhole<int64_t>(text);
}

std::optional<double> parseDouble(std::string_view text) {
    return parseFinite<double>(text);
}

std::optional<float> parseFloat(std::string_view text) {
    return parseFinite<float>(text);
}

std::string formatFloat(float value) {
    return formatShortest(value);
}

std::string formatDouble(double value) {
    return formatShortest(value);
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}
