/*
 * Fills a package owned by the caller with what a new document needs and saves it through the
 * caller's SaveAs. An empty document takes buildEmptyDocument() alone. A QIF document needs a date
 * format, the shell from prepareQIFShell() and the operation from makeQIFImportOperation(), which
 * is returned configured but not started. Failures of the transaction types or of a save end a
 * build with false.
 */
#include "QVTNewDocumentBuilder.h"

#include "QVTNewDocumentCategories.h"

#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "primary/QVTCurrency.h"
#include "readers/QVTQIFDateFormatParser.h"

#include <QLoggingCategory>

using mirvo::Error;

namespace QVTNewDocumentBuilder {

namespace {

// A document without any currency could hold no transaction: with none
// chosen (a locale without a region proposes none) it is kept in US dollars.
QVTCurrencyInfo currencyOf(const QVTNewDocumentSetupInfo &info)
{
    if (info.currencyInfo)
        return *info.currencyInfo;
    return {QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")};
}

void insertCurrency(QVTAccountsPackage &package, const QVTNewDocumentSetupInfo &info)
{
    const QVTCurrencyInfo currency = currencyOf(info);
    // Looked up first so that a currency the package already holds is reused instead of being
    // inserted again.
    QVTCurrency *made = package.currencyForCurrencyCode(currency.code);
    Error error;
    if (!made)
        made = package.insertNewCurrency(currency.code, currency.name, currency.symbol, &error);
    if (!made) {
        // A currency that cannot be added is logged only: the callers get no sign of it and go on,
        // and the display currency stays unset by this function.
        qWarning() << "new document: the currency" << currency.code << "was not added:" << error.localizedDescription();
        return;
    }
    // The currency chosen for the document is the one new accounts propose.
    package.setDisplayCurrency(made);
}

} // namespace

bool buildEmptyDocument(QVTAccountsPackage &package, const QVTNewDocumentSetupInfo &info, const SaveAs &saveAs,
                        Error *error)
{
    insertCurrency(package, info);
    if (info.makeHomeCategories)
        qvtSetupDefaultHomeCategories(package);
    if (info.makeBusinessCategories)
        qvtSetupDefaultBusinessCategories(package);
    // The save comes last and is skipped when the transaction types fail, so the file written at
    // the save path already holds the currency and categories made above.
    if (!package.setupDefaultTransactionTypes(error) || !saveAs(info.savePath, error))
        return false;
    // The document's own id is there from the start, on disk.
    qvtDocumentAttributes(&package);
    return true;
}

QString dateFormatForQIFFile(const QString &path)
{
    return QVTQIFDateFormatParser::fromFileAtPath(path).formatByParsing();
}

bool prepareQIFShell(QVTAccountsPackage &package, const QVTNewDocumentSetupInfo &info, const SaveAs &saveAs,
                     Error *error)
{
    // Here the first save comes before the currency is settled, and the category choices in the
    // setup info are not consulted.
    if (!package.setupDefaultTransactionTypes(error) || !saveAs(info.savePath, error))
        return false;
    qvtDocumentAttributes(&package);
    if (!package.defaultCurrencyCreate(false))
        insertCurrency(package, info);
    // The save-as above ran before the currency was inserted, so this second save is what brings
    // it to disk.
    return package.save(error);
}

std::shared_ptr<QVTQIFImportOperation> makeQIFImportOperation(const std::shared_ptr<QVTAccountsPackage> &package,
                                                              const QVTNewDocumentSetupInfo &info,
                                                              const QString &dateFormat)
{
    // Checked only in builds with assertions enabled. Callers must bring a format, either the one
    // the file settles on or the user's answer from the date sheet.
    Q_ASSERT_X(!dateFormat.isEmpty(), "source/features/newdocument/QVTNewDocumentProgressViewController",
               "we need a date format to parse the qif");
    auto operation = std::make_shared<QVTQIFImportOperation>();
    // Only the Essentials option cuts names, to 31 characters; for other sources the operation
    // keeps its own setting.
    if (info.sourceFileOption == QVTNewDocumentEssentials)
        operation->setMaxAccountNameLength(kEssentialsMaxAccountNameLength);
    operation->setSourceFilePath(info.sourceFilePath);
    operation->setDateFormat(dateFormat);
    operation->setAccountsPackage(package);
    operation->setDefaultCurrencyInfo(currencyOf(info));
    return operation;
}

} // namespace QVTNewDocumentBuilder
