// The register's picture cache on real files in a temporary folder:
// pictures, PDF pages, icons, and files that change or are missing.
#include "QVTImageCache.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class ImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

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
        QFile file(p);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return p;
    }

    static QColor centre(const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    QTemporaryDir dir;
    // Each test its own cache: the shared ones outlive tests.
    QVTImageCache cache{QSizeF(39, 39)};
};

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
    EXPECT_NEAR(double(wide.width()) / wide.height(), 2.0, 0.1);
    EXPECT_EQ(centre(wide), QColor(Qt::red));

    const QString smallPath = picture(QStringLiteral("small.png"), QSize(10, 12), Qt::blue);
    const QImage small = cache.imageForURL(smallPath);
    EXPECT_EQ(small.size(), QSize(10, 12)) << "never scaled up";
    EXPECT_EQ(cache.imageForURL(smallPath).cacheKey(), small.cacheKey()) << "the second request is a hit";
    EXPECT_EQ(cache.count(), 2);

    const QImage byURL = cache.imageForURL(QUrl::fromLocalFile(smallPath).toString());
    EXPECT_EQ(byURL.size(), QSize(10, 12)) << "a file URL";
    EXPECT_EQ(cache.count(), 3) << "keyed by the text as given";
}

TEST_F(ImageCacheTest, APdfShowsItsFirstPage)
{
    const QString pdf = path(QStringLiteral("receipt.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()),
                         QColor(0, 160, 0));
        writer.newPage();
        painter.fillRect(QRect(0, 0, 500, 500), Qt::red);
    }
    const QImage page = cache.imageForURL(pdf);
    ASSERT_FALSE(page.isNull());
    EXPECT_LE(page.width(), 39);
    EXPECT_EQ(page.height(), 39) << "an upright page fills the height";
    const QColor colour = centre(page);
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

TEST_F(ImageCacheTest, NoURLGivesNoImageAndStoresNothing)
{
    EXPECT_TRUE(cache.imageForURL(QString()).isNull());
    EXPECT_TRUE(cache.imageForURL(QLatin1String("")).isNull());
    EXPECT_EQ(cache.count(), 0);
}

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
    EXPECT_EQ(cache.count(), 3);
}

} // namespace
