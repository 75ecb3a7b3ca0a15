/*
 * Gives the base behaviour of a report object, which lays out and draws nothing unless a subclass
 * overrides it, and walks a tree of pieces to hand each back to its maker.
 */
#include "QVTReportObject.h"

void QVTReportLayoutInfo::removeFromLayout()
{
    if (m_sublayoutInfos) {
        for (const auto &piece : *m_sublayoutInfos) {
            if (piece)
                piece->removeFromLayout();
        }
    }
    if (m_reportObject)
        m_reportObject->removeLayoutWithInfo(*this);
}

QVTReportObject::QVTReportObject(QString objectId) : m_objectId(std::move(objectId)) {}

QVTReportObject::~QVTReportObject() = default;

std::shared_ptr<QVTReportLayoutInfo> QVTReportObject::layoutInfoForSize(QSizeF, qreal)
{
    return nullptr;
}

void QVTReportObject::placeLayoutInfo(QVTReportLayoutInfo &) {}

void QVTReportObject::drawLayoutInfo(QPainter &, const QVTReportLayoutInfo &) const {}

void QVTReportObject::removeLayoutWithInfo(QVTReportLayoutInfo &)
{
    // Nothing here lowers this flag again; that goes through setHasUnlaydoutData.
    m_hasUnlaydoutData = true;
}

void QVTReportObject::invalidateLayout()
{
    m_hasUnlaydoutData = true;
}
