// Random pin values for validate: the edges of each kind as often as ordinary values.
#include <cmath>
#include <limits>

#include "validate_checks.h"

namespace {

float randomFloat(std::mt19937_64& random, bool audio) {
    static constexpr float edges[] = {0.0f,   -0.0f,   1.0f,    -1.0f,    0.5f,    1.0e-40f, -1.0e-40f,
                                      1.0e6f, -1.0e6f, 1.0e30f, -1.0e30f, 3.4e38f, -3.4e38f, 1.0e-30f};
    // Both ends of the distribution are included, hence the -1: with 14 edges it yields 0 to 27,
    // and 14 or more means an ordinary value.
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(edges)) - 1);
    const int choice = pick(random);
    float value;
    if (choice < static_cast<int>(std::size(edges)))
        value = edges[choice];
    else
        value = std::uniform_real_distribution<float>(-20.0f, 20.0f)(random);
    // Applies to table values only, since ordinary ones stay within 20 of zero: -3.4e38 becomes
    // -1e30, while -1e30 itself passes unchanged.
    if (audio && std::fabs(value) > 1.0e30f) value = std::copysign(1.0e30f, value);
    return value;
}

// Mostly numbers with commas and brackets (the texts these modules read), sometimes any bytes.
std::string randomText(std::mt19937_64& random) {
    static constexpr char numberish[] = "0123456789.,-+e()E ";
    std::uniform_int_distribution<int> form(0, 9);
    const int shape = form(random);
    size_t length = std::uniform_int_distribution<size_t>(0, 80)(random);
    // The short length is drawn first in any case and then replaced for shape 0, giving 200 to
    // 5000 characters.
    if (shape == 0) length = std::uniform_int_distribution<size_t>(200, 5000)(random);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // Shapes 0 to 5 draw from the table, 6 to 9 from bytes 1 to 255. The upper index leaves
        // out the literal's closing NUL, and byte 0 is excluded, so the text has the same length
        // when read as a C string.
        if (shape < 6)
            text += numberish[std::uniform_int_distribution<size_t>(0, sizeof numberish - 2)(random)];
        else
            text += static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
    }
    return text;
}

}  // namespace

// Only the pin's kind steers the draw; its current value and default play no part. `random` is
// advanced in place, so successive calls continue one sequence.
PinValue randomPinValue(const PinInfo& pin, std::mt19937_64& random) {
    PinValue value;
    value.kind = pin.declaration.kind;
    switch (pin.declaration.kind) {
        case SE_KIND_LIST:
            // A result of 0 out of 0 to 3 picks the full 16-bit range, so three values in four
            // stay between -2 and 12.
            value.integer = std::uniform_int_distribution<int>(0, 3)(random) == 0
                                ? std::uniform_int_distribution<int64_t>(INT16_MIN, INT16_MAX)(random)
                                : std::uniform_int_distribution<int64_t>(-2, 12)(random);
            break;
        case SE_KIND_BOOL:
            value.integer = std::uniform_int_distribution<int>(0, 1)(random);
            break;
        case SE_KIND_INT:
            // The same one-in-four split: the full 32-bit range including both extremes, otherwise
            // -10 to 1000.
            value.integer = std::uniform_int_distribution<int>(0, 3)(random) == 0
                                ? std::uniform_int_distribution<int64_t>(INT32_MIN, INT32_MAX)(random)
                                : std::uniform_int_distribution<int64_t>(-10, 1000)(random);
            break;
        case SE_KIND_FLOAT:
            value.number = randomFloat(random, false);
            break;
        case SE_KIND_AUDIO:
            value.number = randomFloat(random, true);
            break;
        case SE_KIND_TEXT:
            // The text is held as a shared constant string, so copies of the value can share it
            // without one changing it for another.
            value.text = std::make_shared<const std::string>(randomText(random));
            break;
        default:
            break;
    }
    return value;
}
