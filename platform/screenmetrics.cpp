#include "screenmetrics.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef QUZ_HAVE_XCB
#include <xcb/xcb.h>
#endif

QSize desktopPixelSize()
{
#ifdef QUZ_HAVE_XCB
    // The connection's set-up reply names every screen's size: one round
    // trip, where the X library's own opening asks the server five times more.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        int screenNumber = 0;
        xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
        QSize size(0, 0);
        if (!xcb_connection_has_error(connection)) {
            xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
            for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
                xcb_screen_next(&screen);
            if (screen.rem > 0)
                size = QSize(screen.data->width_in_pixels, screen.data->height_in_pixels);
        }
        xcb_disconnect(connection);
        return size;
    }
#endif
    return QSize(0, 0);
}

double logicalScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}
