#ifndef PAGEBACKGROUND_H
#define PAGEBACKGROUND_H

#include "picturetiles.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>
#include <thread>

class QPainter;
class QWidget;

// Paints a picture over the whole of a widget (the frame behind every page,
// the frame of a dialog), stretched to its size or centred in it.
//
// A style sheet on that frame would do the same, but the frame is the
// ancestor of every page: each change of its style sheet polishes every
// widget of every page again, some hundreds, which took some 30 ms of every
// page switch. Here a switch only repaints, and each picture is decoded once,
// ahead of time on a thread of its own where it can be.
//
// A picture is kept while its widget shows it: one replaced by another (the
// list's background once the device page shows), or on a widget hidden,
// goes, and is read again from its tiles when shown again. Widgets that
// show the same picture at the same size share it (the two cards of a
// model on the device list).
//
// A picture painted one to one (of the widget's own size, as the page and
// dialog backgrounds are, or centred) is kept as tiles of kTile by kTile
// pixels, each distinct tile once: the backgrounds are mostly flat colours
// and gradients, so some hundreds of small tiles stand for the 5 MB a whole
// page background takes decoded (a dialog's 0.3 to 0.8 MB for a few dozen).
// Painted one to one, the tiles give the same pixels as the whole picture.
// Tiles of 16 pixels keep half of what tiles of 32 kept of the device page's
// background; a full repaint then draws some 5000 of them.
class PageBackground : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTile = kPictureTile;

    // How the picture covers the widget: as a style sheet's border-image
    // (stretched to the widget) or as its background-image with
    // "background-position:center;background-repeat:no-repeat" (centred,
    // cut off where it is larger).
    enum Placement { Stretch, Centre };

    explicit PageBackground(QWidget *target, Placement placement = Stretch);
    ~PageBackground() override;

    // Starts decoding these picture files, each on a thread of its own; the
    // first paint of each takes the decoded picture (waiting for it if it is
    // not ready yet). Files decoded or being decoded are skipped.
    void prepare(const QStringList &files);

    // Shows the picture file; an unreadable file shows nothing.
    void show(const QString &file);
    QString file() const { return m_file; }
    Placement placement() const { return m_placement; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A picture as decoded: whole, or cut into tiles. Plain images, so a
    // thread can make it.
    struct Decoded {
        QImage whole;
        QSize size;
        QVector<QImage> tiles;   // each distinct tile once
        QVector<int> tileAt;     // row by row, the index of each place's tile
    };
    // The same as the toolkit paints it. The tiles are kept side by side in
    // a few pictures, one for each height of tile, opaque (copied when
    // drawn) or with see-through pixels (blended), rather than as hundreds
    // of pictures each with its own bookkeeping; a tile whose rows are all
    // alike, or each of one colour, is kept as that one row or column and
    // drawn stretched.
    struct Tile {
        int row = 0;   // the picture of `rows` it lies in
        QRect part;    // its place there
    };
    struct Picture {
        QPixmap whole;
        QSize size;
        QVector<QPixmap> rows;
        QVector<Tile> tiles;
        QVector<int> tileAt;
        bool isNull() const { return whole.isNull() && tiles.isEmpty(); }
    };
    // A picture being decoded; `result` belongs to the thread until joined.
    struct Decoding {
        Decoded result;
        std::thread thread;
    };

    using SharedPicture = QSharedPointer<const Picture>;

    static Decoded decode(const QString &file, const QSize &targetSize, Placement placement);
    QPoint origin(const QSize &pictureSize) const;
    const Picture &picture(const QString &file);
    SharedPicture readPicture(const QString &file);
    static void packTiles(const QVector<QImage> &tiles, Picture *shown);
    // The pictures shown now, by file, placement and widget size: each held
    // by the backgrounds that show it, and gone with the last of them.
    static QHash<QString, QWeakPointer<const Picture>> &shownPictures();
    void paint(const Picture &shown, QPainter &painter, const QRegion &exposed) const;

    QWidget *m_target;
    Placement m_placement;
    QString m_file;
    QHash<QString, SharedPicture> m_pictures;
    std::map<QString, std::unique_ptr<Decoding>> m_decoding;
};

// Shows a picture file behind the whole of a frame as the style sheet
// "#<name>{border:0px;background-position:center;background-repeat:no-repeat;
// border-image: url(<file>);}" (Stretch) or the same with background-image
// (Centre) would, kept as tiles; the frame's style sheet keeps only its
// "border:0px". A second call shows the new file in the same place.
void showFramePicture(QWidget *frame, const QString &file, PageBackground::Placement placement);

#endif // PAGEBACKGROUND_H
