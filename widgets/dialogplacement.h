#ifndef DIALOGPLACEMENT_H
#define DIALOGPLACEMENT_H

#include <QPoint>

class QWidget;

// Opens a dialog (a window of its own) over the window that `over` lies in:
// at `topLeft`, in global coordinates, where the window system lets the
// program place its windows (X11), and as a transient of that window, which
// keeps it in front of the window and tells a compositor that places windows
// itself (Wayland, where no program chooses its windows' positions) whose
// dialog it is. Call it before the dialog shows.
void placeDialog(QWidget *dialog, const QWidget *over, const QPoint &topLeft);
// placeDialog() centred over `page`, then shifted by (dx, dy).
void placeOverPage(QWidget *dialog, const QWidget *page, int dx, int dy);

#endif // DIALOGPLACEMENT_H
