#include "entrypoints/QVTTCFImport.h"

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

// Problems listed one by one before the rest are counted.
constexpr int kListedProblems = 10;

} // namespace QVTTCFImportDetail

void QVTTCFImport::joinReader(QVTDocumentImporter::Readers &readers)
{
    readers.importTCFString = [](QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account) {
        importTCFString(importer, text, account);
    };
}

QString QVTTCFImport::descriptionOfProblem(const QVTImportProblem &problem)
{
    if (problem.code == QLatin1String("orphan"))
        return qvtLocalizedString(QStringLiteral("Line %1: the split “%2” has no transaction above it."))
            .arg(problem.line)
            .arg(problem.text);
    const QString what = problem.code == QLatin1String("date") ? qvtLocalizedString(QStringLiteral("date"))
                                                                : qvtLocalizedString(QStringLiteral("amount"));
    return qvtLocalizedString(QStringLiteral("Line %1: the %2 “%3” could not be read."))
        .arg(problem.line)
        .arg(what, problem.text);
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

    const QVTImportProblems &problems = reader.problems();
    if (problems.isEmpty())
        return nullptr;
    QStringList lines;
    for (qsizetype i = 0; i < problems.size() && i < QVTTCFImportDetail::kListedProblems; ++i)
        lines.append(descriptionOfProblem(problems.at(i)));
    if (problems.size() > QVTTCFImportDetail::kListedProblems)
        lines.append(qvtLocalizedString(QStringLiteral("%1 more lines were left out."))
                         .arg(problems.size() - QVTTCFImportDetail::kListedProblems));
    QWidget *window = importer.document() ? importer.document()->windowForSheet() : nullptr;
    const QString message = qvtLocalizedString(QStringLiteral("Some lines of the file could not be read"));
    auto *box = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("TCFImportProblemsAlert"));
    box->setInformativeText(
        qvtLocalizedString(QStringLiteral("They were left out of the import; the other lines are imported."))
        + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    box->setDefaultButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}
