// The program's one error: a failed check (an index, a conversion, an overflow) or bad input.
// Its message says what failed and where, in plain words for the user. Operations never catch
// it; the window's one error boundary reports it.
#pragma once

#include <stdexcept>

namespace diffraction {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace diffraction
