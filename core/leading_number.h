#pragma once

#include <string_view>

namespace diffraction {

// Reads the number at the start of a text. Blanks, tabs and line feeds are ignored wherever
// they stand ("1 2" reads 12); then an optional sign, digits, a decimal mark (a full stop or a
// comma, the same: "1,5" reads 1.5) and decimals, and an optional exponent (e or E, with an
// optional sign). Reading stops at the first character that cannot continue the number ("1,5,3"
// reads 1.5); a text without a number reads 0. A number beyond the range of double raises Error.
double readLeadingNumber(std::string_view text);

}  // namespace diffraction
