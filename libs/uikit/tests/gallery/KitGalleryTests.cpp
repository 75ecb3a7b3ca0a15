#include "KitGallery.h"
#include "../UiKitTestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sample files register in link order; the picture sorts them by title so it
// reads the same from build to build.
TEST(KitGalleryTest, ShowsEverySampleInOnePicture)
{
    auto entries = KitGallery::entries();
    ASSERT_FALSE(entries.empty());
    std::sort(entries.begin(), entries.end(),
              [](const KitGalleryEntry &a, const KitGalleryEntry &b) { return a.title < b.title; });

    QWidget gallery;
    gallery.setObjectName(QStringLiteral("KitGallery"));
    auto *grid = new QGridLayout(&gallery);
    constexpr int kColumns = 4;
    int index = 0;
    for (const KitGalleryEntry &entry : entries) {
        auto *cell = new QWidget(&gallery);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->addWidget(new QLabel(entry.title, cell));
        std::unique_ptr<QWidget> sample = entry.make();
        ASSERT_TRUE(sample) << entry.title.toStdString();
        cellLayout->addWidget(sample.release());  // the cell owns it from here
        grid->addWidget(cell, index / kColumns, index % kColumns, Qt::AlignTop);
        ++index;
    }
    gallery.adjustSize();
    gallery.show();
    EXPECT_EQ(grid->count(), static_cast<int>(entries.size()));
    saveScreenshot(&gallery, QStringLiteral("kit-gallery"));
}

} // namespace
