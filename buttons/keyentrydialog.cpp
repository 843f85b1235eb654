/*
 * Shared close-down and key handling for hook-driven entry dialogs; done does not reset m_hook, so
 * the destructor calls release on the same service again.
 */
#include "keyentrydialog.h"

#include "keyboardhook.h"

#include <QKeyEvent>

KeyEntryDialog::KeyEntryDialog(const NoticeTraits &traits, QWidget *parent) : NoticeDialog(traits, parent) {}

KeyEntryDialog::~KeyEntryDialog()
{
    if (m_hook)
        m_hook->release();
}

void KeyEntryDialog::adoptHook(KeyHookService *hook)
{
    // reset deletes a previously adopted hook without calling its release.
    m_hook.reset(hook);
}

void KeyEntryDialog::keepKeysOn(QWidget *field)
{
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child != field)
            child->setFocusPolicy(Qt::NoFocus);
    }
}

void KeyEntryDialog::done(int result)
{
    if (m_hook)
        m_hook->release();
    NoticeDialog::done(result);
}

void KeyEntryDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape and F12 are dropped before NoticeDialog's handler sees them.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F12)
        return;
    NoticeDialog::keyPressEvent(event);
}
