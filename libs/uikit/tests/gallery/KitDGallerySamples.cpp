// Gallery samples of the progress window, the small controls and the
// amount colours.
#include "KitGallery.h"

#include "cells/QVTVerticallyAlignedTextFieldCell.h"
#include "controls/ImageResizeButton.h"
#include "controls/IncomeLevelIndicator.h"
#include "controls/QVTProgressIndicator.h"
#include "transformers/QVTValueTransformer.h"
#include "windows/QVTProgressWindow.h"

#include "decimal/Decimal.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Shows the window partway through its work: 45 of 120 is 37.5 percent. Text and values go through
// the window's own label and indicator, so nothing is added to it here.
const KitGallerySample progressWindow(QStringLiteral("QVTProgressWindow"), [] {
    auto window = std::make_unique<QVTProgressWindow>();
    window->messageField()->setText(QStringLiteral("Preparing Transactions"));
    window->progressIndicator()->setMaxValue(120);
    window->progressIndicator()->setDoubleValue(45);
    return std::unique_ptr<QWidget>(std::move(window));
});

const KitGallerySample imageResizeButton(QStringLiteral("ImageResizeButton"), [] {
    auto holder = std::make_unique<QWidget>();
    holder->setMinimumSize(120, 50);
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new image are undefined, so they are cleared first. The circle leaves a
    // border of 2 pixels and the corners transparent.
    picture.fill(Qt::transparent);
    {
        // The surrounding block ends the painter before the picture is passed on. Image copies
        // share their data, and sharing should not begin while a painter is still active on it.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(70, 130, 180));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(2, 2, 28, 28));
    }
    auto *full = new ImageResizeButton(holder.get());
    full->setGeometry(4, 4, 40, 40);
    full->setImage(picture);
    full->awakeFromLayout();
    auto *shrunk = new ImageResizeButton(holder.get());
    shrunk->setGeometry(56, 4, 40, 40);
    shrunk->setImage(picture);
    shrunk->awakeFromLayout();
    // Follows awakeFromLayout() so that the button has taken up its 40 by 40 frame before it is
    // changed. The new frame keeps the origin and width and cuts the height to 30, for comparison
    // with the button on the left.
    shrunk->setFrameByScalingImage(QRect(56, 4, 40, 30));
    return holder;
});

const KitGallerySample incomeLevels(QStringLiteral("IncomeLevelIndicator"), [] {
    auto holder = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(holder.get());
    // Against the maximum of 200 these are 30, 75 and exactly 100 percent, so the last one shows
    // the limit itself.
    for (const double value : {60.0, 150.0, 200.0}) {
        auto *indicator = new IncomeLevelIndicator(holder.get());
        indicator->setMaxValue(200);
        indicator->setDoubleValue(value);
        indicator->setMinimumWidth(80);
        layout->addWidget(indicator);
    }
    return holder;
});

const KitGallerySample amountColors(QStringLiteral("QVTVerticallyAlignedTextFieldCell + amount colours"), [] {
    auto table = std::make_unique<QTableView>();
    auto *model = new QStandardItemModel(0, 2, table.get());
    // The transformer is looked up by name and used through a pointer to const; this sample does
    // not delete it.
    const QVTValueTransformer *redGreen =
        QVTValueTransformer::valueTransformerForName(QStringLiteral("RedGreenAmountColorTransformer"));
    // Covers a clear gain, a positive amount that would round to 0.00, zero itself and a loss. The
    // small one shows how the colour treats an amount below a cent.
    for (const char *amount : {"1250.00", "0.0002", "0.00", "-84.10"}) {
        const mirvo::Decimal value = mirvo::Decimal::fromString(QString::fromLatin1(amount));
        auto *item = new QStandardItem(QString::fromLatin1(amount));
        // The colour is worked out from the Decimal while the cell shows the original string, so
        // no binary rounding affects the sign or the text.
        item->setForeground(redGreen->transformedValue(QVariant::fromValue(value)).value<QColor>());
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow({new QStandardItem(QStringLiteral("Payee")), item});
    }
    table->setModel(model);
    table->setItemDelegate(new QVTVerticallyAlignedTextFieldCell(table.get()));
    // Four rows of 30 take 120 of the 150 pixels, and each is taller than a line of text, so the
    // vertical alignment can be seen.
    table->verticalHeader()->setDefaultSectionSize(30);
    table->setMinimumSize(240, 150);
    return std::unique_ptr<QWidget>(std::move(table));
});

} // namespace
