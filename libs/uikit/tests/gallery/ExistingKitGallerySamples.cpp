// Gallery samples of the kit's first classes.
#include "KitGallery.h"

#include "views/EtchedTextField.h"
#include "views/QVTMFileDropImageView.h"
#include "views/QVTMTableView.h"

#include <QColor>
#include <QImage>
#include <QStandardItemModel>

namespace {

// A model without rows is what brings the message up. The table is the model's parent because
// setModel does not take ownership.
const KitGallerySample emptyTable(QStringLiteral("QVTMTableView (empty)"), [] {
    auto table = std::make_unique<QVTMTableView>();
    table->setModel(new QStandardItemModel(0, 3, table.get()));
    table->setEmptyMessage(QStringLiteral("No Transactions"));
    table->resize(240, 120);
    table->setMinimumSize(240, 120);
    // The explicit conversion gives the lambda the return type of a QWidget pointer instead of a
    // pointer to the derived class.
    return std::unique_ptr<QWidget>(std::move(table));
});

const KitGallerySample etchedText(QStringLiteral("EtchedTextField"), [] {
    return std::unique_ptr<QWidget>(std::make_unique<EtchedTextField>(QStringLiteral("Etched title")));
});

// The 64 by 48 picture is smaller than the 120 by 90 view, so the sample also shows how the spare
// room is used.
const KitGallerySample fileDrop(QStringLiteral("QVTMFileDropImageView"), [] {
    auto view = std::make_unique<QVTMFileDropImageView>();
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(QColor(70, 130, 180));
    view->setImage(picture);
    view->setMinimumSize(120, 90);
    return std::unique_ptr<QWidget>(std::move(view));
});

} // namespace
