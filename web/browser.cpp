#include "web/browser.h"

#include <emscripten.h>

#include <cstdlib>

// The script's side of these lives in page.js (Module.page). The bodies are JavaScript, which
// clang-format would break.
// clang-format off
EM_JS(int, web_take_event, (int* value, char** text), {
    return Module.page.takeEvent(value, text);
});
EM_JS(void, web_set_text, (const char* id, const char* text), {
    Module.page.setText(UTF8ToString(id), UTF8ToString(text));
});
EM_JS(void, web_set_enabled, (const char* id, int enabled), {
    Module.page.setEnabled(UTF8ToString(id), enabled);
});
EM_JS(void, web_set_checked, (const char* id, int checked), {
    document.getElementById(UTF8ToString(id)).checked = !!checked;
});
EM_JS(void, web_set_progress, (float maximum, float value), {
    Module.page.setProgress(maximum, value);
});
EM_JS(void, web_show_picture, (const char* id, const void* pixels), {
    Module.page.showPicture(UTF8ToString(id), HEAPU8.subarray(pixels, pixels + 264 * 264 * 4));
});
EM_JS(void, web_set_menu_entries, (const char* id, const char* lines), {
    Module.planes.setMenuEntries(UTF8ToString(id), UTF8ToString(lines));
});
EM_JS(void, web_show_cursor, (int left, int top, int side), {
    Module.planes.showCursor(left, top, side);
});
EM_JS(void, web_set_fragment, (const char* text), {
    Module.planes.setFragment(UTF8ToString(text));
});
EM_JS(void, web_download, (const char* name, const void* bytes, int size), {
    Module.planes.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, web_copy_text, (const char* text), {
    Module.planes.copyText(UTF8ToString(text));
});
EM_ASYNC_JS(void, web_yield, (), {
    await Module.page.nextTurn();
});
EM_ASYNC_JS(void, web_show_error, (const char* message), {
    await Module.page.showError(UTF8ToString(message));
});
EM_JS(void, web_started, (int loaded), {
    Module.page.started(loaded);
});
EM_JS(double, web_now, (), {
    return performance.now();
});
EM_JS(int, web_timing, (), {
    return Module.page.timing ? 1 : 0;
});
EM_JS(void, web_report_timing, (const char* line), {
    Module.page.reportTiming(UTF8ToString(line));
});
// clang-format on

namespace diffraction::web {

Event takeEvent() {
    Event event;
    char* text = nullptr;
    event.control = web_take_event(&event.value, &text);
    if (text) {
        event.text = text;
        std::free(text);
    }
    return event;
}

void setElementText(const char* id, const std::string& text) { web_set_text(id, text.c_str()); }
void setElementEnabled(const char* id, bool enabled) { web_set_enabled(id, enabled ? 1 : 0); }
void setElementChecked(const char* id, bool checked) { web_set_checked(id, checked ? 1 : 0); }
void setProgress(float maximum, float value) { web_set_progress(maximum, value); }
void showPicture(const char* id, const std::uint32_t* pixels) { web_show_picture(id, pixels); }
void setMenuEntries(const char* id, const std::string& lines) {
    web_set_menu_entries(id, lines.c_str());
}
void showCursor(int left, int top, int side) { web_show_cursor(left, top, side); }
void setFragment(const std::string& text) { web_set_fragment(text.c_str()); }
void download(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
    web_download(name.c_str(), bytes, static_cast<int>(size));
}
void copyText(const std::string& text) { web_copy_text(text.c_str()); }
namespace {
double lastTurn = 0;
}

void yieldToBrowser() {
    web_yield();
    browserHadTurns();
}
double sinceBrowserTurn() { return now() - lastTurn; }
void browserHadTurns() { lastTurn = now(); }
void showError(const std::string& message) { web_show_error(message.c_str()); }
void started(bool loaded) { web_started(loaded ? 1 : 0); }
double now() { return web_now(); }
bool timing() { return web_timing() != 0; }
void reportTiming(const std::string& line) { web_report_timing(line.c_str()); }

}  // namespace diffraction::web
