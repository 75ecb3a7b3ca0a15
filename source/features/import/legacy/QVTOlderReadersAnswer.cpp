#include "legacy/QVTOlderReadersAnswer.h"

#include "entrypoints/QVTDocumentImporter.h"

QVTOlderReadersAnswer::QVTOlderReadersAnswer(QVTDocumentImporter *importer, QVTPrimaryAccount *account)
    : m_importer(importer), m_account(account)
{
}

void QVTOlderReadersAnswer::csvUtilities(CSVUtilities &, const QVariantList &registers)
{
    if (m_importer)
        m_importer->readerDidFinishParsingRegisters(registers, m_account);
}

void QVTOlderReadersAnswer::qfxUtilities(QFXUtilities &, const QVariantList &registers)
{
    if (m_importer)
        m_importer->readerDidFinishParsingRegisters(registers, m_account);
}
