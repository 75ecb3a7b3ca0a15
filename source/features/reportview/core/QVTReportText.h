#pragma once

#include "QVTReportObject.h"
#include "QVTReportTextStorage.h"

#include <memory>

class QVTReportTextLayoutManager;

// A block of styled text in a report region, flowed from piece to piece in
// the order the pieces are made. A piece ends below the line that crosses
// the asked height when that line ends within the slop, above it otherwise;
// a line is never split. The text always answers that it has more to lay
// out: once it is all placed, a further request gives no piece.
class QVTReportText : public QVTReportObject
{
public:
    explicit QVTReportText(QString objectId);
    ~QVTReportText() override;

    // The text the data source fills, with styled text of the report style.
    QVTReportTextStorage &textStorage() { return m_textStorage; }
    const QVTReportTextStorage &textStorage() const { return m_textStorage; }

    // Made on first use; gone after invalidateLayout.
    QVTReportTextLayoutManager &layoutManager();

    std::shared_ptr<QVTReportLayoutInfo> layoutInfoForSize(QSizeF size, qreal slopHeight) override;
    void drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const override;
    // The piece's lines flow on into the pieces after it.
    void removeLayoutWithInfo(QVTReportLayoutInfo &info) override;
    // The next piece starts again at the first line.
    void invalidateLayout() override;

private:
    QVTReportTextStorage m_textStorage;
    std::unique_ptr<QVTReportTextLayoutManager> m_layoutManager;
};
