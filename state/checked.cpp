#include "state/checked.h"

#include <charconv>

namespace diffraction::detail {

// Written with to_chars, not printf: the window's locale must not change a message.
std::string describe(double v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace diffraction::detail
