#include "entrypoints/QVTQIFImport.h"

#include "entrypoints/QVTImportProblemsAlert.h"
#include "qif/QIFDateFormatSheet.h"

#include "readers/QIFUtilities.h"
#include "readers/QVTDateFormatInterpreter.h"
#include "readers/QVTQIFDateFormatParser.h"
#include "settings/AccountImportAttributes.h"

#include "QVTResponder.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QPointer>

namespace QVTQIFImport {

void joinReader(QVTDocumentImporter::Readers &readers)
{
    readers.importQIFString = [](QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account) {
        importQIFString(importer, text, account);
    };
}

void joinDateFormatGuessing(QVTDocumentImporter::Readers &readers)
{
    readers.dateFormatForTexts = [](const QStringList &dateTexts) {
        QVTDateFormatInterpreter interpreter(dateTexts);
        interpreter.setUse10_4Style(true);
        return interpreter.dateFormatByParsing();
    };
}

QIFDateFormatSheet *importQIFString(QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account)
{
    AccountsDocument *document = importer.document();
    QWidget *window = document ? document->windowForSheet() : nullptr;
    QString format = QVTQIFDateFormatParser(text).formatByParsing();
    // The account keeps its settings record from its first QIF import on.
    AccountImportAttributes *record =
        account ? AccountImportAttributes::recordForAccountCreatingIfNeeded(account) : nullptr;
    if (record && !record->qifCustomDateFormat().isEmpty())
        format = record->qifCustomDateFormat();

    const QString fileName = importer.importFileName();
    QIFUtilities parser(text, format);
    parser.beginParsing();
    if (!format.isNull()) {
        QVTImportProblemsAlert::show(window, parser.problems());
        const QVTDocumentImporter::Readers &readers = importer.readers();
        if (readers.runImport) {
            readers.runImport(parser.registers(), account, fileName);
            if (readers.showImportWindow)
                readers.showImportWindow();
        } else {
            importer.showCannotImportYetAlert();
        }
        return nullptr;
    }

    auto *sheet = new QIFDateFormatSheet(std::move(parser), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setSelectedAccount(account);
    // The account travels by its id: it may be gone when the person answers.
    const QString accountID = account ? account->uniqueID() : QString();
    QObject::connect(sheet, &QIFDateFormatSheet::finishedParsingRegisters, &importer,
                     [guard = QPointer<QVTDocumentImporter>(&importer), accountID, window, fileName](
                         const QVariantList &registers, const QVTImportProblems &problems) {
                         if (!guard)
                             return;
                         QVTImportProblemsAlert::show(window, problems);
                         AccountsDocument *document = guard->document();
                         QVTPrimaryAccount *account =
                             !accountID.isEmpty() && document && document->isLoaded()
                             ? document->accountsPackage()->primaryAccountForId(accountID)
                             : nullptr;
                         guard->readerDidFinishParsingRegisters(registers, account, fileName);
                     });
    QObject::connect(sheet, &QIFDateFormatSheet::helpRequested, sheet, [](const QString &) {
        if (QVTResponder *application = QVTResponderChain::applicationResponder())
            application->performAction(QStringLiteral("showHelp:"), nullptr);
    });
    QObject::connect(sheet, &QIFDateFormatSheet::cancelled, sheet, &QWidget::close);
    QObject::connect(sheet, &QIFDateFormatSheet::finishedParsingRegisters, sheet, &QWidget::close);
    sheet->runAsSheetOnWindow(window, &importer);
    return sheet;
}

} // namespace QVTQIFImport
