#include "CheckPrintInfo.h"

#include <QPageSize>

QPageLayout CheckPrintInfo::pageLayout() const
{
    // The paper size is given as it lies, so the orientation is already in it.
    QPageLayout layout(QPageSize(paperSize, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    return layout;
}
