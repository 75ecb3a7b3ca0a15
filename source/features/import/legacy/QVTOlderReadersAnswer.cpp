/*
 * Passes the registers of two older readers on to the document's importer, with the account given
 * at construction.
 */
#include "legacy/QVTOlderReadersAnswer.h"

#include "entrypoints/QVTDocumentImporter.h"

#include "routing/QVTQIFRegisterRouting.h"

QVTOlderReadersAnswer::QVTOlderReadersAnswer(QVTDocumentImporter *importer, QVTPrimaryAccount *account)
    : m_importer(importer), m_account(account)
{
}

void QVTOlderReadersAnswer::csvUtilities(CSVUtilities &, const QVariantList &registers)
{
    // The guarded pointer is null once the importer is destroyed, so a late answer is dropped.
    if (!m_importer)
        return;
    // A file of only its header opens no empty review: one sentence says so.
    if (!QVTQIFRegisterRouting::holdsTransactions(registers)) {
        m_importer->showNothingToImportAlert(m_importer->importFileName());
        return;
    }
    m_importer->readerDidFinishParsingRegisters(registers, m_account);
}

void QVTOlderReadersAnswer::qfxUtilities(QFXUtilities &, const QVariantList &registers)
{
    // Unlike the CSV answer, this one hands the registers on without looking for transactions in
    // them.
    if (m_importer)
        m_importer->readerDidFinishParsingRegisters(registers, m_account);
}
