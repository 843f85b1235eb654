#include "textpicture.h"

#include <QEvent>
#include <QImageReader>
#include <QVariant>
#include <QWidget>

#include <cmath>

TextPicture::TextPicture(QWidget *widget, const QString &pictureFile)
    : QObject(widget), m_widget(widget), m_file(pictureFile)
{
    widget->installEventFilter(this);
}

bool TextPicture::fits()
{
    if (!m_read) {
        m_read = true;
        // Read as PNG without asking every image plugin what the file is.
        QImageReader reader(m_file, "png");
        reader.setAutoDetectImageFormat(false);
        m_text = reader.text(QStringLiteral("Text"));
        m_pixelSize = reader.text(QStringLiteral("PixelSize")).toDouble();
        if (!m_text.isEmpty())
            m_shape = reader.read().convertToFormat(QImage::Format_Alpha8);
    }
    // The size the font is scaled to (a point size on a screen of whole dots
    // per inch) may miss the picture's by a hair, which no eye tells.
    const QFont font = m_widget->font();
    const double pixelSize =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_widget->logicalDpiY() / 72.0;
    return !m_shape.isNull() && m_widget->property("text").toString() == m_text
           && std::abs(pixelSize - m_pixelSize) < 0.05 && m_shape.size() == m_widget->size()
           && m_widget->devicePixelRatioF() == 1.0;
}

bool TextPicture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget || event->type() != QEvent::Paint || !fits())
        return false;
    // The shape in the text colour, as the widget would draw its text.
    const QRgb tint = m_widget->palette().color(m_widget->foregroundRole()).rgba();
    if (m_tinted.isNull() || tint != m_tint) {
        m_tint = tint;
        m_tinted = QImage(m_shape.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < m_shape.height(); ++y) {
            const uchar *shape = m_shape.constScanLine(y);
            QRgb *tinted = reinterpret_cast<QRgb *>(m_tinted.scanLine(y));
            for (int x = 0; x < m_shape.width(); ++x)
                tinted[x] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), shape[x] * qAlpha(tint) / 255));
        }
    }
    QPainter painter(m_widget);
    painter.drawImage(0, 0, m_tinted);
    return true;
}
