// What the page's C++ side asks of the browser: the only place below the page's script that
// knows the browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/control_events.h"

namespace diffraction::web {

// No event waits.
inline constexpr int kNoInput = -1;

// A control's event: the control's code (its place in diffraction::Control), its value and text.
// The page's own inputs, after the controls' codes: the source plane's cursor moved (value:
// cursorMove(dx, dy)), and the planes' menus' entries that hand something back to the browser.
enum PageInput {
    kPic1Key = diffraction::kControlCount,
    kCopyExperiment,
    kSavePicture,  // value: 1 the source plane, 2 the screen plane
};
// A move of the cursor as one event value: dx and dy in grid points, each -50..49.
constexpr int cursorMove(int dx, int dy) { return (dx + 50) + 100 * (dy + 50); }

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

// The entries of a plane's menu that the program fills (the presets), one a line.
void setMenuEntries(const char* id, const std::string& lines);
// Places the keyboard's cursor over Pic1: its square in the picture's pixels.
void showCursor(int left, int top, int side);
// The address's fragment: "#" and the text, in place of the page's entry in the history.
void setFragment(const std::string& text);
// Offers the bytes as a file of that name, as a download.
void download(const std::string& name, const std::uint8_t* bytes, std::size_t size);
// Puts the text on the clipboard.
void copyText(const std::string& text);

// Returns to the browser for one turn of its event loop and comes back.
void yieldToBrowser();
// Milliseconds since the browser last had a turn: since yieldToBrowser came back, or since
// browserHadTurns was called (the script called the program, or an await came back).
double sinceBrowserTurn();
void browserHadTurns();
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
