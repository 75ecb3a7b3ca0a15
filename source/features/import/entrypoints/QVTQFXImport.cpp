#include "entrypoints/QVTQFXImport.h"

#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"
#include "QVTOFXLogging.h"

#include "primary/QVTAccountModelErrors.h"

#include <QMessageBox>

namespace QVTQFXImportDetail {

// Nothing a statement file holds came out of the parse: the file is no OFX
// at all, though it parsed without an error (text without markup does).
bool holdsNoStatement(QVTOFXParser &parser)
{
    return parser.signOnInfo().isEmpty() && parser.accounts().isEmpty() && parser.bankTransactions().isEmpty()
        && parser.investmentTransactions().isEmpty();
}

QList<QVariantMap> dictionaries(const QVariantList &list)
{
    QList<QVariantMap> items;
    items.reserve(list.size());
    for (const QVariant &item : list)
        items.append(item.toMap());
    return items;
}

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

// One review pane per account with transactions, without balance
// information: a file's balances cannot be told apart by pane.
void showPanesForAccounts(QVTDocumentImporter &importer, const QVariantList &accounts, QVTPrimaryAccount *account)
{
    auto *windows = importer.findChild<QVTDocumentImportWindows *>();
    if (!windows)
        windows = QVTDocumentImportWindows::install(importer);
    MultiViewImportController *review = windows->multiViewImportController();
    if (!review)
        return;
    windows->showImportWindow();
    for (const QVariant &entry : accounts) {
        const QVariantMap statementAccount = entry.toMap();
        const QList<QVariantMap> transactions = dictionaries(statementAccount.value(QVTOFXTransactions).toList());
        if (transactions.isEmpty())
            continue;
        ImportController *pane = review->showImportPaneForLineItems(transactions, std::nullopt, account);
        const QString type = statementAccount.value(QStringLiteral("ACCTTYPE")).toString().trimmed();
        if (!type.isEmpty())
            review->setTabLabel(pane, type);
    }
}

} // namespace QVTQFXImportDetail

void QVTQFXImport::joinReader(QVTDocumentImporter::Readers &readers, DownloadDelivery delivery)
{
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
    QVTOFXParser parser(data, QVTImportFileRoute::textEncodingOf(encoding));
    if (!parser.isValidOFX())
        return showUnreadableFileAlert(importer, qvtLocalizedString(QStringLiteral("It is a web page, not a statement.")));
    parser.setPutTransactionsIntoAccounts(true);
    parser.parse();
    // Half a statement is not imported: the person would take the rest for gone.
    if (!parser.parseError().isNull()) {
        qCWarning(qvtOFXLog) << "Could not read the statement file:" << parser.parseError().localizedDescription();
        return showUnreadableFileAlert(importer, parser.parseError().localizedDescription());
    }
    if (holdsNoStatement(parser))
        return showUnreadableFileAlert(importer,
                                       qvtLocalizedString(QStringLiteral("It holds no OFX or QFX statement.")));

    mirvo::Error mappingError;
    const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::builtIn(&mappingError);
    if (!mappingError.isNull())
        return showUnreadableFileAlert(importer, mappingError.localizedDescription());
    parser.convertParsedOFXInfoUsingKeyMappingDictionary(mapping);

    const QVariantList accounts = parser.accounts();
    if (accounts.size() <= 1) {
        if (delivery)
            delivery(importer, parser.finalParsedOFXInfo().value(QVTOFXFinalTransactions).toList(),
                     parser.balanceInfo().value_or(QVariantMap()), account);
        return nullptr;
    }
    showPanesForAccounts(importer, accounts, account);
    return nullptr;
}
