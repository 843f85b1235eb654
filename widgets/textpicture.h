#ifndef TEXTPICTURE_H
#define TEXTPICTURE_H

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRgb>
#include <QString>

class QWidget;

// A widget's text (a label's, a button's) drawn at build time as a picture
// of its shape, which the widget shows in its text colour instead of laying
// the text out: some texts alone need a font of their own, whose file,
// tables and caches then stay resident for them. The language choice names
// "简体中文" in an English window, which would load the CJK font (some
// 3 MB), and one heading of the device page is the window's only bold text
// (0.45 MB for that face). The picture says which text it shows and the
// pixel size of the font it was drawn in; the widget shows it only while its
// text and font are those, the picture is of the widget's size and the
// screen draws it one to one. Otherwise, or without the picture file, the
// widget draws its text. The picture is read when first painted.
class TextPicture : public QObject
{
public:
    TextPicture(QWidget *widget, const QString &pictureFile);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fits();

    QWidget *m_widget;
    QString m_file;
    bool m_read = false;
    QString m_text;
    double m_pixelSize = 0;
    QImage m_shape;
    QImage m_tinted;   // the shape in m_tint
    QRgb m_tint = 0;
};

// The picture of `text` as a widget of `size` draws it with `flags`, in
// `font` at `pixelSize` pixels: white on a see-through picture, naming its
// text and size (the picture tool's side).
inline QImage drawTextPicture(const QSize &size, QFont font, double pixelSize, int flags, const QString &text)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    font.setPointSizeF(pixelSize * 72.0 / picture.logicalDpiY());
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), flags, text);
    painter.end();
    picture.setText(QStringLiteral("Text"), text);
    picture.setText(QStringLiteral("PixelSize"), QString::number(pixelSize, 'f', 3));
    return picture;
}

#endif // TEXTPICTURE_H
