/*
 * Reports a failure twice: as a line on stderr, then through a replaceable reporter. The reporter
 * is one function shared by the whole program, by default a modal box that is skipped on platforms
 * without a screen.
 */
#include "ui/error_report.h"

#include <cstdio>
#include <memory>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace diffraction::ui {

namespace {

bool screenless() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void showBox(QWidget* parent, const QString& message) {
    if (screenless()) return;
    std::unique_ptr<QMessageBox> box(errorBox(parent, message));
    box->exec();
}

// Holds the current reporter; being a local static, it is ready at the first call, however early
// that comes.
ErrorReporter& reporter() {
    static ErrorReporter current = showBox;
    return current;
}

}  // namespace

QMessageBox* errorBox(QWidget* parent, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Ошибка"), message,
                                QMessageBox::Ok, parent);
    box->setWindowModality(Qt::ApplicationModal);
    // Qt's Russian translation keeps the Latin "OK"; a Russian dialog says "ОК" in Cyrillic.
    box->button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
    return box;
}

void setErrorReporter(ErrorReporter replacement) {
    // Calling an empty std::function would throw, so an empty replacement turns into showBox.
    reporter() = replacement ? std::move(replacement) : ErrorReporter(showBox);
}

void reportError(QWidget* parent, const std::string& message) {
    std::fprintf(stderr, "дифракция: %s\n", message.c_str());
    // Flushed before the reporter runs, because a modal box holds this call until it is closed.
    std::fflush(stderr);
    reporter()(parent, QString::fromStdString(message));
}

}  // namespace diffraction::ui
