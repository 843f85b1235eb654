/*
 * Answers the program's modal dialogs and popup menus from a timer, as a user would, while test
 * code waits in exec(). Every 5 ms, answerFront looks first at the active popup menu and then at
 * the active modal widget. It records what it finds in shown, said and misplaced, takes the first
 * answer queued for that class, and acts on it. m_answered keeps one dialog from being answered
 * again on later ticks. File dialogs go to answerFileDialog.
 */
#include "dialoganswers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {
// A name that matches no child button does nothing.
void press(QWidget *dialog, const char *button)
{
    if (auto *b = dialog->findChild<QAbstractButton *>(QString::fromLatin1(button)))
        b->click();
}
} // namespace

void chooseEntry(QComboBox *box, int index)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    // The loop is bounded by the entry count, so an index outside the list stops instead of
    // walking forever; with the current row 0 and index 2, Down is pressed twice.
    for (int step = 0; step < box->count() && list->currentIndex().row() != index; ++step)
        QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
}

bool hoverIsForbidden(QWidget *widget)
{
    // The event is sent synchronously, so an enter handler that sets the cursor has run before the
    // shape is read.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(widget, &enter);
    return widget->cursor().shape() == Qt::ForbiddenCursor;
}

DialogAnswerer::DialogAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::answerFront);
    m_timer.start(5);
}

QString DialogAnswerer::takeAnswer(const QString &cls)
{
    // Takes the first "cls=answer" entry and removes it, so the next dialog of that class gets the
    // next entry. Everything after the first '=' is returned, so "X=a=b" gives "a=b". Empty when
    // there is none.
    for (int i = 0; i < answers.size(); ++i) {
        if (answers.at(i).section('=', 0, 0) == cls)
            return answers.takeAt(i).section('=', 1);
    }
    return QString();
}

void DialogAnswerer::answerFileDialog(QFileDialog *dialog, const QString &name)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QAbstractButton *accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                               : QDialogButtonBox::Open);
    said << QStringList{"QFileDialog: " + dialog->windowTitle(), dialog->nameFilters().join(','),
                              dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text(), accept->text(),
                              buttons->button(QDialogButtonBox::Cancel)->text()}
                      .join(" | ");
    if (name.isEmpty()) {
        dialog->reject();
        return;
    }
    // Set, not typed: the name field's completion would race the folder's
    // listing, which the dialog reads on a thread of its own.
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
    if (accept->isEnabled())
        accept->click();
    // A name the dialog does not take (no such file to open, a file not
    // to be replaced) leaves it open: the test goes on without it.
    if (dialog->isVisible()) {
        said << "QFileDialog: not taken: " + name;
        dialog->reject();
    }
}

void DialogAnswerer::answerFront()
{
    // Menus come first: while a popup is open it takes the input. An absent answer converts to 0,
    // which closes the menu.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        shown << "menu:" + texts.join(",");
        const int pick = takeAnswer("menu").toInt();
        if (pick > 0 && pick <= menu->actions().size()) {
            menu->setActiveAction(menu->actions().at(pick - 1));
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
        return;
    }
    QWidget *front = QApplication::activeModalWidget();
    // A dialog that is still up after being answered is not answered again; the QPointer clears
    // once it is deleted.
    if (!front || front == m_answered)
        return;
    // A dialog that cannot be closed yet (an update under way) is answered
    // once it can.
    auto *close = front->findChild<QAbstractButton *>(QStringLiteral("CloseButton"));
    if (close && !close->isEnabled())
        return;
    m_answered = front;
    const QString cls = QString::fromLatin1(front->metaObject()->className());
    shown << cls;
    const QWindow *parent = front->windowHandle()->transientParent();
    const QWidget *over = nullptr;   // the shown window it is the transient of
    // over ends as the last visible top-level window whose handle is front's transient parent.
    for (const QWidget *window : QApplication::topLevelWidgets())
        over = parent && window->windowHandle() == parent && window->isVisible() ? window : over;
    if (!over || !over->geometry().contains(front->geometry().center()))
        misplaced << cls;
    if (auto *label = front->findChild<QLabel *>(QStringLiteral("label")))
        said << cls + ": " + label->text();
    const QString answer = takeAnswer(cls);
    if (auto *files = qobject_cast<QFileDialog *>(front)) {
        answerFileDialog(files, answer);
        return;
    }
    // Without an answer, the dialog's CloseButton is clicked when it has one, otherwise the dialog
    // is rejected.
    if (answer.isEmpty()) {
        if (close)
            close->click();
        else if (auto *dialog = qobject_cast<QDialog *>(front))
            dialog->reject();   // one of the toolkit's message boxes
        return;
    }
    if (cls == "QuestionDialog") {
        front->findChild<QLineEdit *>("lineEdit")->setText(answer);
    } else if (cls == "addKey") {
        // The answer is read as hex, so "41" passes 0x41 as the key.
        QMetaObject::invokeMethod(front, "UpdateCapslockTip", Q_ARG(int, answer.toInt(nullptr, 16)), Q_ARG(bool, true),
                                  Q_ARG(bool, false));
    } else if (cls == "AddDelayTime") {
        front->findChild<QSpinBox *>("spinBox")->setValue(answer.toInt());
    }
    // A button of that name (a question's "OK"), else the dialog's own.
    press(front, front->findChild<QAbstractButton *>(answer) ? answer.toLatin1().constData() : "NewHong");
}
