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

void placeOverPage(QWidget *dialog, const QWidget *page, int dx, int dy)
{
    const QPoint origin = page->mapToGlobal(QPoint(0, 0));
    placeDialog(dialog, page,
                QPoint(origin.x() + (page->width() - dialog->width()) / 2 + dx,
                       origin.y() + (page->height() - dialog->height()) / 2 + dy));
}
