#include "popupmenu.h"

#include <QGuiApplication>

PopupMenu::PopupMenu(QWidget *parent) : QMenu(parent) {}

void PopupMenu::showEvent(QShowEvent *)
{
    QPoint place = pos() + QPoint(4, 0);
    // On Wayland the toolkit does not know where the compositor put the
    // window: it fits a menu to the screen as if the window stood at the
    // screen's origin, and the compositor moves no popup back onto the
    // output. The window lies whole on the output, and a menu kept within
    // its height does too.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && parentWidget()) {
        const QWidget *window = parentWidget()->window();
        const int top = window->mapToGlobal(QPoint(0, 0)).y();
        place.setY(qMax(top, qMin(place.y(), top + window->height() - height())));
    }
    move(place);
}
