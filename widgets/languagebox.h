#ifndef LANGUAGEBOX_H
#define LANGUAGEBOX_H

#include "myconmbobox.h"

// The frame's language box. Its pop-up list lays out every language's name
// in its own script ("简体中文" opens the CJK font, some 3 MB, that an English
// window never needs otherwise), and a font given to the box lays the list
// out at once: the form's font before the window's scaling, the scaled one
// after, two fonts looked up before the first paint for a list nobody has
// opened. The list is made, in the box's font and style, at the press that
// opens it.
class LanguageBox : public MyConmboBox
{
public:
    explicit LanguageBox(QWidget *parent = nullptr);

    // The style sheet the list takes when it is made.
    void setListStyleSheet(const QString &sheet);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool m_listMade = false;
    QString m_listSheet;
};

#endif // LANGUAGEBOX_H
