// Gallery sample of the page set-up.
#include "KitGallery.h"

#include "printing/QVTMPageLayoutDialog.h"

#include <QLabel>

namespace {

const KitGallerySample pageLayoutDialog(QStringLiteral("QVTMPageLayoutDialog"), [] {
    // Letter with a quarter-inch unprintable border, and an accessory below.
    const PrintInfo letter(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                       QPageLayout::Point),
                           QRectF(18, 18, 576, 756));
    auto dialog = std::make_unique<QVTMPageLayoutDialog>(letter);
    dialog->setAccessoryView(new QLabel(QStringLiteral("Accessory view"), dialog.get()));
    return std::unique_ptr<QWidget>(std::move(dialog));
});

} // namespace
