#pragma once

#include "QVTReportObject.h"
#include "QVTReportTextContainer.h"

#include <memory>

// One piece of a report text: the container that holds the piece's lines.
// The text's layout manager shares the container while the piece is laid
// out; giving the piece back clears it.
class QVTReportTextLayoutInfo : public QVTReportLayoutInfo
{
public:
    using QVTReportLayoutInfo::QVTReportLayoutInfo;

    const std::shared_ptr<QVTReportTextContainer> &textContainer() const { return m_textContainer; }
    void setTextContainer(std::shared_ptr<QVTReportTextContainer> container) { m_textContainer = std::move(container); }

private:
    std::shared_ptr<QVTReportTextContainer> m_textContainer;
};
