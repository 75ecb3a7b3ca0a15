/*
 * Tells whether a window's alpha will show on screen. A value set as override decides alone.
 * Otherwise the xcb platform is asked for a running compositing manager, found through the owner
 * of a selection named after the screen, and other platforms count as translucent. Nothing the
 * display answers is kept between calls.
 */
#include "popup/QVTMWindowTranslucency.h"

#include <QByteArray>
#include <QGuiApplication>

#ifdef MIRVO_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace QVTMWindowTranslucency {

namespace {

std::optional<bool> &override()
{
    static std::optional<bool> value;
    return value;
}

#ifdef MIRVO_HAVE_XCB
// The screen number of the display's name (":0.1" is screen 1).
int x11ScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    // Searching for the dot from the last colon on keeps the dots of a host name out of it:
    // "a.b:0.1" gives 1, while "a.b:0" has no dot there and gives 0.
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    bool ok = false;
    const int screen = dot < 0 ? 0 : display.mid(dot + 1).toInt(&ok);
    return ok ? screen : 0;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
bool x11CompositorRuns()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    // xcb allocates its replies with malloc, hence std::free. Both replies wait for the server,
    // and a failed request comes back as null, which counts as no compositor.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}
#endif

} // namespace

bool isAvailable()
{
    if (override())
        return *override();
#ifdef MIRVO_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11CompositorRuns();
#endif
    // Wayland always composites; the other platforms draw into images
    // that keep their alpha.
    return true;
}

void setAvailableOverride(std::optional<bool> available)
{
    override() = available;
}

} // namespace QVTMWindowTranslucency
