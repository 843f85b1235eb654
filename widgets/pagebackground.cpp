#include "pagebackground.h"

#include "picturetiles.h"

#include <QEvent>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

PageBackground::PageBackground(QWidget *target, Placement placement)
    : QObject(target), m_target(target), m_placement(placement)
{
    target->installEventFilter(this);
}

PageBackground::~PageBackground()
{
    for (auto &entry : m_decoding)
        entry.second->thread.join();
}

void PageBackground::prepare(const QStringList &files)
{
    for (const QString &file : files) {
        if (m_pictures.contains(file) || m_decoding.count(file))
            continue;
        auto decoding = std::make_unique<Decoding>();
        Decoding *d = decoding.get();
        const QSize size = m_target->size();
        const Placement placement = m_placement;
        d->thread = std::thread([d, file, size, placement] { d->result = decode(file, size, placement); });
        m_decoding.emplace(file, std::move(decoding));
    }
}

void PageBackground::show(const QString &file)
{
    if (file == m_file)
        return;
    m_file = file;
    // The picture shown before is not kept: a page background held for a
    // page not shown.
    m_pictures.clear();
    m_target->update();
}

PageBackground::Decoded PageBackground::decode(const QString &file, const QSize &targetSize, Placement placement)
{
    // The build has cut the large pictures into tiles: read, not decoded.
    // Otherwise straight from the file: the toolkit's picture cache would
    // keep a second copy of pictures this size. A picture of fewer than 8
    // bits a pixel cannot be cut along whole bytes and stays whole; so does
    // one stretched to another size.
    Decoded decoded;
    PictureTiles cut;
    if (readPictureTiles(file, kTile, &cut)) {
        if (placement == Stretch && cut.size != targetSize) {
            decoded.whole = QImage(file);
            return decoded;
        }
    } else {
        QImage image(file);
        if (image.isNull() || image.depth() < 8 || (placement == Stretch && image.size() != targetSize)) {
            decoded.whole = std::move(image);
            return decoded;
        }
        cut = cutIntoTiles(image, kTile);
    }
    decoded.size = cut.size;
    decoded.tiles = std::move(cut.tiles);
    decoded.tileAt = std::move(cut.tileAt);
    return decoded;
}

QHash<QString, QWeakPointer<const PageBackground::Picture>> &PageBackground::shownPictures()
{
    static QHash<QString, QWeakPointer<const Picture>> pictures;
    return pictures;
}

const PageBackground::Picture &PageBackground::picture(const QString &file)
{
    auto found = m_pictures.constFind(file);
    if (found == m_pictures.constEnd()) {
        const QString key = QStringLiteral("%1|%2|%3x%4")
                                .arg(file)
                                .arg(int(m_placement))
                                .arg(m_target->width())
                                .arg(m_target->height());
        SharedPicture shown = shownPictures().value(key).toStrongRef();
        if (!shown) {
            shown = readPicture(file);
            shownPictures().insert(key, shown);
        }
        found = m_pictures.insert(file, shown);
    }
    return **found;
}

PageBackground::SharedPicture PageBackground::readPicture(const QString &file)
{
    Decoded decoded;
    auto decoding = m_decoding.find(file);
    if (decoding != m_decoding.end()) {
        decoding->second->thread.join();
        decoded = std::move(decoding->second->result);
        m_decoding.erase(decoding);
    } else if (m_placement == Stretch && QImageReader(file).size() != m_target->size()) {
        // Stretched whole: loaded as the style sheets load their pictures,
        // so every widget that shows it shares one copy.
        auto shown = QSharedPointer<Picture>::create();
        shown->whole = QPixmap(file);
        return shown;
    } else {
        decoded = decode(file, m_target->size(), m_placement);
    }
    auto shown = QSharedPointer<Picture>::create();
    shown->whole = QPixmap::fromImage(std::move(decoded.whole));
    shown->size = decoded.size;
    shown->tileAt = std::move(decoded.tileAt);
    if (!decoded.tiles.isEmpty()) {
        packTiles(decoded.tiles, shown.data());
        decoded = Decoded();
#ifdef __GLIBC__
        // Read one by one and now packed, the tiles leave hundreds of small
        // blocks free in the heap, which would stay resident there.
        malloc_trim(0);
#endif
    }
    return shown;
}

namespace {

// The tile as its one row (all its rows alike), its one column (each row of
// one colour) or its one pixel; a null image when it is neither.
QImage stripOf(const QImage &tile)
{
    const int w = tile.width();
    bool rowsAlike = true;
    bool rowsPlain = true;
    for (int y = 0; y < tile.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(tile.constScanLine(y));
        rowsAlike = rowsAlike && std::equal(row, row + w, reinterpret_cast<const QRgb *>(tile.constScanLine(0)));
        rowsPlain = rowsPlain && std::all_of(row, row + w, [row](QRgb pixel) { return pixel == row[0]; });
    }
    if (!rowsAlike && !rowsPlain)
        return QImage();
    return tile.copy(0, 0, rowsPlain ? 1 : w, rowsAlike ? 1 : tile.height());
}

} // namespace

void PageBackground::packTiles(const QVector<QImage> &tiles, Picture *shown)
{
    // A row for each height of what is kept of a tile (the last row and
    // column of a picture's places are cut short), opaque or not.
    QHash<int, int> rowOf;
    QVector<QImage> kept(tiles.size());
    QVector<QSize> rowSizes;
    shown->tiles.resize(tiles.size());
    for (int i = 0; i < tiles.size(); ++i) {
        const QImage strip = stripOf(tiles.at(i));
        kept[i] = strip.isNull() ? tiles.at(i) : strip;
        const int key = kept.at(i).height() * 2 + (kept.at(i).hasAlphaChannel() ? 1 : 0);
        if (!rowOf.contains(key)) {
            rowOf.insert(key, rowSizes.size());
            rowSizes.append(QSize(0, kept.at(i).height()));
        }
        Tile &tile = shown->tiles[i];
        tile.row = rowOf.value(key);
        QSize &size = rowSizes[tile.row];
        tile.part = QRect(QPoint(size.width(), 0), kept.at(i).size());
        size.rwidth() += kept.at(i).width();
    }
    QVector<QImage> rows(rowSizes.size());
    for (auto key = rowOf.cbegin(); key != rowOf.cend(); ++key)
        rows[key.value()] = QImage(rowSizes.at(key.value()), key.key() % 2 ? QImage::Format_ARGB32_Premultiplied
                                                                          : QImage::Format_RGB32);
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile &tile = shown->tiles.at(i);
        QImage &row = rows[tile.row];
        const QImage pixels = kept.at(i).convertToFormat(row.format());
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(row.scanLine(y) + tile.part.x() * 4, pixels.constScanLine(y), size_t(pixels.width()) * 4);
    }
    for (QImage &row : rows)
        shown->rows.append(QPixmap::fromImage(std::move(row)));
}

void PageBackground::paint(const Picture &shown, QPainter &painter, const QRegion &exposed) const
{
    if (shown.tiles.isEmpty()) {
        if (m_placement == Stretch) {
            // Smoothed, as the style sheet's border-image draws it.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(m_target->rect(), shown.whole);
        } else {
            painter.drawPixmap(origin(shown.whole.size()), shown.whole);
        }
        return;
    }
    // Only the tiles the paint reaches, in the picture's own places, part by
    // part of the exposed area (the widgets a page refresh changes lie
    // scattered over the page): each part clipped to itself, as the parts
    // do not overlap.
    const QPoint at = origin(shown.size);
    const int columns = (shown.size.width() + kTile - 1) / kTile;
    const QRect whole(QPoint(0, 0), shown.size);
    const bool inParts = exposed.rectCount() > 1;
    for (const QRect &part : exposed) {
        const QRect reached = part.translated(-at) & whole;
        if (reached.isEmpty())
            continue;
        if (inParts)
            painter.setClipRect(part);
        for (int row = reached.top() / kTile; row <= reached.bottom() / kTile; ++row) {
            for (int column = reached.left() / kTile; column <= reached.right() / kTile; ++column) {
                const Tile &tile = shown.tiles.at(shown.tileAt.at(row * columns + column));
                const QRect place = QRect(column * kTile, row * kTile, kTile, kTile) & whole;
                // A row or column kept of the tile is stretched over its place.
                painter.drawPixmap(place.translated(at), shown.rows.at(tile.row), tile.part);
            }
        }
    }
}

QPoint PageBackground::origin(const QSize &pictureSize) const
{
    if (m_placement == Stretch)
        return QPoint(0, 0);
    // Centred as the style sheet centres it, halves rounded down apart (a
    // larger picture is cut off on both sides).
    return QPoint(m_target->width() / 2 - pictureSize.width() / 2, m_target->height() / 2 - pictureSize.height() / 2);
}

bool PageBackground::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::Hide)
        m_pictures.clear();
    if (watched == m_target && event->type() == QEvent::Paint && !m_file.isEmpty()) {
        const Picture &shown = picture(m_file);
        if (!shown.isNull()) {
            QPainter painter(m_target);
            paint(shown, painter, static_cast<QPaintEvent *>(event)->region());
        }
    }
    return QObject::eventFilter(watched, event);
}

void showFramePicture(QWidget *frame, const QString &file, PageBackground::Placement placement)
{
    auto *background = frame->findChild<PageBackground *>(QString(), Qt::FindDirectChildrenOnly);
    if (!background)
        background = new PageBackground(frame, placement);
    background->show(file);
    // Set again unchanged, it would polish the frame and all below it anew.
    const QString sheet = "#" + frame->objectName() + "{border:0px;}";
    if (frame->styleSheet() != sheet)
        frame->setStyleSheet(sheet);
}
