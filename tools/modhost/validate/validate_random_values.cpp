// Random pin values for validate: the edges of each kind as often as ordinary values.
#include <cmath>
#include <limits>

#include "seeded_random.h"
#include "validate_checks.h"

namespace {

// With `audio` set the magnitude is held to 1e30, so the two 3.4e38 edges can come back only for
// other float pins.
float randomFloat(std::mt19937_64& random, bool audio) {
    static constexpr float edges[] = {0.0f,   -0.0f,   1.0f,    -1.0f,    0.5f,    1.0e-40f, -1.0e-40f,
                                      1.0e6f, -1.0e6f, 1.0e30f, -1.0e30f, 3.4e38f, -3.4e38f, 1.0e-30f};
    // 14 edges give choices 0 to 27: 0 to 13 index the table, 14 to 27 lead to a draw between -20
    // and 20, so both halves weigh the same. The count follows the table when an edge is added.
    const int choice = drawInteger<int>(random, 0, 2 * static_cast<int>(std::size(edges)) - 1);
    float value;
    if (choice < static_cast<int>(std::size(edges)))
        value = edges[choice];
    else
        value = drawUniform(random, -20.0f, 20.0f);
    if (audio && std::fabs(value) > 1.0e30f) value = std::copysign(1.0e30f, value);
    return value;
}

// Mostly numbers with commas and brackets (the texts these modules read), sometimes any bytes.
std::string randomText(std::mt19937_64& random) {
    static constexpr char numberish[] = "0123456789.,-+e()E ";
    const int shape = drawInteger<int>(random, 0, 9);
    size_t length = drawInteger<size_t>(random, 0, 80);
    // Shape 0 replaces the short length, so about one text in ten is long. As 0 is also below 6,
    // long texts are always made of the number characters.
    if (shape == 0) length = drawInteger<size_t>(random, 200, 5000);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // `sizeof numberish` is 20 with the closing NUL, so 18 is the index of the last real
        // character, the space. The other branch starts at 1, which keeps NUL out of the text.
        if (shape < 6)
            text += numberish[drawInteger<size_t>(random, 0, sizeof numberish - 2)];
        else
            text += static_cast<char>(drawInteger<int>(random, 1, 255));
    }
    return text;
}

}  // namespace

PinValue randomPinValue(const PinInfo& pin, std::mt19937_64& random) {
    PinValue value;
    value.kind = pin.declaration.kind;
    switch (pin.declaration.kind) {
        case SE_KIND_LIST:
            // One draw in four spans the 16-bit range; the others stay within -2 to 12, near the
            // low indices, with a few below zero.
            value.integer = drawInteger<int>(random, 0, 3) == 0
                                ? drawInteger<int64_t>(random, INT16_MIN, INT16_MAX)
                                : drawInteger<int64_t>(random, -2, 12);
            break;
        case SE_KIND_BOOL:
            value.integer = drawInteger<int>(random, 0, 1);
            break;
        case SE_KIND_INT:
            value.integer = drawInteger<int>(random, 0, 3) == 0
                                ? drawInteger<int64_t>(random, INT32_MIN, INT32_MAX)
                                : drawInteger<int64_t>(random, -10, 1000);
            break;
        case SE_KIND_FLOAT:
            value.number = randomFloat(random, false);
            break;
        case SE_KIND_AUDIO:
            value.number = randomFloat(random, true);
            break;
        case SE_KIND_TEXT:
            value.text = std::make_shared<const std::string>(randomText(random));
            break;
        // Other kinds keep the value as constructed, with only `kind` filled in.
        default:
            break;
    }
    return value;
}
