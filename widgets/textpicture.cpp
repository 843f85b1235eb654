#include "textpicture.h"

#include <QAbstractButton>
#include <QEvent>
#include <QImageReader>
#include <QPainter>

#include <cmath>

TextPicture::TextPicture(QAbstractButton *button, const QString &pictureFile)
    : QObject(button), m_button(button), m_file(pictureFile)
{
    button->installEventFilter(this);
}

void TextPicture::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_button->update();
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
            m_picture = reader.read();
    }
    const QFont font = m_button->font();
    const double pixelSize =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_button->logicalDpiY() / 72.0;
    return !m_picture.isNull() && m_button->text() == m_text && std::abs(pixelSize - m_pixelSize) < 0.01
           && m_picture.size() == m_button->size() && m_button->devicePixelRatioF() == 1.0;
}

bool TextPicture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_button || event->type() != QEvent::Paint || !m_shown || !fits())
        return false;
    QPainter painter(m_button);
    painter.drawImage(0, 0, m_picture);
    return true;
}
