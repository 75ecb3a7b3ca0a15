// Gallery samples of the income level cell, the reverse grey box and the
// fixed-size reflection view.
#include "KitGallery.h"

#include "controls/IncomeLevelIndicatorCell.h"
#include "images/QVTFixedSizeReflectionImageView.h"
#include "views/QVTReverseGrayBackgroundBox.h"

#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

namespace {

const KitGallerySample incomeLevelCell(QStringLiteral("IncomeLevelIndicatorCell"), [] {
    auto table = std::make_unique<QTableView>();
    // The view does not own its model, so the table is made the model's parent and the two go
    // together.
    auto *model = new QStandardItemModel(0, 2, table.get());
    model->setHorizontalHeaderLabels({QStringLiteral("Income"), QStringLiteral("Goal")});
    // Short of half the goal, between half and nine tenths, past it, reached.
    for (const double earned : {60.0, 150.0, 190.0, 200.0}) {
        auto *level = new QStandardItem;
        level->setData(earned, Qt::DisplayRole);
        // The goal travels in its own role beside the displayed amount. The four amounts come to
        // 0.3, 0.75, 0.95 and 1.0 of it.
        level->setData(200.0, ExpenseLevelIndicatorCell::MaxValueRole);
        model->appendRow({new QStandardItem(QString::number(earned, 'f', 2)), level});
    }
    table->setModel(model);
    // The view takes no ownership of a delegate either, hence the parent again.
    table->setItemDelegateForColumn(1, new IncomeLevelIndicatorCell(table.get()));
    table->verticalHeader()->hide();
    table->setColumnWidth(0, 70);
    table->setColumnWidth(1, 120);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->resizeRowsToContents();
    // Read after the rows are fitted, because the height counts four times row 0: one row for each
    // amount in the loop. The columns take 70 + 120 = 190 of the 196 pixels. With both scroll bars
    // off, whatever falls outside this size cannot be reached, so a fifth amount needs a larger
    // factor.
    table->setFixedSize(196, table->horizontalHeader()->sizeHint().height() + 4 * table->rowHeight(0) + 4);
    return std::unique_ptr<QWidget>(std::move(table));
});

const KitGallerySample reverseGrayBox(QStringLiteral("QVTReverseGrayBackgroundBox"), [] {
    auto box = std::make_unique<QVTReverseGrayBackgroundBox>();
    box->setFixedSize(160, 45);
    return std::unique_ptr<QWidget>(std::move(box));
});

const KitGallerySample fixedSizeReflection(QStringLiteral("QVTFixedSizeReflectionImageView"), [] {
    // A small picture: the view scales it up to its own size.
    QImage picture(24, 24, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before the circle is drawn.
    picture.fill(QColor(180, 90, 40));
    {
        // The block ends the painter before the picture is handed to the view.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 210, 120));
        painter.setPen(Qt::NoPen);
        // 14 wide from 5 ends at 19, which leaves 5 of the 24 pixels on either side.
        painter.drawEllipse(QRectF(5, 5, 14, 14));
    }
    auto view = std::make_unique<QVTFixedSizeReflectionImageView>();
    view->setFixedSize(90, 90);
    view->setImage(picture);
    return std::unique_ptr<QWidget>(std::move(view));
});

} // namespace
