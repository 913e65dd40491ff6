// How the window tells the user that an operation failed.
#pragma once

#include <functional>
#include <string>

#include <QString>

class QMessageBox;
class QWidget;

namespace diffraction::ui {

// Shows a failure's message to the user. The default opens a modal critical message box over
// `parent` (a free-standing box when there is none). On a platform with no screen (offscreen,
// minimal) nobody could close the box, so the default shows none and the line on stderr is the
// whole report.
using ErrorReporter = std::function<void(QWidget* parent, const QString& message)>;

// The dialog the default reporter shows: titled "Ошибка", the message, one button. The caller
// owns it.
QMessageBox* errorBox(QWidget* parent, const QString& message);

// Replaces the reporter, e.g. by one that records the messages; an empty one restores the default.
void setErrorReporter(ErrorReporter reporter);

// Writes "дифракция: <message>" to stderr, then hands the message to the reporter.
void reportError(QWidget* parent, const std::string& message);

}  // namespace diffraction::ui
