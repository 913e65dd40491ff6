// Показ: the screen plane alone (or both planes side by side) over the whole screen, each
// picture pixel a block of whole screen pixels, with the readout beneath in large letters.
#pragma once

#include <functional>

#include <QImage>
#include <QString>
#include <QWidget>

namespace diffraction::ui {

class ShowWindow : public QWidget {
    Q_OBJECT

public:
    explicit ShowWindow(QWidget* parent = nullptr);

    // The pictures as the planes show them (264 x 264); the 200 x 200 pattern square of each,
    // without the plane's grey margin, is shown.
    void setPictures(const QImage& sources, const QImage& screen);
    // The readout as one line (readoutLine).
    void setReadout(const QString& line);
    void setBothPlanes(bool both);
    bool bothPlanes() const { return both_; }

    // Where each shown pattern stands in the window, and the readout's line.
    QRect screenRect() const;
    QRect sourcesRect() const;  // empty with the screen plane alone
    QRect readoutRect() const;

    // A key of the lesson (the arrows, Space, Enter), handed to the main window.
    std::function<void(int key)> onKey;
    // Esc, F5 or a double click: the show ends (the window closes itself).
    std::function<void()> onClose;
    // Shift+F5 while shown.
    std::function<void()> onBothPlanes;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    QImage sources_, screen_;
    QImage shownSources_, shownScreen_;  // enlarged, nearest neighbour
    QString readout_;
    bool both_ = false;
    QRect sourcesRect_, screenRect_, readoutRect_;
    int fontPixels_ = 12;
};

}  // namespace diffraction::ui
