// Gallery samples of the date field, the text field cell and combo box, the
// tab bar, the metal pieces, the level indicator and the gradient boxes.
#include "KitGallery.h"

#include "cells/QVTMTextFieldCell.h"
#include "cells/iTableColumnHeaderCell.h"
#include "controls/ExpenseLevelIndicator.h"
#include "controls/QVTDateTextField.h"
#include "controls/QVTMComboBox.h"
#include "controls/QVTMMetalSliderCell.h"
#include "controls/QVTMTabBarControl.h"
#include "views/MetalCornerView.h"
#include "views/QVTDarkGrayBackgroundBox.h"
#include "views/QVTGrayBackgroundBox.h"
#include "views/QVTMCautionBarView.h"
#include "views/QVTMetalFrame.h"
#include "views/QVTWhiteBackgroundView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Takes over a widget, fixes its size for the gallery and returns it as a plain QWidget pointer.
// Both calls are needed: the minimum keeps a layout from squeezing the widget, and resize shrinks
// one that starts larger, which a minimum alone would not do.
template <typename Widget>
std::unique_ptr<QWidget> sized(std::unique_ptr<Widget> widget, int width, int height)
{
    widget->setMinimumSize(width, height);
    widget->resize(width, height);
    return std::unique_ptr<QWidget>(std::move(widget));
}

// A header strip 300 wide with one metal column header cell on it.
class KitBGalleryMetalHeader : public QWidget
{
public:
    // The strip sets its own minimum, so its sample can return it without going through sized().
    KitBGalleryMetalHeader() { setMinimumSize(300, 17); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The cell is not a widget but a helper that draws through the painter it is given. A
        // fresh one is made for each paint, so no state is carried between paints.
        iTableColumnHeaderCell cell(QStringLiteral("Payee"));
        cell.setDrawsVerticalLineDivider(true);
        cell.drawWithFrame(painter, QRectF(0, 0, width(), height()), this);
    }
};

const KitGallerySample dateField(QStringLiteral("QVTDateTextField"), [] {
    auto field = std::make_unique<QVTDateTextField>();
    // A fixed date, unlike the current one, keeps the picture the same from run to run.
    field->setDateVaule(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    return sized(std::move(field), 140, 24);
});

const KitGallerySample textFieldCell(QStringLiteral("QVTMTextFieldCell"), [] {
    auto view = std::make_unique<QTreeView>();
    auto *model = new QStandardItemModel(view.get());
    QPixmap icon(16, 16);
    icon.fill(QColor(70, 130, 180));
    // The line break gives this row a name and a balance line, and it has an icon. The second row
    // has one line and no icon, so both layouts appear together.
    auto *checking = new QStandardItem(QStringLiteral("Household Checking\n$1,204.50"));
    checking->setData(icon, Qt::DecorationRole);
    model->appendRow(checking);
    model->appendRow(new QStandardItem(QStringLiteral("Savings")));
    view->setModel(model);
    view->setHeaderHidden(true);
    auto *cell = new QVTMTextFieldCell(view.get());
    cell->setIsSourcelist(true);
    view->setItemDelegate(cell);
    // Must follow setModel, which gives the view a new selection model and would drop an earlier
    // current index.
    view->setCurrentIndex(model->index(0, 0));
    return sized(std::move(view), 200, 90);
});

const KitGallerySample comboBox(QStringLiteral("QVTMComboBox"), [] {
    auto box = std::make_unique<QVTMComboBox>();
    box->setEditable(true);
    box->addItems({QStringLiteral("Groceries"), QStringLiteral("Rent"), QStringLiteral("Travel")});
    return sized(std::move(box), 140, 24);
});

// The tabs are added before setTabObjectCount refers to them by index. The counts 1234 and 3 put a
// wide number beside a narrow one, and one tab is left without a count.
const KitGallerySample tabBar(QStringLiteral("QVTMTabBarControl"), [] {
    auto bar = std::make_unique<QVTMTabBarControl>();
    bar->addTab(QStringLiteral("Checking"));
    bar->addTab(QStringLiteral("Savings"));
    bar->addTab(QStringLiteral("Visa"));
    bar->setTabObjectCount(1, 1234);
    bar->setTabObjectCount(2, 3);
    return sized(std::move(bar), 300, 22);
});

const KitGallerySample cautionBar(QStringLiteral("QVTMCautionBarView"), [] {
    return sized(std::make_unique<QVTMCautionBarView>(), 200, 12);
});

const KitGallerySample metalSlider(QStringLiteral("QVTMMetalSliderCell"), [] {
    auto slider = std::make_unique<QVTMMetalSliderCell>();
    slider->setRange(0, 100);
    // With the range 0 to 100, the value 40 stands two fifths of the way along.
    slider->setValue(40);
    return sized(std::move(slider), 160, 24);
});

const KitGallerySample whiteView(QStringLiteral("QVTWhiteBackgroundView"), [] {
    return sized(std::make_unique<QVTWhiteBackgroundView>(), 100, 40);
});

const KitGallerySample metalHeader(QStringLiteral("iTableColumnHeaderCell"), [] {
    return std::unique_ptr<QWidget>(std::make_unique<KitBGalleryMetalHeader>());
});

// The height of 17 equals that of the metal header strip, so the two pieces match when compared.
const KitGallerySample metalCorner(QStringLiteral("MetalCornerView"), [] {
    return sized(std::make_unique<MetalCornerView>(), 16, 17);
});

const KitGallerySample metalFrame(QStringLiteral("QVTMetalFrame"), [] {
    auto frame = std::make_unique<QVTMetalFrame>();
    auto *layout = new QHBoxLayout(frame.get());
    // Margins of 6 keep the label off the frame's edge, where it would cover the drawn border.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(new QLabel(QStringLiteral("Framed")));
    // A plain pointer for the background setup; the frame is still owned by the unique pointer
    // until it is moved out on return.
    auto *background = frame.get();
    // Without this flag a child widget does not fill itself with the palette's window colour, and
    // the light grey set below would not appear.
    background->setAutoFillBackground(true);
    QPalette palette = background->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    background->setPalette(palette);
    return sized(std::move(frame), 120, 40);
});

const KitGallerySample expenseLevels(QStringLiteral("ExpenseLevelIndicator"), [] {
    auto row = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(row.get());
    // Against a maximum of 100 these are two values below it, one above it, and 99.996, which is
    // under the maximum by 0.004 but reads 100.00 when rounded to two places.
    for (const double value : {40.0, 80.0, 120.0, 99.996}) {
        auto *indicator = new ExpenseLevelIndicator;
        indicator->setMaxValue(100);
        indicator->setDoubleValue(value);
        indicator->setFixedSize(60, 16);
        // Adding an indicator to the installed layout makes it a child of the row, which then
        // deletes it.
        layout->addWidget(indicator);
    }
    return std::unique_ptr<QWidget>(std::move(row));
});

const KitGallerySample grayBox(QStringLiteral("QVTGrayBackgroundBox"), [] {
    return sized(std::make_unique<QVTGrayBackgroundBox>(), 160, 45);
});

// Has the same 160 by 45 size as the lighter box above, so that the shade is the difference to
// look for.
const KitGallerySample darkGrayBox(QStringLiteral("QVTDarkGrayBackgroundBox"), [] {
    return sized(std::make_unique<QVTDarkGrayBackgroundBox>(), 160, 45);
});

} // namespace
