// The register's picture cache on real files in a temporary folder:
// pictures, PDF pages, icons, and files that change or are missing, made
// on the spot or on the cache's workers.
#include "QVTImageCache.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets an empty temporary folder, removed with the fixture, and helpers that write files
// into it and return their paths. The folder is declared before the cache, so the cache is
// destroyed while its files still exist.
class ImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes over a file of the same name, which the tests of rewritten files use. The helpers
    // that return a path check with EXPECT, since an ASSERT needs a function that returns void.
    QString picture(const QString &name, QSize size, QColor colour) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        const QString p = path(name);
        EXPECT_TRUE(image.save(p, "PNG"));
        return p;
    }

    QString textFile(const QString &name, const QByteArray &content) const
    {
        const QString p = path(name);
        // The file is closed and its content flushed when it goes out of scope, so a cache that
        // reads the returned path finds it complete.
        QFile file(p);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return p;
    }

    // A PDF whose first page is all of one colour.
    QString pdf(const QString &name, QColor firstPage) const
    {
        const QString p = path(name);
        // The painter is declared after the writer and therefore ends first, then the writer
        // finishes the file. Only after the return is the PDF complete. The second page is red, so
        // a thumbnail made from the wrong page shows by its colour.
        QPdfWriter writer(p);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()),
                         firstPage);
        writer.newPage();
        painter.fillRect(QRect(0, 0, 500, 500), Qt::red);
        return p;
    }

    // The middle pixel lies away from the edges, where scaling and page margins mix in other
    // colours.
    static QColor centre(const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    QTemporaryDir dir;
    // Each test its own cache: the shared ones outlive tests.
    QVTImageCache cache{QSizeF(39, 39)};
};

// Compares addresses: the same size must give the very same cache, while a difference in width or
// height, even by one point, must give another.
TEST_F(ImageCacheTest, OneCachePerSize)
{
    QVTImageCache &a = QVTImageCache::cacheForImageSize(QSizeF(39, 39));
    EXPECT_EQ(&a, &QVTImageCache::cacheForImageSize(QSizeF(39, 39)));
    EXPECT_NE(&a, &QVTImageCache::cacheForImageSize(QSizeF(64, 64)));
    EXPECT_NE(&a, &QVTImageCache::cacheForImageSize(QSizeF(39, 40)));
    EXPECT_EQ(a.imageSize(), QSizeF(39, 39));
}

TEST_F(ImageCacheTest, APictureIsScaledDownToFitAndKept)
{
    const QImage wide = cache.imageForURL(picture(QStringLiteral("wide.png"), QSize(200, 100), Qt::red));
    EXPECT_LE(wide.width(), 39);
    EXPECT_LE(wide.height(), 39);
    // 200 by 100 scaled to a width of 39 makes the height 19.5, so it becomes 19 or 20. The ratio
    // is then about 2.05 or 1.95, and the tolerance of 0.1 admits both.
    EXPECT_NEAR(double(wide.width()) / wide.height(), 2.0, 0.1);
    EXPECT_EQ(centre(wide), QColor(Qt::red));

    const QString smallPath = picture(QStringLiteral("small.png"), QSize(10, 12), Qt::blue);
    const QImage small = cache.imageForURL(smallPath);
    EXPECT_EQ(small.size(), QSize(10, 12)) << "never scaled up";
    // Copies of a QImage share their cacheKey, while a picture loaded afresh gets a new one. Equal
    // keys therefore prove that the file was not read again; equal pixels would not.
    EXPECT_EQ(cache.imageForURL(smallPath).cacheKey(), small.cacheKey()) << "the second request is a hit";
    EXPECT_EQ(cache.count(), 2);

    const QImage byURL = cache.imageForURL(QUrl::fromLocalFile(smallPath).toString());
    EXPECT_EQ(byURL.size(), QSize(10, 12)) << "a file URL";
    EXPECT_EQ(cache.count(), 3) << "keyed by the text as given";
}

TEST_F(ImageCacheTest, APdfShowsItsFirstPage)
{
    const QImage page = cache.imageForURL(pdf(QStringLiteral("receipt.pdf"), QColor(0, 160, 0)));
    ASSERT_FALSE(page.isNull());
    EXPECT_LE(page.width(), 39);
    EXPECT_EQ(page.height(), 39) << "an upright page fills the height";
    const QColor colour = centre(page);
    // Bounds instead of exact values, as rendering and scaling the page may shift the colour a
    // little. The page's green of 160 passes, and the red of the second page would fail both.
    EXPECT_GT(colour.green(), 120);
    EXPECT_LT(colour.red(), 60) << "the first page, not the second";

    // A file that says it is a PDF but is not one gives its icon.
    const QString broken = textFile(QStringLiteral("broken.pdf"), "%PDF-1.4 truncated");
    const QImage icon = cache.imageForURL(broken);
    EXPECT_NE(icon.cacheKey(), page.cacheKey());
}

TEST_F(ImageCacheTest, AFileWithoutThumbnailGivesItsIconFromTheCache)
{
    const QString notes = textFile(QStringLiteral("notes.txt"), "not a picture");
    const QImage icon = cache.imageForURL(notes);
    ASSERT_FALSE(icon.isNull()) << "the file's icon";
    EXPECT_LE(icon.width(), 39);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.imageForURL(notes).cacheKey(), icon.cacheKey());
}

// QString tells a null string from an empty one, so both are tried; neither may leave an entry
// behind.
TEST_F(ImageCacheTest, NoURLGivesNoImageAndStoresNothing)
{
    EXPECT_TRUE(cache.imageForURL(QString()).isNull());
    EXPECT_TRUE(cache.imageForURL(QLatin1String("")).isNull());
    EXPECT_EQ(cache.count(), 0);
}

// Entries go by the text of the request, so one folder written in two ways is stored twice, each
// time with an image.
TEST_F(ImageCacheTest, ATrailingSlashIsAnotherEntry)
{
    const QString folder = path(QStringLiteral("Receipts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage plain = cache.imageForURL(folder);
    const QImage slashed = cache.imageForURL(folder + QLatin1Char('/'));
    EXPECT_FALSE(plain.isNull());
    EXPECT_FALSE(slashed.isNull());
    EXPECT_EQ(cache.count(), 2);
}

TEST_F(ImageCacheTest, AFileRewrittenAtTheSamePathGetsANewThumbnail)
{
    const QString p = picture(QStringLiteral("Food.png"), QSize(20, 20), Qt::red);
    EXPECT_EQ(centre(cache.imageForURL(p)), QColor(Qt::red));
    // Colour and size both change, so an old thumbnail would fail either check. The count stays at
    // 1 because the path, and with it the key, is the same.
    picture(QStringLiteral("Food.png"), QSize(24, 24), Qt::green);
    const QImage again = cache.imageForURL(p);
    EXPECT_EQ(centre(again), QColor(Qt::green));
    EXPECT_EQ(again.size(), QSize(24, 24));
    EXPECT_EQ(cache.count(), 1) << "the old thumbnail is replaced";
}

TEST_F(ImageCacheTest, AMissingFileKeepsNothingSoItsPictureShowsOnceItArrives)
{
    const QString p = path(QStringLiteral("later.png"));
    cache.imageForURL(p);
    // Had the failed request been remembered, the file written next would go on being reported as
    // missing.
    EXPECT_EQ(cache.count(), 0);

    picture(QStringLiteral("later.png"), QSize(16, 16), Qt::blue);
    EXPECT_EQ(centre(cache.imageForURL(p)), QColor(Qt::blue));
    EXPECT_EQ(cache.count(), 1);

    // Removed again: the entry goes.
    ASSERT_TRUE(QFile::remove(p));
    cache.imageForURL(p);
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(ImageCacheTest, ResourcesAreReadLikeFiles)
{
    const QImage glyph = cache.imageForURL(QStringLiteral(":/accountview/register/line_item_cleared.png"));
    ASSERT_FALSE(glyph.isNull());
    EXPECT_EQ(glyph.size(), QSize(15, 15));
    const QImage byURL = cache.imageForURL(QStringLiteral("qrc:/accountview/register/line_item_cleared.png"));
    EXPECT_EQ(byURL.size(), QSize(15, 15));
    const QImage defaultPicture = cache.imageForURL(QStringLiteral(":/accountview/images/Default_Transaction.png"));
    EXPECT_EQ(defaultPicture.size(), QSize(39, 39)) << "46 points scaled down";
    cache.imageForURL(QStringLiteral(":/accountview/register/no_such.png"));
    // Three entries: the glyph by its resource path, the same glyph by its qrc URL, and the
    // default picture. The resource that doesn't exist adds none.
    EXPECT_EQ(cache.count(), 3);
}

// Asks until the cache's workers have it, as a row is painted again; the
// wait of QTRY_VERIFY, with a failure GoogleTest sees.
std::optional<QImage> waitForImage(QVTImageCache &cache, const QString &url)
{
    std::optional<QImage> answer;
    // Each try asks the cache again, and the wait runs the event loop in between, so that workers'
    // results can be delivered. An empty optional means not ready yet, which differs from a ready
    // but null image. After ten seconds the check fails and the caller gets the empty optional.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (answer = cache.readyImageForURL(url)).has_value(); }, 10000));
    return answer;
}

TEST_F(ImageCacheTest, AMissIsNotReadyUntilItsOneJobHandsTheThumbnailBack)
{
    const QString p = picture(QStringLiteral("wide.png"), QSize(1600, 800), Qt::red);
    QSignalSpy arrivals(&cache, &QVTImageCache::imageArrived);
    EXPECT_FALSE(cache.readyImageForURL(p).has_value());
    EXPECT_FALSE(cache.readyImageForURL(p).has_value()) << "still being made";
    // Two requests but one pending job: the second joins the work already under way instead of
    // starting it again.
    EXPECT_EQ(cache.pendingCount(), 1);
    EXPECT_EQ(cache.count(), 0);

    ASSERT_TRUE(arrivals.wait(10000));
    // Taking the signal out leaves the spy empty, so the check after the pause below sees only
    // what arrives later.
    EXPECT_EQ(arrivals.takeFirst().value(0).toString(), p);
    const std::optional<QImage> ready = cache.readyImageForURL(p);
    ASSERT_TRUE(ready.has_value());
    // 1600 by 800 at a width of 39 gives a height of 19.5, rounded up to 20.
    EXPECT_EQ(ready->size(), QSize(39, 20));
    EXPECT_EQ(centre(*ready), QColor(Qt::red));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.pendingCount(), 0);
    // A second job for the two requests would arrive about as late again.
    QTest::qWait(300);
    EXPECT_TRUE(arrivals.isEmpty());
    EXPECT_EQ(cache.readyImageForURL(p)->cacheKey(), ready->cacheKey()) << "a hit";
}

// What a row shows without waiting is what it would have waited for.
TEST_F(ImageCacheTest, EveryKindOfFileGivesWithoutWaitingWhatItGivesOnTheSpot)
{
    // One kind of file and what is expected of it. readyAtOnce says whether the very first request
    // already has an answer, and kept whether the cache holds an entry afterwards. make is a
    // function so that the file is written only when its turn comes.
    struct Case
    {
        const char *name;
        std::function<QString()> make;
        bool readyAtOnce;
        bool kept;
    };
    const Case cases[] = {
        {"picture", [this] { return picture(QStringLiteral("Food.png"), QSize(90, 60), Qt::blue); }, false, true},
        {"PDF", [this] { return pdf(QStringLiteral("scan.pdf"), QColor(0, 160, 0)); }, false, true},
        {"broken picture: its icon",
         [this] { return textFile(QStringLiteral("broken.png"), "\x89PNG\r\n\x1a\n not really"); }, false, true},
        {"broken PDF: its icon", [this] { return textFile(QStringLiteral("bad.pdf"), "%PDF-1.4 cut"); }, false, true},
        {"text: its icon", [this] { return textFile(QStringLiteral("notes.txt"), "words"); }, false, true},
        {"file URL", [this] {
             return QUrl::fromLocalFile(picture(QStringLiteral("Rent.png"), QSize(20, 30), Qt::yellow)).toString();
         }, false, true},
        {"folder", [this] {
             QDir().mkpath(path(QStringLiteral("Receipts")));
             return path(QStringLiteral("Receipts"));
         }, true, true},
        {"missing file", [this] { return path(QStringLiteral("later.png")); }, true, false},
        {"resource", [] { return QStringLiteral(":/accountview/images/Default_Transaction.png"); }, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two separate caches, so that the thumbnail made on the spot can't serve as a hit for the
        // one that has to wait.
        QVTImageCache waiting(QSizeF(39, 39));
        QVTImageCache onTheSpot(QSizeF(39, 39));
        const QString url = c.make();
        const QImage expected = onTheSpot.imageForURL(url);
        // The missing file is the one case not kept, and for it no image is demanded; both caches
        // only have to agree.
        if (c.kept) {
            ASSERT_FALSE(expected.isNull());
        }

        const std::optional<QImage> first = waiting.readyImageForURL(url);
        EXPECT_EQ(first.has_value(), c.readyAtOnce);
        const std::optional<QImage> answer = c.readyAtOnce ? first : waitForImage(waiting, url);
        ASSERT_TRUE(answer.has_value());
        // QImage compares pixels here, not cacheKey, as the two caches made their images
        // independently.
        EXPECT_EQ(*answer, expected);
        EXPECT_EQ(waiting.count(), c.kept ? 1 : 0);
    }
}

TEST_F(ImageCacheTest, ARewrittenFileIsNeverShownWithTheThumbnailOfItsOldContent)
{
    // Large enough that the rewrite below mostly lands while it is read.
    const QString p = picture(QStringLiteral("Photo.png"), QSize(1600, 1200), Qt::red);
    const std::optional<QImage> old = waitForImage(cache, p);
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(centre(*old), QColor(Qt::red));

    picture(QStringLiteral("Photo.png"), QSize(1500, 1000), Qt::green);
    // This request also sets off a job for the green picture, which the next write is meant to
    // overtake.
    EXPECT_FALSE(cache.readyImageForURL(p).has_value()) << "the old thumbnail is not the new file's";
    // Rewritten again while that is made: whatever it read is dropped.
    picture(QStringLiteral("Photo.png"), QSize(1400, 1000), Qt::blue);
    const std::optional<QImage> now = waitForImage(cache, p);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(centre(*now), QColor(Qt::blue));
    // The size tells the versions apart as well: 1400 by 1000 gives 39 by 28, while the green
    // picture of 1500 by 1000 would have given 39 by 26.
    EXPECT_EQ(now->size(), QSize(39, 28));
    EXPECT_EQ(cache.count(), 1);
}

TEST_F(ImageCacheTest, TheCacheMayGoWhileItsWorkersRead)
{
    const QString p = picture(QStringLiteral("Photo.png"), QSize(1600, 1200), Qt::red);
    // Held by a pointer so that it can be destroyed in the middle of the test, right after the
    // request has started a job on a picture large enough to keep a worker busy.
    auto doomed = std::make_unique<QVTImageCache>(QSizeF(39, 39));
    QSignalSpy arrivals(doomed.get(), &QVTImageCache::imageArrived);
    EXPECT_FALSE(doomed->readyImageForURL(p).has_value());
    doomed.reset();
    // What the worker hands back has nowhere to go and is dropped.
    QCoreApplication::processEvents();
    EXPECT_TRUE(arrivals.isEmpty());
}

} // namespace
