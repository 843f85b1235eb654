#include "languagebox.h"

#include <QEvent>
#include <QListView>

LanguageBox::LanguageBox(QWidget *parent) : MyConmboBox(parent) {}

void LanguageBox::setListStyleSheet(const QString &sheet)
{
    m_listSheet = sheet;
}

void LanguageBox::mousePressEvent(QMouseEvent *e)
{
    if (!m_listMade) {
        m_listMade = true;
        QListView *list = new QListView(this);
        list->setStyleSheet(m_listSheet);
        setView(list);
        // What the box's font changes held back: the list in that font.
        QEvent fontChange(QEvent::FontChange);
        MyConmboBox::changeEvent(&fontChange);
    }
    MyConmboBox::mousePressEvent(e);
}

void LanguageBox::changeEvent(QEvent *e)
{
    // The box keeps the size its form gives it, so only the list, not yet
    // made, had anything to lay out anew.
    if (e->type() == QEvent::FontChange && !m_listMade) {
        QWidget::changeEvent(e);
        updateGeometry();
        return;
    }
    MyConmboBox::changeEvent(e);
}
