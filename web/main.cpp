#include <emscripten.h>

#include "web/browser.h"
#include "web/page.h"

namespace {
diffraction::web::Page* page = nullptr;
}

// The page's script calls this whenever events wait and no handler is running.
extern "C" EMSCRIPTEN_KEEPALIVE void web_process_events() {
    diffraction::web::browserHadTurns();
    page->processEvents();
}

int main() {
    static diffraction::web::Page thePage;
    page = &thePage;
    diffraction::web::started(page->loadTable());
    return 0;
}
