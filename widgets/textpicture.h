#ifndef TEXTPICTURE_H
#define TEXTPICTURE_H

#include <QImage>
#include <QObject>
#include <QString>

class QAbstractButton;

// A button's text drawn at build time as a picture, which the button shows
// instead of laying the text out: the language choice names "简体中文" in
// an English window, and that name alone would load the CJK font (some
// 3 MB) that nothing else of the window needs. The picture says which text
// it shows and the pixel size of the font it was drawn in; the button shows
// it only while its text and font are those, the picture is of the
// button's size and the screen draws it one to one. Otherwise, or without
// the picture file, the button draws its text. The picture is read when
// first painted.
class TextPicture : public QObject
{
public:
    TextPicture(QAbstractButton *button, const QString &pictureFile);

    // While false (the button in a style the picture was not drawn in),
    // the button draws its text.
    void setShown(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fits();

    QAbstractButton *m_button;
    QString m_file;
    bool m_shown = true;
    bool m_read = false;
    QString m_text;
    double m_pixelSize = 0;
    QImage m_picture;
};

// What a text picture says of itself (written by the picture tool).
inline void setPictureText(QImage *picture, const QString &text, double pixelSize)
{
    picture->setText(QStringLiteral("Text"), text);
    picture->setText(QStringLiteral("PixelSize"), QString::number(pixelSize, 'f', 3));
}

#endif // TEXTPICTURE_H
