#include "dialogplacement.h"

#include <QWidget>
#include <QWindow>

void placeDialog(QWidget *dialog, const QWidget *over, const QPoint &topLeft)
{
    dialog->move(topLeft);
    // A window that does not show (away in the tray, never shown) has no
    // front to keep: the dialog opens as a window of its own.
    QWindow *window = over->window()->windowHandle();
    dialog->winId();   // its window, made now, knows its parent when it shows
    dialog->windowHandle()->setTransientParent(window && window->isVisible() ? window : nullptr);
}
