#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>

class QVTCoverItem;
class QVTCoverItemDataSource;
class QVTLayer;

inline constexpr auto desktopImageImageDidLoadNotification = "desktopImageImageDidLoadNotification";

// Where a card's picture goes (y up, as the layers draw): the bitmap at least
// 256 square, the source fitted into it at the bottom, centred, and the two
// text lines under its top edge.
struct QVTCoverPictureGeometry
{
    QSizeF render;
    QSizeF fitted;
    QRectF drawRect;
    QRectF titleRect;
    QRectF subtitleRect;

    static QVTCoverPictureGeometry forSizes(QSizeF natural, const QSizeF &requested);
};

// One card of the cover flow: the values its data source gave for one
// position, the picture rendered for it and a link to its image layer.
// Pictures are rendered by one loader thread; each finished one is announced
// on the main thread with desktopImageImageDidLoadNotification (object: the
// card). Cards are shared: the loader holds the ones it has queued or is
// rendering, so a reload that drops them leaves nothing dangling.
class QVTCoverItem : public std::enable_shared_from_this<QVTCoverItem>
{
public:
    QVTCoverItem();
    explicit QVTCoverItem(QString name);
    ~QVTCoverItem();
    QVTCoverItem(const QVTCoverItem &) = delete;
    QVTCoverItem &operator=(const QVTCoverItem &) = delete;

    QString name() const;
    void setName(const QString &name);
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);
    QString subtitle2() const;
    void setSubtitle2(const QString &subtitle);
    QString imageURL() const;
    void setImageURL(const QString &path);
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    QVTCoverItemDataSource *delegateDatasource() const { return m_dataSource; }
    void setDelegateDatasource(QVTCoverItemDataSource *dataSource) { m_dataSource = dataSource; }
    bool respectImageAlpha() const { return m_respectImageAlpha; }
    // The image layer; not owned.
    QVTLayer *layer() const { return m_layer; }
    void setLayer(QVTLayer *layer) { m_layer = layer; }
    QVTLayer *reflectionLayer() const;

    // Asks the data source again and drops the picture.
    void refreshPropertiesFromDataSource();
    // Values asked of the data source when first needed (main thread): a
    // row of 60,000 cards asks only for those it shows.
    void setNeedsProperties() { m_needsProperties = true; }
    void ensureProperties();
    // The picture rendered last, none before the first.
    QImage imageOfSize(const QSizeF &size) const;
    // Asks for a picture of the size: announced at once when the card has
    // one of that size, else queued for the loader. Main thread only.
    bool requestImageOfSizeValue(const QSizeF &size);
    // Drops waiting requests of cards not asked for since the last sweep.
    static void sweepImageQueue();
    // Cards waiting for the loader, front first (for tests and diagnostics).
    static qsizetype queuedImageCount();
    // A suspended loader takes no card off its queue until resumed.
    static void setImageLoaderSuspended(bool suspended);
    // Stops the loader and waits for it; called at quit. Requests made
    // afterwards start it again.
    static void stopImageLoader();

    void postNotificationName(const char *name);
    QString description() const;

    // Picture w x h fitted into a cover: landscape takes the cover's width,
    // portrait its height, a square larger or smaller both ways its height.
    static QSizeF modifiedImageSizeForSize(const QSizeF &size, const QSizeF &coverSize);
    // The bundled picture of cards without one.
    static const QImage &defaultImageRef();
    // Pictures with more pixels than this are not decoded.
    static constexpr qint64 kMaximumPicturePixels = 100'000'000;
    // Renders the picture of a card with these values at the requested size:
    // a readable source (none: the default picture) fitted with its texts, an
    // unreadable one as a plain translucent rectangle.
    static QImage renderPicture(const QString &imagePath, const QString &name, const QString &subtitle,
                                bool respectAlpha, const QSizeF &requested);
    // One line of text into a rectangle (y up, its left bottom the origin),
    // centred, or cut with "..." when too wide.
    static QString fittedText(const QString &text, const QFont &font, double width);

private:
    friend class QVTCoverItemLoader;
    // The loader's turn for this card: render, store unless the size changed.
    void render();

    mutable std::recursive_mutex m_mutex;
    QString m_name;
    QString m_subtitle;
    QString m_subtitle2;
    QString m_imageURL;
    QImage m_image;
    QSizeF m_imageSize;
    bool m_markedImage = false;
    QVTCoverItemDataSource *m_dataSource = nullptr;
    qint64 m_index = 0;
    QVTLayer *m_layer = nullptr;
    bool m_respectImageAlpha = false;
    bool m_needsProperties = false;
};

// What a card asks its data source for: "title", "subtitle", "subtitle2"
// (texts) and "imageURL" (a file path; empty for the default picture).
class QVTCoverItemDataSource
{
public:
    virtual ~QVTCoverItemDataSource() = default;
    virtual QVariant objectValueForKey(const QString &key, qint64 index) = 0;
};
