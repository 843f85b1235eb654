#include "mylineedit.h"

#include "postmsg.h"

#include <QKeyEvent>

MyLineEdit::MyLineEdit(QWidget *parent) : QLineEdit(parent) {}

void MyLineEdit::keyPressEvent(QKeyEvent *e)
{
    const QString name = objectName();
    if (name == QLatin1String("lineEdit"))
        return;
    QLineEdit::keyPressEvent(e);
    // A key field takes every key it is given as the key it names, also one
    // a line edit lets pass (Return, or any key while the field is held read
    // only): the window's own keys must not act on it a second time.
    if (name == QLatin1String("lineEditPress") || name == QLatin1String("lineEditRelease"))
        e->accept();
}

void MyLineEdit::keyReleaseEvent(QKeyEvent *e)
{
    if (objectName() == QLatin1String("lineEdit"))
        return;
    QLineEdit::keyReleaseEvent(e);
}

void MyLineEdit::focusInEvent(QFocusEvent *e)
{
    const QString name = objectName();
    if (name == QLatin1String("lineEditPress"))
        PostMsg::instance()->postFocusIn(0);
    else if (name == QLatin1String("lineEditRelease"))
        PostMsg::instance()->postFocusIn(1);
    QLineEdit::focusInEvent(e);
}

void MyLineEdit::focusOutEvent(QFocusEvent *e)
{
    PostMsg::instance()->postFocusOut();
    QLineEdit::focusOutEvent(e);
}
