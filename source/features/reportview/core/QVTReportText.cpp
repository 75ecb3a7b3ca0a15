/*
 * Cuts a text into page pieces, each piece holding one text container. A single layout manager,
 * built on first use from the text storage, links layout, drawing and removal. Each layout call
 * adds a container that continues after the previous one, so pieces have to be requested in
 * reading order.
 */
#include "QVTReportText.h"

#include "QVTReportTextLayoutInfo.h"
#include "QVTReportTextLayoutManager.h"

#include "base/QVTFLogging.h"

#include <algorithm>

QVTReportText::QVTReportText(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportText::~QVTReportText() = default;

QVTReportTextLayoutManager &QVTReportText::layoutManager()
{
    if (!m_layoutManager)
        m_layoutManager = std::make_unique<QVTReportTextLayoutManager>(m_textStorage);
    return *m_layoutManager;
}

std::shared_ptr<QVTReportLayoutInfo> QVTReportText::layoutInfoForSize(QSizeF size, qreal slopHeight)
{
    const qreal width = size.width();
    const qreal height = size.height();
    const qreal tallest = height + slopHeight;

    // A container as tall as the slop allows, starting where the last ended.
    auto container = std::make_shared<QVTReportTextContainer>(QSizeF(width, tallest));
    QVTReportTextLayoutManager &manager = layoutManager();
    manager.addTextContainer(container);

    // The line at the asked height, or the last line when the text ends
    // above it, decides where the piece ends.
    qreal candidate = height;
    const auto &lines = container->lines();
    if (!lines.empty()) {
        // With height 100 and slop 20, line bottoms at 90 and 112 give a piece 112 high; a
        // crossing line ending at 125 exceeds 120, so the piece falls back to 100.
        const auto crossing = std::find_if(lines.begin(), lines.end(),
                                           [height](const auto &line) { return line.bottom > height; });
        candidate = crossing != lines.end() ? crossing->bottom : lines.back().bottom;
    }
    if (candidate > tallest)
        candidate = height;
    container->setSize(QSizeF(width, candidate));
    // The container was filled at the slop height, so the manager must learn of the new size
    // before the check below reads the lines again.
    manager.textContainerChangedGeometry(*container);

    if (container->isEmpty() || container->lines().front().bottom > tallest) {
        // A rejected container must not stay in the manager, where the next piece would continue
        // after it.
        manager.removeTextContainer(*container);
        return nullptr;
    }
    auto piece = std::make_shared<QVTReportTextLayoutInfo>(QSizeF(width, candidate));
    piece->setTextContainer(std::move(container));
    return piece;
}

void QVTReportText::drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const
{
    const auto *piece = dynamic_cast<const QVTReportTextLayoutInfo *>(&info);
    // Drawing never builds a manager; without one the piece stays blank.
    if (!piece || !piece->textContainer() || !m_layoutManager)
        return;
    m_layoutManager->drawTextContainer(painter, *piece->textContainer());
}

void QVTReportText::removeLayoutWithInfo(QVTReportLayoutInfo &info)
{
    auto *piece = dynamic_cast<QVTReportTextLayoutInfo *>(&info);
    if (!piece || !piece->textContainer())
        return;
    if (m_layoutManager)
        m_layoutManager->removeTextContainer(*piece->textContainer());
    // Cleared last, since the removal above still uses the container; a repeated call then returns
    // early.
    piece->setTextContainer(nullptr);
    qCDebug(qvtfLogCategory) << "text container removed from layout";
}

void QVTReportText::invalidateLayout()
{
    // The next layout call builds a new manager and starts again from the beginning of the text.
    m_layoutManager.reset();
}
