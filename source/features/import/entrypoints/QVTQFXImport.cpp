/*
 * Takes the bytes of a statement file to one of three ends: an alert when they cannot be read, the
 * delivery callback when they are a download, or else review panes. joinReader() sets this up as
 * the importQFXData callback that QVTDocumentImporter calls, and
 * QVTImportFileSteps::readStatement() decides which end applies. The account of the import goes
 * along to the delivery and to the panes.
 */
#include "entrypoints/QVTQFXImport.h"

#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "review/ImportController.h"

#include "QVTImportFileSteps.h"

#include "primary/QVTAccountModelErrors.h"

#include <QMessageBox>

namespace QVTQFXImportDetail {

// The reason is shown as it comes, without a localization lookup. The box deletes itself when
// closed.
QMessageBox *showUnreadableFileAlert(QVTDocumentImporter &importer, const QString &reason)
{
    AccountsDocument *document = importer.document();
    QWidget *window = document ? document->windowForSheet() : nullptr;
    const QString title = qvtLocalizedString(QStringLiteral("The file could not be imported."));
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, window);
    box->setInformativeText(reason);
    box->setDefaultButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

// One review pane per account with transactions, each labelled by its
// account type.
void showPanesForAccounts(QVTDocumentImporter &importer, const QList<QVTImportFileSteps::StatementReview> &reviews,
                          QVTPrimaryAccount *account)
{
    // Looks among the importer's children first, so a windows object that is already there is used
    // again and new panes join its review.
    auto *windows = importer.findChild<QVTDocumentImportWindows *>();
    if (!windows)
        windows = QVTDocumentImportWindows::install(importer);
    MultiViewImportController *review = windows->multiViewImportController();
    if (!review)
        return;
    // Comes after the check for a review controller, so no window is opened when there is none to
    // hold the panes.
    windows->showImportWindow();
    // Each route is a copy, since the list is const and the account still has to be filled in; all
    // panes get the one account of the import.
    for (QVTImportFileSteps::StatementReview route : reviews) {
        route.account = account;
        ImportController *pane = review->showImportPaneForStatement(route);
        // The label is worked out from the pane's own review, so it can only be set once the pane
        // exists.
        review->setTabLabel(pane, QVTImportFileSteps::statementTabLabel(pane->review(), route.label));
    }
}

} // namespace QVTQFXImportDetail

void QVTQFXImport::joinReader(QVTDocumentImporter::Readers &readers, DownloadDelivery delivery)
{
    // The lambda owns the delivery and passes it on by reference, so it serves every later import.
    // The alert pointer that importQFXData() returns is dropped here.
    readers.importQFXData = [delivery = std::move(delivery)](QVTDocumentImporter &importer, const QByteArray &data,
                                                             QVTImportFileRoute::Encoding encoding,
                                                             QVTPrimaryAccount *account) {
        importQFXData(importer, data, encoding, account, delivery);
    };
}

QMessageBox *QVTQFXImport::importQFXData(QVTDocumentImporter &importer, const QByteArray &data,
                                         QVTImportFileRoute::Encoding encoding, QVTPrimaryAccount *account,
                                         const DownloadDelivery &delivery)
{
    using namespace QVTQFXImportDetail;
    const QVTImportFileSteps::StatementReading reading = QVTImportFileSteps::readStatement(data, encoding);
    // Tested before anything else in the reading is used. This is the only end that returns a box;
    // null from the other two does not mean failure.
    if (reading.unreadable)
        return showUnreadableFileAlert(importer, *reading.unreadable);
    // A download does not go on to the review panes, whether or not a delivery was joined.
    if (reading.download) {
        if (delivery)
            delivery(importer, reading.downloadedTransactions, reading.ledgerBalanceInfo, account);
        return nullptr;
    }
    showPanesForAccounts(importer, reading.reviews, account);
    return nullptr;
}
