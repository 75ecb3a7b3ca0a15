// Gallery samples of the collection view, centering view, selectable box,
// reflected images and balloon views.
#include "KitGallery.h"

#include "collection/QVTMCollectionView.h"
#include "collection/QVTMCollectionViewSelectableItemView.h"
#include "images/QVTMReflectedImageView.h"
#include "images/QVTReflectedImageCell.h"
#include "images/QVTReflectedImageView.h"
#include "views/QVTMCenteringView.h"
#include "views/QVTMSelectableBox.h"
#include "views/QVTOutlinedShadowView.h"
#include "views/QVTPopupMessageView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Makes the picture shared by the reflection samples. It is lighter at the top than at the bottom,
// so a mirrored copy can be told from an upright one.
QImage kitASamplePicture()
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 64);
    gradient.setColorAt(0, QColor(70, 130, 180));
    gradient.setColorAt(1, QColor(20, 60, 110));
    // A new QImage has undefined pixels; this opaque fill covers all of them before the text goes
    // on top.
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("$"));
    return picture;
}

const KitGallerySample collectionView(QStringLiteral("QVTMCollectionView"), [] {
    auto view = std::make_unique<QVTMCollectionView>();
    view->setItemSize(QSize(70, 50));
    // Turns one content object into the widget that stands for it. The layout belongs to the item
    // and makes the label its child, so handing over the item hands over everything.
    view->setItemPrototype([](const QVariant &object) {
        auto item = std::make_unique<QVTMCollectionViewSelectableItemView>();
        auto *layout = new QVBoxLayout(item.get());
        layout->addWidget(new QLabel(object.toString()), 0, Qt::AlignCenter);
        return std::unique_ptr<QWidget>(std::move(item));
    });
    view->setContent({QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Travel")});
    view->setSelectionIndexes({1});
    // Three items of 70 by 50 side by side need 3 * 70 = 210 by 50.
    view->setMinimumSize(210, 50);
    return std::unique_ptr<QWidget>(std::move(view));
});

const KitGallerySample centeringView(QStringLiteral("QVTMCenteringView"), [] {
    auto area = std::make_unique<QScrollArea>();
    auto *centering = new QVTMCenteringView;
    // The scroll area takes ownership of its widget, which is why the centering view is made
    // without a parent.
    area->setWidget(centering);
    auto *page = new QLabel(QStringLiteral("Page"));
    page->setAlignment(Qt::AlignCenter);
    page->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray;"));
    // The page is given its size here, as no layout does it. At 120 by 80 it is smaller than the
    // 200 by 140 area on both axes, so the centring shows in both directions.
    page->resize(120, 80);
    centering->setViewToCenter(page);
    area->setMinimumSize(200, 140);
    return std::unique_ptr<QWidget>(std::move(area));
});

// The boxes are placed by hand: 0 to 90 and 100 to 190, which leaves a gap of 10 and gives the
// holder its width of 190. One is selected and the other not, for comparison.
const KitGallerySample selectableBox(QStringLiteral("QVTMSelectableBox"), [] {
    auto holder = std::make_unique<QWidget>();
    auto *left = new QVTMSelectableBox(holder.get());
    left->setGeometry(0, 0, 90, 70);
    left->setIsSelected(true);
    auto *right = new QVTMSelectableBox(holder.get());
    right->setGeometry(100, 0, 90, 70);
    holder->setMinimumSize(190, 70);
    return holder;
});

const KitGallerySample reflectedImageView(QStringLiteral("QVTMReflectedImageView"), [] {
    auto view = std::make_unique<QVTMReflectedImageView>();
    view->setImage(kitASamplePicture());
    view->setMinimumSize(90, 90);
    return std::unique_ptr<QWidget>(std::move(view));
});

// Uses the same picture and size as the sample above, so the two reflection views can be compared
// directly.
const KitGallerySample pastingImageView(QStringLiteral("QVTReflectedImageView"), [] {
    auto view = std::make_unique<QVTReflectedImageView>();
    view->setImage(kitASamplePicture());
    view->setMinimumSize(90, 90);
    return std::unique_ptr<QWidget>(std::move(view));
});

const KitGallerySample reflectedImageCell(QStringLiteral("QVTReflectedImageCell"), [] {
    auto table = std::make_unique<QTableView>();
    auto *model = new QStandardItemModel(2, 1, table.get());
    // The delegate has no setter for the image here; the picture reaches it through the model's
    // decoration role.
    model->setData(model->index(0, 0), kitASamplePicture(), Qt::DecorationRole);
    model->setData(model->index(1, 0), kitASamplePicture(), Qt::DecorationRole);
    // The view does not take ownership of a delegate, so the table is made its parent.
    table->setItemDelegate(new QVTReflectedImageCell(table.get()));
    table->setModel(model);
    // Rows of 80 leave 16 pixels beyond the 64-pixel picture, and two of them fill 160 of the
    // table's 190.
    table->verticalHeader()->setDefaultSectionSize(80);
    table->setMinimumSize(160, 190);
    return std::unique_ptr<QWidget>(std::move(table));
});

const KitGallerySample popupMessage(QStringLiteral("QVTPopupMessageView"), [] {
    auto view = std::make_unique<QVTPopupMessageView>();
    // Turns the attribute off after construction, so that the sample itself receives mouse events
    // instead of passing them to the widget beneath.
    view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    view->setMinimumSize(420, 70);
    return std::unique_ptr<QWidget>(std::move(view));
});

const KitGallerySample smallArrow(QStringLiteral("QVTSmallArrowView"), [] {
    auto view = std::make_unique<QVTSmallArrowView>();
    view->setMinimumSize(40, 20);
    return std::unique_ptr<QWidget>(std::move(view));
});

const KitGallerySample outlinedShadow(QStringLiteral("QVTOutlinedShadowView"), [] {
    auto view = std::make_unique<QVTOutlinedShadowView>();
    view->setMinimumSize(200, 100);
    return std::unique_ptr<QWidget>(std::move(view));
});

} // namespace
