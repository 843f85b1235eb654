#include "languagebox.h"

#include <QEvent>
#include <QListView>
#include <QStyle>

LanguageBox::LanguageBox(QWidget *parent) : MyConmboBox(parent) {}

void LanguageBox::setListStyleSheet(const QString &sheet)
{
    m_listSheet = sheet;
}

void LanguageBox::mousePressEvent(QMouseEvent *e)
{
    if (!m_listMade) {
        m_listMade = true;
        // Made with the box's style sheet, the pop-up took the frame the
        // style gives a box that holds no list yet; made now, beside a
        // styled list, it would take none.
        const int frame = style()->styleHint(QStyle::SH_ComboBox_PopupFrameStyle, nullptr, this);
        QListView *list = new QListView(this);
        list->setStyleSheet(m_listSheet);
        setView(list);
        if (QFrame *popup = qobject_cast<QFrame *>(list->parentWidget()))
            popup->setFrameStyle(frame);
        // What the box's font changes held back: the list in that font.
        QEvent fontChange(QEvent::FontChange);
        MyConmboBox::changeEvent(&fontChange);
    }
    MyConmboBox::mousePressEvent(e);
}

void LanguageBox::changeEvent(QEvent *e)
{
    // The box keeps the size its form gives it, so only the list, not yet
    // made, had anything to lay out anew. A new style sheet would make the
    // toolkit build the list's pop-up (some ten hidden widgets, styled at
    // the first paint) to give it a drawing delegate; the pop-up made at the
    // press takes the one its style asks for then.
    if ((e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) && !m_listMade) {
        QWidget::changeEvent(e);
        updateGeometry();
        return;
    }
    MyConmboBox::changeEvent(e);
}
