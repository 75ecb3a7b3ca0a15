// The household book written by the generator, imported through the QIF
// import, exported, and read back by the project's QIF reader: every
// register holds the same transactions as the file it came from.
#include "PackageTestSupport.h"

#include "QVTExportInfo.h"
#include "QVTExportWriting.h"

#include "QVTQIFImportOperation.h"
#include "readers/QIFUtilities.h"

#include "decimal/Decimal.h"
#include "locale/Locale.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace

TEST(HouseholdRoundTrip, EveryRegisterReadsBackAsImported)
{
    QTemporaryDir folder;
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                QStringLiteral("2000"), folder.path()});
    ASSERT_TRUE(generator.waitForFinished(300000) && generator.exitCode() == 0);
    const QString qif = QDir(folder.path()).filePath(QStringLiteral("household.qif"));

    auto package = makeDocumentPackage();
    mirvo::Error error;
    ASSERT_TRUE(package->writeToURL(folder.filePath(QStringLiteral("Household.mirvodoc")), &error));
    ASSERT_TRUE(package->setupDefaultTransactionTypes(&error));
    auto operation = std::make_shared<QVTQIFImportOperation>();
    operation->setAccountsPackage(package);
    operation->setSourceFilePath(qif);
    operation->setDateFormat(QStringLiteral("MM/dd/yyyy"));
    operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
    {
        mirvo::OperationQueue queue;
        queue.addOperation(operation);
        operation->waitUntilFinished();
    }
    QCoreApplication::processEvents();
    ASSERT_FALSE(operation->error()) << operation->error().localizedDescription().toStdString();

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
