#include "images/QVTFixedSizeReflectionImageView.h"
#include "images/QVTReflectedImageView.h"

#include "../UiKitTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

QImage solidImage(QSize size, Qt::GlobalColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(FixedSizeReflectionImageView, ScalesTheImageToFitBeforeReflectingIt)
{
    struct Case
    {
        QSize view;
        QSize image;
        QSize combined; // the scaled image over 0.3 of its height reflected
        QSizeF claimed;
    };
    const Case cases[] = {
        {{130, 130}, {20, 20}, {130, 169}, {169, 169}}, // grown
        {{130, 130}, {400, 200}, {130, 85}, {130, 85}}, // shrunk, proportions kept
        {{200, 100}, {100, 100}, {100, 130}, {130, 130}},
    };
    for (const Case &c : cases) {
        QVTFixedSizeReflectionImageView view;
        view.resize(c.view);
        const QImage source = solidImage(c.image);
        view.setImage(source);
        view.grab();
        EXPECT_TRUE(view.updatedImage());
        EXPECT_EQ(view.image().size(), c.combined) << c.image.width() << " in " << c.view.width();
        EXPECT_EQ(view.reflectionImage().size, c.claimed) << c.image.width() << " in " << c.view.width();
        // The image as given stays the original, unscaled.
        EXPECT_EQ(view.originalImage().cacheKey(), source.cacheKey());
    }
}

TEST(FixedSizeReflectionImageView, FillsTheWellWhereThePlainViewShowsTheImageAtItsSize)
{
    QVTFixedSizeReflectionImageView fixed;
    QVTReflectedImageView plain;
    for (QVTReflectedImageView *view : {static_cast<QVTReflectedImageView *>(&fixed), &plain}) {
        view->resize(130, 130);
        view->setImage(solidImage(QSize(20, 20)));
    }
    const QImage fixedShown = fixed.grab().toImage();
    const QImage plainShown = plain.grab().toImage();
    saveScreenshot(&fixed, QStringLiteral("fixed-size-reflection-image-view"));
    EXPECT_EQ(plain.image().size(), QSize(20, 26));
    // Near the top, away from the small picture in the plain view's middle.
    EXPECT_EQ(fixedShown.pixelColor(65, 10), QColor(Qt::red));
    EXPECT_NE(plainShown.pixelColor(65, 10), QColor(Qt::red));
    // Below the picture, its reflection: red faded.
    const QColor reflected = fixedShown.pixelColor(65, 103);
    EXPECT_GT(reflected.red(), reflected.blue());
    EXPECT_NE(reflected, QColor(Qt::red));
}

TEST(FixedSizeReflectionImageView, RebuildsOnlyForANewImage)
{
    QVTFixedSizeReflectionImageView view;
    view.resize(130, 130);
    const QImage source = solidImage(QSize(20, 20));
    view.setImage(source);
    view.grab();
    const qint64 made = view.image().cacheKey();

    view.grab();
    EXPECT_EQ(view.image().cacheKey(), made);
    // A new size alone keeps the picture made for the old one.
    view.resize(60, 60);
    view.grab();
    EXPECT_EQ(view.image().cacheKey(), made);
    EXPECT_EQ(view.image().size(), QSize(130, 169));

    // The same image set again is a new image: remade at the view's size now.
    view.setImage(source);
    EXPECT_FALSE(view.updatedImage());
    view.grab();
    EXPECT_NE(view.image().cacheKey(), made);
    EXPECT_EQ(view.image().size(), QSize(60, 78));

    view.setImage(QImage());
    view.grab();
    EXPECT_TRUE(view.updatedImage());
    EXPECT_TRUE(view.image().isNull());
}

TEST(FixedSizeReflectionImageView, CopiesTheImageAsGiven)
{
    QGuiApplication::clipboard()->clear();
    QVTFixedSizeReflectionImageView view;
    view.resize(130, 130);
    view.setImage(solidImage(QSize(20, 20), Qt::blue));
    // Before the first drawing there is no original yet.
    view.copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

    view.grab();
    view.copy();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(20, 20));
    EXPECT_EQ(copied.pixelColor(10, 10), QColor(Qt::blue));
}
