// What the page's C++ side asks of the browser: the only place below the page's script that
// knows the browser.
#pragma once

#include <cstdint>
#include <string>

namespace diffraction::web {

// No event waits.
inline constexpr int kNoInput = -1;

// A control's event: the control's code (its place in diffraction::Control), its value and text.
struct Event {
    int control = kNoInput;
    int value = 0;
    std::string text;
};

// The oldest event that waits, or one with control kNoInput.
Event takeEvent();

void setElementText(const char* id, const std::string& text);
void setElementEnabled(const char* id, bool enabled);
void setElementChecked(const char* id, bool checked);
// A value below 0 leaves the value as it is.
void setProgress(float maximum, float value);
// Shows 264 x 264 pixels, each red + 256 green + 65536 blue, on the canvas `id`.
void showPicture(const char* id, const std::uint32_t* pixels);

// Returns to the browser for one turn of its event loop and comes back.
void yieldToBrowser();
// Shows the modal box «Ошибка» with the message and returns when «ОК» has closed it.
void showError(const std::string& message);

// Tells the page that the program has started: its window shows, or, when the table could not
// be read, stays hidden.
void started(bool loaded);

// Milliseconds on the page's clock, and whether the page reports timings (?timing).
double now();
bool timing();
void reportTiming(const std::string& line);

}  // namespace diffraction::web
