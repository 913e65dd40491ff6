// The frame that an X11 window manager puts around a window, as the manager itself announces
// it (_NET_FRAME_EXTENTS), read afresh each time.
//
// Qt's own frame margins are a guess made once: asked before the manager has announced the
// frame, Qt measures the frame window, which a busy manager may still hold at 1 x 1 pixels, and
// keeps the negative margins that gives until the window is next configured.
#pragma once

#include <optional>

#include <QByteArray>
#include <QMargins>

class QWidget;

namespace diffraction::ui {

// The frame announced for the top-level widget's window; none when no frame has been announced
// yet, or away from X11.
std::optional<QMargins> announcedFrame(const QWidget& window);

// Whether a native event (as QWidget::nativeEvent receives it) announces a new frame.
bool announcesFrame(const QByteArray& eventType, const void* message);

}  // namespace diffraction::ui
