// Locale-independent number texts of the editor: C's "%W.Pf" and a 7-significant-digit general form.
#pragma once

#include <string>

namespace decimaltext {

// Fixed notation with `precision` decimals, right-aligned in at least `width` characters, as "%W.Pf"
// prints it in the C locale ("-0.00000" for a tiny negative number).
std::string fixed(double value, int precision, int width = 0);

// Seven significant digits, trailing zeros removed but the point kept: fixed notation when the value
// rounded to 7 digits is 0 or lies from 0.1 up to below 10 000 000 ("1.", "0.5", "0.1234567"), else one
// digit, the point, up to six more digits, e, the sign and three exponent digits ("5.e-002").
std::string general7(double value);

}  // namespace decimaltext
