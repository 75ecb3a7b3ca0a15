// The cover flow's cards: fitting and rendering pictures from files the tests
// write, the loader's queue, and cards outliving the cover flow that asked.
#include "CoverFlowDelegate.h"
#include "QVTCoverFlowController.h"
#include "QVTXYGraph.h"
#include "QVTCoverFlowControllerDelegate.h"
#include "QVTCoverItem.h"

#include "notifications/NotificationCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

// Polls done() between passes of the event loop until it holds or ms milliseconds have gone by.
// done() is called repeatedly, and once more at the end, so it must have no side effects.
bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asked again after the loop, so a condition that became true in the last pass before the
    // deadline still counts as success.
    return done();
}

// Bitwise CRC-32 with the reflected polynomial that PNG uses for its chunks. It is slow but needs
// no table, and the input here is only 17 bytes.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and disturb the upper 24 bits.
        crc ^= quint8(byte);
        // Each pass shifts out the lowest bit. The mask 0 - (crc & 1) is all ones when that bit
        // was set and zero when it was not, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG that claims 30,000 x 30,000 pixels and holds none.
QByteArray hugePngHeader()
{
    // The chunk type opens this buffer because a PNG checksum covers type and data but not the
    // length before them.
    QByteArray ihdr("IHDR");
    const auto appendBigEndian = [&ihdr](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        ihdr.append(bytes, 4);
    };
    appendBigEndian(30000);
    appendBigEndian(30000);
    // The explicit length is needed because the data holds zero bytes, at which a plain C string
    // would end.
    ihdr.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char length[4];
    // The length counts the data alone: 4 bytes of width, 4 of height and 5 of format make 13,
    // without the 4 of the type.
    qToBigEndian(quint32(13), length);
    png.append(length, 4).append(ihdr);
    char crc[4];
    qToBigEndian(crc32(ihdr), crc);
    // The result is 33 bytes: 8 of signature, 4 of length, 17 of type and data, 4 of checksum.
    // With a valid checksum the header itself reads as sound, so only the claimed size, about 3.6
    // GB at 4 bytes a pixel, and the absent pixel data stand in the way.
    return png.append(crc, 4);
}

// GoogleTest builds a new fixture for each test, so every test writes into its own folder and file
// names cannot clash between tests.
class Pictures : public ::testing::Test
{
protected:
    QString write(const QString &name, const QImage &image, const char *format)
    {
        const QString file = m_dir.filePath(name);
        EXPECT_TRUE(image.save(file, format));
        return file;
    }
    // The file is closed when out leaves scope, so the bytes are on disk before the caller gets
    // the path.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString file = m_dir.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
    static QImage filled(int width, int height, const QColor &color)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }
    // Unreadable pictures are a translucent card of the requested size at the bottom, no band, no texts.
    static void expectUnreadableForm(const QImage &picture)
    {
        // An ASSERT only leaves this helper, not the calling test. It is here so that the pixel
        // reads below never go outside a picture of the wrong size.
        ASSERT_EQ(picture.size(), QSize(256, 256));
        EXPECT_EQ(qAlpha(picture.pixel(128, 10)), 0) << "no title band";
        // 0.1 of 255 is 25.5, hence 26 with a tolerance of 1 for either rounding.
        EXPECT_NEAR(qAlpha(picture.pixel(80, 200)), 26, 1) << "white at 0.1";
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(CoverPictureGeometry, FitsLandscapePortraitAndSquarePicturesIntoTheCover)
{
    struct Case
    {
        QSizeF natural;
        QSizeF cover;
        QSizeF fitted;
    };
    // The longer side decides the scale and the other follows: 400 x 100 is scaled by 256 / 400,
    // which gives 256 x 64. Pictures smaller than the cover are enlarged by the same rule.
    const Case cases[] = {
        {{400, 100}, {256, 256}, {256, 64}}, // landscape: the cover's width
        {{100, 400}, {256, 256}, {64, 256}}, // portrait: its height
        {{1000, 1000}, {256, 256}, {256, 256}}, // a larger square: the height
        {{100, 100}, {256, 256}, {256, 256}}, // a smaller square grows
        {{200, 100}, {256, 256}, {256, 128}}, // a smaller landscape takes the width
        {{256, 256}, {256, 256}, {256, 256}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTCoverItem::modifiedImageSizeForSize(c.natural, c.cover), c.fitted)
            << c.natural.width() << "x" << c.natural.height();
    // The 160 asked for is raised to 256. The picture is then 256 * 100 / 400 = 64 wide and starts
    // at (256 - 64) / 2 = 96. The title keeps 8 free on both sides (8 + 240 + 8) and ends at 222 +
    // 26 = 248, again 8 short of the edge.
    const QVTCoverPictureGeometry portrait = QVTCoverPictureGeometry::forSizes({100, 400}, {160, 160});
    EXPECT_EQ(portrait.render, QSizeF(256, 256)) << "rendered at least 256";
    EXPECT_EQ(portrait.drawRect, QRectF(96, 0, 64, 256)) << "centred at the bottom";
    EXPECT_EQ(portrait.titleRect, QRectF(8, 222, 240, 26));
    EXPECT_EQ(portrait.subtitleRect, QRectF(8, 204, 240, 14));
}

TEST(CoverPictureGeometry, ATitleTooWideIsCutByTheWidthItOverrunsInEs)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(26);
    const QFontMetricsF metrics(font);
    const QString title = QStringLiteral("Quarterly property tax instalment for the house");
    const double width = 240;
    const QString shown = QVTCoverItem::fittedText(title, font, width);
    // Both truncations count. An overrun of 100.7 becomes 100, and with an "e" 14.5 wide 100 /
    // 14.5 gives 6 characters, so 10 leave the title with the 4 extra ones below. Measuring with
    // the same font object keeps the test valid on machines that substitute another font.
    const qsizetype cut = qsizetype(std::trunc(std::trunc(metrics.horizontalAdvance(title) - width)
                                               / metrics.horizontalAdvance(QLatin1Char('e'))));
    EXPECT_EQ(shown, title.left(title.size() - cut - 4) + QStringLiteral("..."));
    EXPECT_EQ(QVTCoverItem::fittedText(QStringLiteral("Rent"), font, width), QStringLiteral("Rent"));
}

TEST_F(Pictures, ReadablePicturesAreFittedAtTheBottomUnderTheTitleBand)
{
    const QString png = write(QStringLiteral("wide.png"), filled(400, 100, Qt::red), "PNG");
    const QImage picture = QVTCoverItem::renderPicture(png, QStringLiteral("Grocer"), QStringLiteral("3/1/25"), true,
                                                       {160, 160});
    ASSERT_EQ(picture.size(), QSize(256, 256));
    // The fitted picture is 256 x 64 and fills rows 192 to 255, so row 250 lies inside it and row
    // 150 above it.
    EXPECT_EQ(QColor(picture.pixel(128, 250)), QColor(Qt::red)) << "the picture's band at the bottom, full width";
    EXPECT_EQ(qAlpha(picture.pixel(128, 150)), 0) << "nothing above it";
    EXPECT_GT(qAlpha(picture.pixel(2, 2)), 100) << "the title band";

    const QString jpeg = write(QStringLiteral("tall.jpg"), filled(600, 1200, Qt::blue), "JPEG");
    const QImage tall = QVTCoverItem::renderPicture(jpeg, QString(), QString(), false, {300, 300});
    // 300 is above the minimum of 256 and is kept. The picture becomes 150 x 300, centred over
    // columns 75 to 224, so column 150 hits it and column 10 misses.
    ASSERT_EQ(tall.size(), QSize(300, 300));
    // Bounds instead of an exact colour, because JPEG is lossy.
    EXPECT_LT(QColor(tall.pixel(150, 200)).red(), 40);
    EXPECT_GT(QColor(tall.pixel(150, 200)).blue(), 200);
    EXPECT_EQ(QColor(tall.pixel(10, 200)), QColor(Qt::black)) << "no alpha, outside the picture";

    // An empty path means that no picture was given and yields the default one, whereas a path to
    // a missing file yields the unreadable card, as the next test shows.
    const QImage fallback = QVTCoverItem::renderPicture(QString(), QStringLiteral("Cash"), QString(), true, {64, 64});
    EXPECT_EQ(fallback.size(), QSize(256, 256)) << "the default picture with its band";
    EXPECT_GT(qAlpha(fallback.pixel(128, 128)), 200);
}

TEST_F(Pictures, BrokenMissingAndHugePicturesAreUnreadable)
{
    QByteArray png;
    {
        const QString file = write(QStringLiteral("whole.png"), filled(300, 300, Qt::green), "PNG");
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        png = in.readAll();
    }
    // Signature and header chunk take 33 bytes, so these 60 still announce a 300 x 300 picture but
    // break off soon after.
    const QString truncated = writeBytes(QStringLiteral("truncated.png"), png.left(60));
    const QString garbage = writeBytes(QStringLiteral("garbage.jpg"), QByteArray(5000, 'j'));
    const QString huge = writeBytes(QStringLiteral("huge.png"), hugePngHeader());
    for (const QString &file : {truncated, garbage, huge, m_dir.filePath(QStringLiteral("missing.png"))}) {
        SCOPED_TRACE(file.toStdString());
        // Title and subtitle are passed on purpose: the unreadable card must leave them out.
        expectUnreadableForm(QVTCoverItem::renderPicture(file, QStringLiteral("Title"), QStringLiteral("Sub"), true,
                                                         {160, 160}));
    }
}

TEST(CoverItemQueue, ARequestForTheHeldSizeAnnouncesAtOnceAndTheSweepKeepsOneEntryPerCardAsked)
{
    auto card = std::make_shared<QVTCoverItem>(QStringLiteral("Card"));
    int announced = 0;
    // Only announcements sent by this card are counted. The handler writes to announced by
    // reference, so the counter is declared first and is destroyed after the token.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(desktopImageImageDidLoadNotification), card.get(), [&](const Notification &) { ++announced; });
    card->requestImageOfSizeValue({160, 160});
    ASSERT_TRUE(waitFor([&] { return announced == 1; }));
    EXPECT_EQ(card->imageOfSize({}).size(), QSize(256, 256)) << "rendered 256, accepted for the 160 asked";

    // With the loader suspended nothing leaves the queue by being rendered, so the counts below
    // depend on requests and sweeps alone.
    QVTCoverItem::setImageLoaderSuspended(true);
    // No event loop pass follows before the check, which proves that the announcement comes from
    // within the call itself.
    card->requestImageOfSizeValue({160, 160});
    EXPECT_EQ(announced, 2) << "at once";
    EXPECT_EQ(QVTCoverItem::queuedImageCount(), 0);

    auto other = std::make_shared<QVTCoverItem>(QStringLiteral("Other"));
    auto gone = std::make_shared<QVTCoverItem>(QStringLiteral("Gone"));
    gone->requestImageOfSizeValue({100, 100});
    QVTCoverItem::sweepImageQueue(); // a pass that asked for "Gone"
    EXPECT_EQ(QVTCoverItem::queuedImageCount(), 1);
    other->requestImageOfSizeValue({200, 200});
    other->requestImageOfSizeValue({200, 200});
    card->requestImageOfSizeValue({200, 200}); // a new size: rendered again
    // Requests are not merged when they arrive: one for "Gone", two for "Other" and one for
    // "Card".
    EXPECT_EQ(QVTCoverItem::queuedImageCount(), 4);
    // This sweep drops "Gone", which was not asked for since the previous sweep, and merges the
    // two entries of "Other", leaving "Other" and "Card".
    QVTCoverItem::sweepImageQueue();
    EXPECT_EQ(QVTCoverItem::queuedImageCount(), 2) << "one entry per card asked; the earlier card leaves";
    QVTCoverItem::sweepImageQueue();
    EXPECT_EQ(QVTCoverItem::queuedImageCount(), 0) << "a pass that asked for nothing";
    // The switch is static and shared by all cards, so leaving it on would stall later tests that
    // wait for a picture.
    QVTCoverItem::setImageLoaderSuspended(false);
}

namespace {

// Serves any number of cards that all show the same picture file; keys other than the title and
// the picture get a null value.
class ManyCards final : public QVTCoverFlowControllerDelegate
{
public:
    qsizetype count = 0;
    QString picture;
    qsizetype numberOfCoverItemsForView(QVTCoverFlowController &) override { return count; }
    void coverFlowFiew(QVTCoverFlowController &, qint64) override {}
    QVariant objectValueForKey(const QString &key, qint64 index) override
    {
        if (key == QLatin1String("title"))
            return QStringLiteral("Card %1").arg(index);
        return key == QLatin1String("imageURL") ? QVariant(picture) : QVariant();
    }
};

} // namespace

TEST_F(Pictures, CardsLiveWhileQueuedOrRenderedThoughTheCoverFlowReloadsAndGoes)
{
    // Declared outside the inner block so that the delegate outlives the controller that holds its
    // address.
    ManyCards cards;
    cards.count = 200;
    cards.picture = write(QStringLiteral("photo.jpg"), filled(2000, 1500, QColor(30, 160, 90)), "JPEG");
    int announced = 0;
    // A null sender counts the announcements of every card, since the test has no access to the
    // cards the controller creates.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(desktopImageImageDidLoadNotification), nullptr, [&](const Notification &) { ++announced; });
    {
        auto controller = std::make_unique<QVTCoverFlowController>(QSizeF(4000, 300));
        controller->setDelegate(&cards);
        for (int reload = 0; reload < 5; ++reload) {
            controller->reloadData();
            controller->moveSelection(37);
            QCoreApplication::processEvents();
        }
        // The sum is checked because the loader may already have finished some cards; either
        // number alone could be zero.
        ASSERT_GT(QVTCoverItem::queuedImageCount() + announced, 0) << "pictures were asked for";
    } // gone while the loader still holds its cards
    // From here on the loader works through cards whose controller no longer exists, which is the
    // situation under test.
    ASSERT_TRUE(waitFor([&] { return QVTCoverItem::queuedImageCount() == 0; }));
    const int settled = announced;
    EXPECT_TRUE(waitFor([&] { return announced == settled; }, 200));
    QCoreApplication::processEvents();
}

TEST(CoverFlowSample, FeedsTheCoverFlowAndTheGraphWithItsThreeHundredEntries)
{
    // A fixed clock makes the sample's dates predictable.
    const QDateTime now(QDate(2025, 6, 15), QTime(12, 0), QTimeZone::utc());
    CoverFlowDelegate sample(now);
    QVTXYGraph graph;
    // The graph is connected before awakeFromNib(), as outlets are when a nib is loaded.
    sample.xyGraph = &graph;
    graph.setDelegate(&sample);
    sample.awakeFromNib();
    ASSERT_EQ(graph.dataSetCount(), 1);
    const QList<float> &values = graph.mainLayerHelper().dataSets.front()->values;
    ASSERT_EQ(values.size(), 300);
    // The formula changes offset between these two entries: 49 gives 166.6 - 300 = -133.4 and 50
    // gives 170 - 1500 = -1330.
    EXPECT_FLOAT_EQ(values[49], 49 * 3.4f - 300);
    EXPECT_FLOAT_EQ(values[50], 50 * 3.4f - 1500);
    EXPECT_EQ(graph.mainLayerHelper().minX().toDateTime(), now.addYears(-2));
    // 300 daily points span 299 days, from 15 June 2023 to 9 April 2024.
    EXPECT_EQ(graph.mainLayerHelper().maxX().toDateTime(), now.addYears(-2).addDays(299));

    QVTCoverFlowController coverFlow;
    coverFlow.setDelegate(&sample);
    coverFlow.reloadData();
    EXPECT_EQ(coverFlow.totalDesktopImages(), 300);
    // Entry 0 is selected after the load; its value is 0 * 3.4 - 300, the -300 shown below the
    // title.
    EXPECT_EQ(coverFlow.headerTextLayer()->text(), QStringLiteral("Title 0"));
    EXPECT_EQ(coverFlow.subheaderTextLayer()->text(), QStringLiteral("-300"));
    EXPECT_TRUE(sample.objectValueForKey(QStringLiteral("imageURL"), 0).isNull());
    coverFlow.setDelegate(nullptr);
}
