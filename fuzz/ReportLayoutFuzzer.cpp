// Layout files are read from the application's resources, but a damaged or
// edited one must still give a layout or a reason, never a crash: and a
// layout handed out is whole, every region pointing back at its parent.
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"

#include <QByteArray>

namespace {

bool treeIsSound(const QVTReportObjectRegion::Regions &regions, const QVTReportObjectRegion *parent,
                 const QVTReportLayout *layout)
{
    for (const auto &region : regions) {
        if (!region || region->superregion() != parent || region->reportLayout() != layout)
            return false;
        if (region->isGroupRegion() != !region->subregions().empty())
            return false;
        if (region->widthAbsolute() != (region->width() > 1.0))
            return false;
        if (!treeIsSound(region->subregions(), region.get(), layout))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const auto layout = QVTReportLayout::reportLayoutWithData(bytes, &error);
    if (!layout) {
        if (error.isNull())
            __builtin_trap(); // refused without a reason
        return 0;
    }
    if (!treeIsSound(layout->regions(), nullptr, layout.get()))
        __builtin_trap();
    return 0;
}
