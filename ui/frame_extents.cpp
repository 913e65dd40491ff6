#include "ui/frame_extents.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>

namespace diffraction::ui {

namespace {

xcb_connection_t* connection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom _NET_FRAME_EXTENTS, interned once (XCB_ATOM_NONE when that failed).
xcb_atom_t frameExtentsAtom(xcb_connection_t* c) {
    static const xcb_atom_t atom = [c] {
        static constexpr char kName[] = "_NET_FRAME_EXTENTS";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }();
    return atom;
}

}  // namespace

std::optional<QMargins> announcedFrame(const QWidget& window) {
    xcb_connection_t* c = connection();
    if (!c || !window.internalWinId()) return std::nullopt;
    const xcb_atom_t atom = frameExtentsAtom(c);
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < 4; ++i)
        if (e[i] > 10000) return std::nullopt;  // no frame is that wide
    return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                    static_cast<int>(e[3]));
}

bool announcesFrame(const QByteArray& eventType, const void* message) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    xcb_connection_t* c = connection();
    return c &&
           reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == frameExtentsAtom(c);
}

}  // namespace diffraction::ui
