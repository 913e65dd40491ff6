// What the page's script hands the program, in the order the user made it: a control's event
// (its code is its place in diffraction::Control) or a new value of a field that starts nothing,
// coded after the controls. The page's script gets these codes at build time (web/contract.cpp).
#pragma once

#include <optional>

#include "core/control_events.h"

namespace diffraction::web {

enum class Field { Check1, Text1 };
inline constexpr const char* kFieldNames[] = {"Check1", "Text1"};
inline constexpr int kFieldCount = sizeof kFieldNames / sizeof kFieldNames[0];

constexpr int codeOf(Field field) { return kControlCount + static_cast<int>(field); }
// The field whose code is `code`, or nullopt.
constexpr std::optional<Field> fieldOfCode(int code) {
    if (code < kControlCount || code >= kControlCount + kFieldCount) return std::nullopt;
    return static_cast<Field>(code - kControlCount);
}

// No input waits.
inline constexpr int kNoInput = -1;

}  // namespace diffraction::web
