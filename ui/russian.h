// Qt's own texts in Russian, like the window: the buttons of the error dialog, the frequency
// field's context menu.
#pragma once

class QCoreApplication;

namespace diffraction::ui {

// Installs Qt's Russian translations into the application, whatever the desktop's language.
// False when they are not installed (the Debian package qt6-translations-l10n): Qt then shows
// its English texts.
bool installQtRussian(QCoreApplication& app);

}  // namespace diffraction::ui
