#pragma once

#include "QVTPrintOperation.h"

class QVTCheckPrintingSetup;

// Prints the pages of a check printing window: each page the part of the
// page view its rectangle shows.
class QVTCheckPrintOperation : public QVTPrintOperation
{
public:
    explicit QVTCheckPrintOperation(const QVTCheckPrintingSetup &setup);

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override;

private:
    const QVTCheckPrintingSetup &m_setup;
};
