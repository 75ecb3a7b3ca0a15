#pragma once

#include "legacy/CSVUtilities.h"
#include "readers/QFXUtilities.h"

#include <QPointer>

class QVTDocumentImporter;
class QVTPrimaryAccount;

// The document's answer to the older CSV importer and the older QFX reader
// (csvUtilities:finishedParsingTransactions: and
// qfxUtilities:finishedParsingTransactions:): their registers go to the
// review like every reader's, for the account the import was started for.
class QVTOlderReadersAnswer : public CSVUtilitiesDelegate, public QFXUtilitiesDelegate
{
public:
    QVTOlderReadersAnswer(QVTDocumentImporter *importer, QVTPrimaryAccount *account);

    void csvUtilities(CSVUtilities &importer, const QVariantList &registers) override;
    void qfxUtilities(QFXUtilities &reader, const QVariantList &registers) override;

private:
    QPointer<QVTDocumentImporter> m_importer;
    QVTPrimaryAccount *m_account;
};
