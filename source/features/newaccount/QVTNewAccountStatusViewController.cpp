/*
 * Shows a report of the positions in the shared setup info and lets the person enter their cost
 * basis, put that off or print the report. Putting it off writes the balance line item, commits
 * the scratch account and pushes the finished step. Entering the cost basis pushes another step
 * and commits nothing here. Printing lays the report text out again as pages, apart from the text
 * view on screen.
 */
#include "QVTNewAccountStatusViewController.h"

#include "primary/QVTAccountsPackage.h"

#include "QVTNewAccountEnterCostBasisViewController.h"
#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountFinishedViewController.h"
#include "QVTNewAccountPositions.h"

#include "QVTPrintOperation.h"
#include "QVTUserInteraction.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The positions report as plain text, paged in points on whatever device
// the job runs on.
class QVTNewAccountReportPrintOperation : public QVTPrintOperation
{
public:
    // Only the text is set here; the page size depends on the device, so the layout waits for
    // printPages.
    explicit QVTNewAccountReportPrintOperation(const QString &text) : QVTPrintOperation(qvtDefaultPrintInfo())
    {
        m_document.setPlainText(text);
    }

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override
    {
        // The printable area in points, 72 to the inch, so the text breaks into pages by physical
        // size and not by the device's resolution.
        const QRectF page = device.pageLayout().paintRectPoints();
        // Turns points into device dots: at 600 dpi the factor is 600 / 72, about 8.33.
        const double scale = device.logicalDpiX() / 72.0;
        m_document.setPageSize(QSizeF(page.width(), page.height()));
        // At least one page is printed, even for an empty report.
        const int pages = std::max(1, m_document.pageCount());
        for (int index = 0; index < pages; ++index) {
            // The device already stands on its first page when painting begins, so a new page is
            // asked for only from the second one on. Without the test the job would start with a
            // blank sheet.
            if (index > 0)
                device.newPage();
            painter.save();
            painter.scale(scale, scale);
            // The document is laid out as one tall column of pages, and this moves the wanted page
            // to the top. With a page height of 700, index 2 shifts the column up by 1400. The
            // shift comes after the scaling, so it is in points.
            painter.translate(0, -index * page.height());
            QAbstractTextDocumentLayout::PaintContext context;
            // The clip is given in the document's own coordinates and limits drawing to the band
            // that belongs to this page.
            context.clip = QRectF(0, index * page.height(), page.width(), page.height());
            m_document.documentLayout()->draw(&painter, context);
            // Undoes the scale and shift; otherwise they would add up from page to page.
            painter.restore();
        }
        return pages;
    }

private:
    QTextDocument m_document;
};

} // namespace

QString QVTNewAccountStatusViewController::reportString() const
{
    // Gives an empty report when there is no setup info, so the view can be built without it.
    return newAccountSetupInfo() ? QVTNewAccountPositions::investmentPositionsReportString(*newAccountSetupInfo()) : QString();
}

void QVTNewAccountStatusViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(tr("Your institution reports shares that the downloaded transactions do not explain.")));
    m_text = new QPlainTextEdit(reportString());
    m_text->setObjectName(QStringLiteral("textView"));
    m_text->setReadOnly(true);
    layout->addWidget(m_text, 1);
    QPushButton *enter = makeButtonBar(false, tr("Enter Cost Basis"));
    auto *later = new QPushButton(tr("Do It Later"));
    later->setObjectName(QStringLiteral("laterButton"));
    // The position is counted from the end, so the button lands just before whatever item the bar
    // ends with.
    buttonBarLayout()->insertWidget(buttonBarLayout()->count() - 1, later);
    auto *print = new QPushButton(tr("Print…"));
    print->setObjectName(QStringLiteral("printButton"));
    buttonBarLayout()->insertWidget(0, print);
    connect(print, &QPushButton::clicked, this, &QVTNewAccountStatusViewController::print);
    connect(enter, &QPushButton::clicked, this, &QVTNewAccountStatusViewController::enterCostBasisInfo);
    connect(later, &QPushButton::clicked, this, &QVTNewAccountStatusViewController::doItLater);
}

void QVTNewAccountStatusViewController::doItLater()
{
    const auto info = newAccountSetupInfo();
    if (!info)
        return;
    // Created before the commit so that the opening balance is saved together with the account.
    QVTNewAccountFinishedController::createLineItemForBalance(info->accountBalance, QDateTime(), scratchPadAccount());
    mirvo::Error error;
    if (!QVTNewAccountFinishedController::commitAccount(scratchPadAccount(), &error)) {
        // A change the person took back when asked needs no word; the step stays.
        if (!qvtIsChangeTakenBack(error))
            showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Critical);
        return;
    }
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}

// Writes no balance line item and commits nothing, so the account is still a scratch account when
// the next step opens.
void QVTNewAccountStatusViewController::enterCostBasisInfo()
{
    push(std::make_unique<QVTNewAccountEnterCostBasisViewController>());
}

void QVTNewAccountStatusViewController::print()
{
    // Prints the text on show once the view is loaded; before that the report is built afresh.
    QVTNewAccountReportPrintOperation operation(m_text ? m_text->toPlainText() : reportString());
    QVTUserInteraction::current().runPrintOperation(operation, window());
}
