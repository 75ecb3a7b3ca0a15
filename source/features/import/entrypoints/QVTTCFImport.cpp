#include "entrypoints/QVTTCFImport.h"

#include "entrypoints/QVTImportProblemsAlert.h"

#include "readers/TextImportUtility.h"

#include "AccountsDocument.h"
#include "primary/QVTAccountModelErrors.h"

#include <QMessageBox>
#include <QPointer>

namespace QVTTCFImportDetail {

// Hands the reader's registers to the importer for the import's account.
class ReaderAnswer : public TextImportUtilityDelegate
{
public:
    ReaderAnswer(QVTDocumentImporter &importer, QVTPrimaryAccount *account) : m_importer(importer), m_account(account)
    {
    }
    void tcfUtilities(TextImportUtility &, const QVariantList &registers) override
    {
        m_importer.readerDidFinishParsingRegisters(registers, m_account);
    }

private:
    QVTDocumentImporter &m_importer;
    QVTPrimaryAccount *m_account;
};

} // namespace QVTTCFImportDetail

void QVTTCFImport::joinReader(QVTDocumentImporter::Readers &readers)
{
    readers.importTCFString = [](QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account) {
        importTCFString(importer, text, account);
    };
}

QMessageBox *QVTTCFImport::importTCFString(QVTDocumentImporter &importer, const QString &text,
                                           QVTPrimaryAccount *account)
{
    TextImportUtility reader(text);
    reader.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
    reader.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
    reader.setTransactionTypeNamesMap(TextImportUtility::tcfTransactionTypeNamesMap());
    QVTTCFImportDetail::ReaderAnswer answer(importer, account);
    reader.setDelegate(&answer);
    reader.parse();

    QWidget *window = importer.document() ? importer.document()->windowForSheet() : nullptr;
    return QVTImportProblemsAlert::show(window, reader.problems());
}
