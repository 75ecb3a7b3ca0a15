/*
 * Renders the pictures of cover flow cards on one background thread and reports them through a
 * notification on the main thread. A request marks the card, notes the wanted size and queues it;
 * the loader thread takes cards off the front, and each card copies its values, draws without a
 * lock, stores the result and is then announced. The sweep of the queue relies on those marks, so
 * it belongs after a round of requests. The loader's mutex covers its queue and flags, the card's
 * mutex its texts, size and picture.
 */
#include "QVTCoverItem.h"

#include "QVTLayer.h"

#include "notifications/NotificationCenter.h"
#include "runloop/ThreadCalls.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>

// The one thread that renders pictures, fed through a queue. It holds the
// cards it has queued or is rendering, and is joined when stopped.
class QVTCoverItemLoader
{
public:
    static QVTCoverItemLoader &shared()
    {
        static QVTCoverItemLoader loader;
        return loader;
    }
    ~QVTCoverItemLoader() { stop(); }

    void enqueue(std::shared_ptr<QVTCoverItem> card)
    {
        {
            std::lock_guard lock(m_mutex);
            // Holds for the first request and again for the first one after stop(), whose join
            // leaves the thread not joinable. m_stopping must be cleared before the new thread
            // runs, or run() would return at once.
            if (!m_thread.joinable()) {
                m_stopping = false;
                m_thread = std::thread([this] { run(); });
                if (QCoreApplication::instance())
                    qAddPostRoutine([] { QVTCoverItemLoader::shared().stop(); }); // joined before the application goes
            }
            m_queue.push_back(std::move(card)); // a card already waiting waits twice
        }
        m_condition.notify_one();
    }

    // Keeps one entry for each card marked since the last sweep and uses up the mark. With A, B, A
    // waiting and only A marked, the first A stays, B goes, and the last A goes because the first
    // entry has already cleared the mark.
    void sweep()
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            QVTCoverItem &card = **it;
            const bool keep = card.m_markedImage;
            card.m_markedImage = false; // a second entry of the same card goes
            it = keep ? it + 1 : m_queue.erase(it);
        }
    }

    qsizetype count()
    {
        std::lock_guard lock(m_mutex);
        return qsizetype(m_queue.size());
    }

    void setSuspended(bool suspended)
    {
        {
            std::lock_guard lock(m_mutex);
            m_suspended = suspended;
        }
        m_condition.notify_all();
    }

    // The join comes after the lock is released, because run() needs the same mutex to see
    // m_stopping. A picture being drawn is finished first; the waiting cards are let go without
    // one.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_condition.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        for (;;) {
            std::shared_ptr<QVTCoverItem> card;
            {
                std::unique_lock lock(m_mutex);
                // Stopping outranks suspension, so a suspended loader can still be joined. The
                // predicate is tested again after each wake-up, which covers spurious ones and a
                // resume with nothing queued.
                m_condition.wait(lock, [this] { return m_stopping || (!m_suspended && !m_queue.empty()); });
                if (m_stopping)
                    return;
                card = std::move(m_queue.front());
                m_queue.pop_front();
            }
            card->render();
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
            }
            // The card travels with the call, so it lives until it announced.
            mirvo::performOnMainThread(
                [card] { card->postNotificationName(desktopImageImageDidLoadNotification); }, false);
        }
    }

    // Guards the queue and both flags. requestImageOfSizeValue takes a card's mutex first and this
    // one second, so code holding this one must not take a card's, or the two threads could lock
    // each other out.
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<std::shared_ptr<QVTCoverItem>> m_queue;
    std::thread m_thread;
    bool m_stopping = false;
    // Survives stop(): a thread started later is still suspended until it is resumed.
    bool m_suspended = false;
};

// Leaves m_respectImageAlpha false, so a readable picture gets an opaque bitmap; the constructor
// with a name sets it true.
QVTCoverItem::QVTCoverItem() = default;

QVTCoverItem::QVTCoverItem(QString name)
    : m_name(std::move(name))
    , m_respectImageAlpha(true)
{
}

QVTCoverItem::~QVTCoverItem() = default;

// The loader thread reads these texts while the main thread may set them, so both go through the
// card's mutex and the getter returns a copy. Setting one leaves a picture already rendered as it
// is.
#define QVT_LOCKED_ACCESSORS(Getter, Setter, member)                                                                   \
    QString QVTCoverItem::Getter() const                                                                               \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        return member;                                                                                                 \
    }                                                                                                                  \
    void QVTCoverItem::Setter(const QString &value)                                                                    \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        member = value;                                                                                                \
    }
QVT_LOCKED_ACCESSORS(name, setName, m_name)
QVT_LOCKED_ACCESSORS(subtitle, setSubtitle, m_subtitle)
QVT_LOCKED_ACCESSORS(subtitle2, setSubtitle2, m_subtitle2)
QVT_LOCKED_ACCESSORS(imageURL, setImageURL, m_imageURL)
#undef QVT_LOCKED_ACCESSORS

QVTLayer *QVTCoverItem::reflectionLayer() const
{
    return m_layer ? m_layer->sublayerNamed(QStringLiteral("reflection")) : nullptr;
}

void QVTCoverItem::ensureProperties()
{
    if (!m_needsProperties)
        return;
    // Cleared before the data source is asked, so a call back into this method from there returns
    // at once. Without a data source the flag is used up too and the present values stay.
    m_needsProperties = false;
    if (!m_dataSource)
        return;
    const QString title = m_dataSource->objectValueForKey(QStringLiteral("title"), m_index).toString();
    const QString subtitle = m_dataSource->objectValueForKey(QStringLiteral("subtitle"), m_index).toString();
    const QString subtitle2 = m_dataSource->objectValueForKey(QStringLiteral("subtitle2"), m_index).toString();
    const QString url = m_dataSource->objectValueForKey(QStringLiteral("imageURL"), m_index).toString();
    // Locked only now, so the data source is not called under the card's mutex. Storing all four
    // under one lock means render() copies either the old set or the new one.
    std::lock_guard lock(m_mutex);
    m_name = title;
    m_subtitle = subtitle;
    m_subtitle2 = subtitle2;
    m_imageURL = url;
}

void QVTCoverItem::refreshPropertiesFromDataSource()
{
    m_needsProperties = true;
    ensureProperties();
    std::lock_guard lock(m_mutex);
    m_image = QImage();
}

// The size is not looked at: after a resize this is still the picture of the former size until the
// loader has stored the new one.
QImage QVTCoverItem::imageOfSize(const QSizeF &) const
{
    std::lock_guard lock(m_mutex);
    return m_image;
}

bool QVTCoverItem::requestImageOfSizeValue(const QSizeF &size)
{
    std::lock_guard lock(m_mutex);
    m_markedImage = true;
    if (!m_image.isNull() && m_imageSize == size) {
        postNotificationName(desktopImageImageDidLoadNotification);
        return true;
    }
    // Noted before queueing, since render() reads the size when the card's turn comes and compares
    // it again afterwards. A new size arriving during a render thus makes that render start over.
    m_imageSize = size;
    QVTCoverItemLoader::shared().enqueue(shared_from_this());
    return true;
}

void QVTCoverItem::sweepImageQueue()
{
    QVTCoverItemLoader::shared().sweep();
}

qsizetype QVTCoverItem::queuedImageCount()
{
    return QVTCoverItemLoader::shared().count();
}

void QVTCoverItem::setImageLoaderSuspended(bool suspended)
{
    QVTCoverItemLoader::shared().setSuspended(suspended);
}

void QVTCoverItem::stopImageLoader()
{
    QVTCoverItemLoader::shared().stop();
}

void QVTCoverItem::postNotificationName(const char *name)
{
    mirvo::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), this);
}

QString QVTCoverItem::description() const
{
    return QStringLiteral("<DesktopImage: %1; %2>")
        .arg(QString::asprintf("%p", static_cast<const void *>(this)), name());
}

// Scales up or down until one side matches the cover. In a 256 x 256 cover, 400 x 200 takes the
// first case, 256 / 400 = 0.64, and becomes 256 x 128; 100 x 200 takes the height, factor 1.28,
// and becomes 128 x 256. A 256 x 256 picture meets no case and keeps scale 1. Neither side may be
// zero, because both serve as divisors; the callers here rule that out.
QSizeF QVTCoverItem::modifiedImageSizeForSize(const QSizeF &size, const QSizeF &coverSize)
{
    const double w = size.width();
    const double h = size.height();
    const double cw = coverSize.width();
    const double ch = coverSize.height();
    double scale = 1;
    if (w > cw && w > h)
        scale = cw / w;
    else if (h > ch && h > w)
        scale = ch / h;
    else if (w > cw && h > ch)
        scale = ch / h;
    else if (w < cw && w > h)
        scale = cw / w;
    else if (h < ch && h > w)
        scale = ch / h;
    else if (h < ch && w < cw && h == w)
        scale = ch / h;
    return QSizeF(scale * w, scale * h);
}

QVTCoverPictureGeometry QVTCoverPictureGeometry::forSizes(QSizeF natural, const QSizeF &requested)
{
    QVTCoverPictureGeometry geometry;
    // One side below 256 switches both to 256: a request of 300 x 200 renders 256 x 256, not 300 x
    // 256.
    geometry.render = requested.width() < 256 || requested.height() < 256 ? QSizeF(256, 256) : requested;
    if (natural.width() == 0 || natural.height() == 0)
        natural = geometry.render;
    geometry.fitted = QVTCoverItem::modifiedImageSizeForSize(natural, geometry.render);
    const double x = geometry.fitted.width() < geometry.render.width()
        ? (geometry.render.width() - geometry.fitted.width()) / 2
        : 0;
    geometry.drawRect = QRectF(QPointF(x, 0), geometry.fitted);
    const double width = geometry.render.width();
    const double height = geometry.render.height();
    constexpr double titleSize = 26;
    constexpr double subtitleSize = 14;
    // At 256 x 256 the title spans y 222 to 248 and the subtitle 204 to 218, both starting at x =
    // 8 and 240 wide.
    geometry.titleRect = QRectF(8, height - (16 + titleSize) + 8, width - 16, titleSize);
    geometry.subtitleRect = QRectF(8, geometry.titleRect.y() - (4 + subtitleSize), width - 16, subtitleSize);
    return geometry;
}

const QImage &QVTCoverItem::defaultImageRef()
{
    // A receipt on a soft blue card, drawn once.
    static const QImage picture = [] {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient background(0, 0, 0, 256);
        background.setColorAt(0, QColor(92, 138, 196));
        background.setColorAt(1, QColor(38, 70, 122));
        painter.setBrush(background);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, 256, 256), 18, 18);
        painter.setBrush(QColor(250, 250, 246));
        painter.drawRect(QRectF(78, 70, 100, 150));
        painter.setPen(QPen(QColor(150, 150, 150), 3));
        for (int line = 0; line < 6; ++line)
            painter.drawLine(QPointF(92, 96 + line * 20), QPointF(line % 2 ? 150 : 164, 96 + line * 20));
        return image;
    }();
    return picture;
}

QString QVTCoverItem::fittedText(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    if (textWidth <= width)
        return text;
    const double e = metrics.horizontalAdvance(QLatin1Char('e'));
    // Estimates the cut from the width of an "e" and takes four characters more to make room for
    // the dots. With 30 characters 300 wide, a limit of 240 and an "e" of 14, 60 / 14 gives 4, so
    // 30 - 4 - 4 = 22 characters remain. A text shorter than the cut becomes just the dots.
    const qsizetype cut = e > 0 ? qsizetype(std::trunc(std::trunc(textWidth - width) / e)) : 0;
    return text.left(std::max<qsizetype>(0, text.size() - cut - 4)) + QStringLiteral("...");
}

namespace {

// The source picture decoded at its fitted size; none when it cannot be read
// or is too large to decode safely.
QImage decodedPicture(const QString &path, const QSizeF &render, QSizeF *natural)
{
    QImageReader reader(path);
    reader.setAllocationLimit(256); // megabytes: far above any fitted card
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > QVTCoverItem::kMaximumPicturePixels)
        return QImage();
    *natural = size;
    const QSizeF fitted = QVTCoverItem::modifiedImageSizeForSize(size, render);
    // Decoding straight to the fitted size saves memory where the format supports it; others are
    // read in full and scaled when drawn. A 10000 x 10 picture fits as 256 x 0.256, which rounds
    // to no height, hence the minimum of 1.
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(fitted.toSize().expandedTo(QSize(1, 1)));
    return reader.read();
}

void drawLine(QPainter &painter, const QString &text, const QFont &font, const QRectF &rect, double height)
{
    const QString shown = QVTCoverItem::fittedText(text, font, rect.width());
    const double width = QFontMetricsF(font).horizontalAdvance(shown);
    const double x = shown == text ? rect.x() + rect.width() / 2 - width / 2 : rect.x();
    painter.setFont(font);
    painter.drawText(QPointF(x, height - rect.y()), shown); // the rectangle's bottom is the baseline
}

} // namespace

QImage QVTCoverItem::renderPicture(const QString &imagePath, const QString &name, const QString &subtitle,
                                   bool respectAlpha, const QSizeF &requested)
{
    QSizeF natural;
    // Only the bitmap size of this probe is used, which depends on the request alone; the final
    // geometry has to wait until decoding has reported the natural size.
    const QVTCoverPictureGeometry probe = QVTCoverPictureGeometry::forSizes({}, requested);
    const QImage source = imagePath.isEmpty() ? defaultImageRef() : decodedPicture(imagePath, probe.render, &natural);
    if (imagePath.isEmpty())
        natural = source.size();
    const QVTCoverPictureGeometry geometry = QVTCoverPictureGeometry::forSizes(natural, requested);
    const QSize size = geometry.render.toSize();
    QImage bitmap(size, respectAlpha || source.isNull() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (bitmap.isNull())
        return QImage();
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    const double height = geometry.render.height();
    if (source.isNull()) {
        // Unreadable: a plain translucent card of the requested size, no texts.
        const QRectF plain(0, 0, requested.width(), requested.height());
        painter.fillRect(QRectF(0, height - plain.height(), plain.width(), plain.height()), QColor(255, 255, 255, 26));
        return bitmap;
    }
    // The geometry counts y from the bottom, the painter from the top. A 256 x 128 fit in a height
    // of 256 lands at y = 256 - 128 = 128, the lower half.
    const QRectF target(geometry.drawRect.x(), height - geometry.drawRect.bottom(), geometry.drawRect.width(),
                        geometry.drawRect.height());
    painter.drawImage(target, source);
    constexpr double titleSize = 26;
    QLinearGradient band(0, 2 * titleSize, 0, 0);
    band.setColorAt(0, QColor::fromRgbF(0.5, 0.5, 0.5, 0.6));
    band.setColorAt(1, QColor::fromRgbF(0.2, 0.2, 0.2, 0.6));
    painter.fillRect(QRectF(0, 0, geometry.render.width(), 2 * titleSize), band);
    painter.setPen(Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont titleFont(QStringLiteral("Helvetica"));
    titleFont.setPixelSize(26);
    QFont subtitleFont(QStringLiteral("Helvetica"));
    subtitleFont.setPixelSize(14);
    drawLine(painter, name, titleFont, geometry.titleRect, height);
    drawLine(painter, subtitle, subtitleFont, geometry.subtitleRect, height);
    return bitmap;
}

void QVTCoverItem::render()
{
    for (;;) {
        QSizeF requested;
        QString path;
        QString title;
        QString subtitle;
        {
            std::lock_guard lock(m_mutex);
            requested = m_imageSize;
            path = m_imageURL;
            title = m_name;
            subtitle = m_subtitle;
        }
        const QImage picture = renderPicture(path, title, subtitle, m_respectImageAlpha, requested);
        if (picture.isNull())
            return; // tried again on the next pass over the visible cards
        std::lock_guard lock(m_mutex);
        // With 256 asked for first and 512 while it was being drawn, the first picture is thrown
        // away and the loop draws 512.
        if (m_imageSize == requested) {
            m_image = picture;
            return;
        }
        // The size changed while rendering: render again.
    }
}
