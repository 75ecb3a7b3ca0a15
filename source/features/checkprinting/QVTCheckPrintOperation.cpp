/*
 * Draws a setup's check pages on the print device; the setup is held by reference and must outlive
 * the operation.
 */
#include "QVTCheckPrintOperation.h"

#include "QVTCheckPagePainter.h"
#include "QVTCheckPrintingSetup.h"

QVTCheckPrintOperation::QVTCheckPrintOperation(const QVTCheckPrintingSetup &setup)
    : QVTPrintOperation(setup.printInfo().pageLayout()), m_setup(setup)
{
}

int QVTCheckPrintOperation::printPages(QPainter &painter, QPagedPaintDevice &device)
{
    return qvtDrawCheckPages(painter, device, m_setup);
}
