// The household book written by the generator, imported through the QIF
// import, exported, and read back by the project's QIF reader: every
// register holds the same transactions as the file it came from.
#include "PackageTestSupport.h"

#include "QVTExportInfo.h"
#include "QVTExportStepRules.h"
#include "QVTExportWriting.h"
#include "QVTQIFRegisterRows.h"
#include "QVTQIFWriter.h"

#include "QVTQIFImportOperation.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "readers/QIFUtilities.h"
#include "store/ManagedObjectContext.h"

#include "decimal/Decimal.h"
#include "locale/Locale.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One register entry as text, the fields both files carry.
QStringList entriesOf(const QVariantMap &account)
{
    QStringList entries;
    for (const QVariant &value : account.value(QStringLiteral("transactions")).toList()) {
        const QVariantMap t = value.toMap();
        QStringList fields{t.value(QStringLiteral("date")).toDateTime().date().toString(Qt::ISODate),
                           t.value(QStringLiteral("payee")).toString(),
                           t.value(QStringLiteral("amount")).value<mirvo::Decimal>().toString(),
                           t.value(QStringLiteral("category")).toString(),
                           t.value(QStringLiteral("transfer")).toBool() ? QStringLiteral("transfer") : QString()};
        for (const QVariant &split : t.value(QStringLiteral("splits")).toList()) {
            const QVariantMap s = split.toMap();
            fields << s.value(QStringLiteral("category")).toString()
                   << s.value(QStringLiteral("amount")).value<mirvo::Decimal>().toString();
        }
        entries.append(fields.join(QLatin1Char('|')));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

QMap<QString, QStringList> registersOf(const QString &text, const QString &dateFormat, const QTimeZone &zone)
{
    QIFUtilities parser(text, dateFormat);
    parser.setTimeZone(zone);
    parser.setToday(QDate(2026, 6, 1));
    parser.setRemovesTransferTransactions(false);
    parser.beginParsing();
    EXPECT_TRUE(parser.problems().isEmpty());
    QMap<QString, QStringList> registers;
    for (const QVariant &value : parser.registers()) {
        const QVariantMap account = value.toMap();
        const QString name = account.value(QStringLiteral("name")).toString();
        const QStringList entries = entriesOf(account);
        // The account list at the top of an exported file reads as a register of no name and no entries.
        if (!name.isEmpty() || !entries.isEmpty())
            registers.insert(name, entries);
    }
    return registers;
}

// A new document of the folder with the QIF file imported as a new
// document's import does it.
std::shared_ptr<QVTAccountsPackage> importedPackage(const QString &qif, const QString &documentPath,
                                                    const QString &dateFormat)
{
    auto package = makeDocumentPackage();
    mirvo::Error error;
    EXPECT_TRUE(package->writeToURL(documentPath, &error));
    EXPECT_TRUE(package->setupDefaultTransactionTypes(&error));
    auto operation = std::make_shared<QVTQIFImportOperation>();
    operation->setAccountsPackage(package);
    operation->setSourceFilePath(qif);
    operation->setDateFormat(dateFormat);
    operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
    {
        mirvo::OperationQueue queue;
        queue.addOperation(operation);
        operation->waitUntilFinished();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(operation->error()) << operation->error().localizedDescription().toStdString();
    return package;
}

QString generatedHousehold(const QTemporaryDir &folder, const char *count)
{
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                QString::fromLatin1(count), folder.path()});
    EXPECT_TRUE(generator.waitForFinished(300000) && generator.exitCode() == 0);
    return QDir(folder.path()).filePath(QStringLiteral("household.qif"));
}

// The export as it was written before registers were read as rows: every
// register from its line item objects.
QString exportFromObjects(const QVTExportInfo &info, const mirvo::Locale &locale, const QTimeZone &zone)
{
    QVTQIFWriter writer(locale, zone);
    const QList<QVTPrimaryAccount *> &accounts = info.exportAccounts();
    writer.writeQIFDataForAccounts(accounts);
    writer.writeQIFDataForCategories(QVTExportStepRules::activeCategories(info.accountsPackage()));
    for (QVTPrimaryAccount *account : accounts)
        writer.writeQIFDataForLineItems(account->orderedLineItemsBetweenStartDate(info.startDate(), info.endDate()), account);
    writer.writeQIFDataForSecurities({});
    return writer.qifString();
}

} // namespace

TEST(HouseholdRoundTrip, TheSavedRowsWriteByteForByteWhatTheObjectsWrite)
{
    QTemporaryDir folder;
    const QString qif = generatedHousehold(folder, "2000");
    auto package = importedPackage(qif, folder.filePath(QStringLiteral("Household.mirvodoc")), QStringLiteral("MM/dd/yyyy"));
    ASSERT_FALSE(HasFailure());
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    const QTimeZone zone = package->packageCalendar().timeZone();
    const mirvo::Locale locale(QStringLiteral("en_US"));
    {
        // The rows read back through the QIF reader as the file was imported.
        QVTExportInfo info(package.get());
        info.exportAccounts() = package->orderedActiveSourceAccounts();
        ASSERT_TRUE(QVTQIFRegisterRows::read(package->managedObjectContext(), info.exportAccounts(), {}, {}));
        const QString exported = QVTExportWriting::qifText(info, locale, zone).text;
        EXPECT_EQ(registersOf(exported, QStringLiteral("M/d/yy"), zone),
                  registersOf(QIFUtilities::stringFromFileAtPath(qif), QStringLiteral("MM/dd/yyyy"), zone));
    }

    // What the generator leaves out: check numbers, cleared and uncleared
    // entries, notes and memos over two lines, memos of splits, text
    // beyond ASCII, legs made in the same millisecond.
    const QList<QVTPrimaryAccount *> accounts = package->orderedActiveSourceAccounts();
    ASSERT_EQ(accounts.size(), 4);
    int n = 0;
    for (QVTLineItem *line : accounts.first()->orderedLineItems()) {
        QVTTransaction *transaction = line->transaction();
        switch (n++ % 8) {
        case 0: transaction->setCheckNumber(1000 + n); break;
        case 1: line->setCleared(true); break;
        case 2: transaction->setNote(QStringLiteral("two\nlines")); break;
        case 3:
            for (QVTLineItem *leg : line->orderedSiblingLineItems())
                leg->setMemo(QStringLiteral("Split memo\r\nof Caf\u00e9"));
            break;
        case 4: line->setCleared(false); break;
        case 5: transaction->setTitle(QStringLiteral("Payee \u2028 beyond ASCII \u00fc")); break;
        case 6:
            // Legs made in one millisecond: ordered by their ids.
            {
                // Ids against the order the rows were made in.
                int count = 0;
                for (QVTLineItem *leg : transaction->orderedLineItems()) {
                    leg->setDateValue(QStringLiteral("creationTime"), transaction->date());
                    leg->setUniqueID(QStringLiteral("tie-%1-%2").arg(n).arg(9 - count++));
                }
            }
            break;
        default: break;
        }
    }
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    ASSERT_FALSE(package->managedObjectContext()->hasChanges());

    // Open ends, and ends on a day that has entries.
    const QList<QVTLineItem *> checking = accounts.first()->orderedLineItems();
    ASSERT_GT(checking.size(), 100);
    const QDateTime someDay = checking.at(checking.size() / 3)->transaction()->date();
    const QDateTime later = checking.at(2 * checking.size() / 3)->transaction()->date();
    const std::pair<QDateTime, QDateTime> ranges[] = {{{}, {}}, {someDay, {}}, {{}, later}, {someDay, later}, {later, someDay}};
    for (const auto &[start, end] : ranges) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString() + " to " + end.toString(Qt::ISODate).toStdString());
        auto scratch = package->makeScratchPadAccountsPackage();
        QVTExportInfo info(scratch.get());
        info.exportAccounts() = scratch->orderedActiveSourceAccounts();
        info.setStartDate(start);
        info.setEndDate(end);
        ASSERT_TRUE(QVTQIFRegisterRows::read(scratch->managedObjectContext(), info.exportAccounts(), start, end));
        const QString fromRows = QVTExportWriting::qifText(info, locale, zone).text;
        const QString fromObjects = exportFromObjects(info, locale, zone);
        const bool none = start.isValid() && end.isValid() && start >= end;
        EXPECT_EQ(fromObjects.contains(QStringLiteral("\n^\nD")), !none); // entries, or only the lists
        EXPECT_EQ(fromRows, fromObjects);
    }
    // An account named twice is written twice, as the objects write it.
    QVTExportInfo twice(package.get());
    twice.exportAccounts() = {accounts.at(2), accounts.at(0), accounts.at(2)};
    EXPECT_EQ(QVTExportWriting::qifText(twice, locale, zone).text, exportFromObjects(twice, locale, zone));

    // With an unsaved change the objects are read: the rows would not show it.
    accounts.first()->orderedLineItems().first()->transaction()->setTitle(QStringLiteral("Unsaved payee"));
    QVTExportInfo changed(package.get());
    changed.exportAccounts() = accounts;
    EXPECT_FALSE(QVTQIFRegisterRows::read(package->managedObjectContext(), accounts, {}, {}));
    const QString withChange = QVTExportWriting::qifText(changed, locale, zone).text;
    EXPECT_TRUE(withChange.contains(QStringLiteral("\nPUnsaved payee\n")));
    EXPECT_EQ(withChange, exportFromObjects(changed, locale, zone));
}

TEST(HouseholdRoundTrip, EveryRegisterReadsBackAsImported)
{
    QTemporaryDir folder;
    const QString qif = generatedHousehold(folder, "2000");
    auto package = importedPackage(qif, folder.filePath(QStringLiteral("Household.mirvodoc")), QStringLiteral("MM/dd/yyyy"));
    ASSERT_FALSE(HasFailure());

    const QTimeZone zone = package->packageCalendar().timeZone();
    QVTExportInfo info(package.get());
    info.exportAccounts() = package->orderedActiveSourceAccounts();
    ASSERT_EQ(info.exportAccounts().size(), 4);
    const QString exported = QVTExportWriting::qifText(info, mirvo::Locale(QStringLiteral("en_US")), zone).text;

    const QMap<QString, QStringList> original = registersOf(QIFUtilities::stringFromFileAtPath(qif), QStringLiteral("MM/dd/yyyy"), zone);
    const QMap<QString, QStringList> readBack = registersOf(exported, QStringLiteral("M/d/yy"), zone);
    ASSERT_EQ(readBack.keys(), original.keys());
    for (const QString &name : original.keys()) {
        ASSERT_EQ(readBack.value(name).size(), original.value(name).size()) << name.toStdString();
        EXPECT_EQ(readBack.value(name), original.value(name)) << name.toStdString();
    }
}

TEST(HouseholdRoundTrip, CategoriesMadeByTheImportAreIncomeWhereTheFileDepositsAndReadBackSoWithTheirTaxMark)
{
    // The file has no category list: what a category is follows the
    // amounts booked to it. The generator's own totals say which those are.
    QTemporaryDir folder;
    const QString qif = generatedHousehold(folder, "3000");
    QFile expectedFile(QDir(folder.path()).filePath(QStringLiteral("expected.json")));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QJsonObject totals = QJsonDocument::fromJson(expectedFile.readAll()).object().value(QStringLiteral("categories")).toObject();
    ASSERT_EQ(totals.size(), 17);

    auto package = importedPackage(qif, folder.filePath(QStringLiteral("Household.mirvodoc")), QStringLiteral("MM/dd/yyyy"));
    ASSERT_FALSE(HasFailure());
    QStringList income;
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QVTCategory *category = package->categoryForFullName(it.key());
        ASSERT_TRUE(category);
        const bool earned = mirvo::Decimal::fromString(it.value().toString()) > mirvo::Decimal(0);
        EXPECT_EQ(!category->debit(), earned);
        if (!category->debit())
            income.append(it.key());
    }
    EXPECT_EQ(income, (QStringList{QStringLiteral("Bonus"), QStringLiteral("Interest"), QStringLiteral("Salary")}));

    // Nothing of the file is tax related; Salary is marked so by hand.
    for (auto it = totals.begin(); it != totals.end(); ++it)
        EXPECT_FALSE(package->categoryForFullName(it.key())->taxable()) << it.key().toStdString();
    package->categoryForFullName(QStringLiteral("Salary"))->setTaxable(true);

    // The export writes the list with I and E (and T for Salary); a new
    // document made from it takes the kinds and the mark from the list.
    QVTExportInfo info(package.get());
    info.exportAccounts() = package->orderedActiveSourceAccounts();
    const QString exported = QVTExportWriting::qifText(info, mirvo::Locale(QStringLiteral("en_US")),
                                                       package->packageCalendar().timeZone()).text;
    ASSERT_TRUE(exported.contains(QStringLiteral("!Type:Cat\n")));
    const QString exportedPath = folder.filePath(QStringLiteral("exported.qif"));
    {
        QFile out(exportedPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(exported.toUtf8());
    }
    auto readBack = importedPackage(exportedPath, folder.filePath(QStringLiteral("ReadBack.mirvodoc")), QStringLiteral("M/d/yy"));
    ASSERT_FALSE(HasFailure());
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QVTCategory *original = package->categoryForFullName(it.key());
        QVTCategory *copy = readBack->categoryForFullName(it.key());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->debit(), original->debit());
        EXPECT_EQ(copy->taxable(), it.key() == QStringLiteral("Salary"));
    }
}
