/*
 * Checks the road of tab-separated bank text from a file to the recording review hook, and the
 * older CSV and QFX readers that reach the same hook through a delegate. SetUp builds a saved
 * document with a euro account and an importer; a finished import adds one entry to the recorded
 * runs. The last test needs none of this and only compares the sentences written for lines that
 * were left out.
 */
#include "entrypoints/QVTImportProblemsAlert.h"
#include "entrypoints/QVTTCFImport.h"
#include "legacy/QVTOlderReadersAnswer.h"

#include "ImportEntryTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A saved document with one account, and an importer whose TCF hook is the
// reader's and whose review records what it was handed.
class TCFImportEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = openNewDocumentPackage(home);
        ASSERT_TRUE(document);
        checking = insertAccount(document, QStringLiteral("Compte"),
                                 insertCurrency(document, QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€")));
        mirvo::Error error;
        ASSERT_TRUE(document->saveDocument(&error));

        QVTDocumentImporter::Readers readers;
        QVTTCFImport::joinReader(readers);
        // The file name is ignored here; only the registers and their account are kept.
        readers.runImport = [this](const QVariantList &registers, QVTPrimaryAccount *account, const QString &) {
            runs.push_back({registers, account});
        };
        importer = std::make_unique<QVTDocumentImporter>(document, readers);
    }

    void TearDown() override
    {
        // Pending events are handled first so that a box about to open is caught too. Each
        // finished box gives way to the next modal one, and the loop stops when the active modal
        // widget is not a message box. The importer goes last, after the boxes.
        QApplication::processEvents();
        while (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        importer.reset();
    }

    QString writeFile(const QString &name, const QByteArray &bytes) { return writeFileInHome(home, name, bytes); }

    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    std::unique_ptr<QVTDocumentImporter> importer;
    std::vector<std::pair<QVariantList, QVTPrimaryAccount *>> runs;
};

TEST_F(TCFImportEntryTest, aBankTextFileReachesTheReviewWithItsLeftOutLinesListed)
{
    const QByteArray text = QStringLiteral("Date\tLibellé\tRef\tCatégorie\tNote\tType\tMontant\r\n"
                                           "25/12/05\tMarché\t\tAlimentation\t\tPrélèvement\t-12,50\r\n"
                                           "13/45/05\tX\t\t\t\t\t1\r\n")
                                .toUtf8();
    ASSERT_TRUE(importer->importFileAtPath(writeFile(QStringLiteral("releve.txt"), text), checking));

    // The alert is already up when the import call has returned, so it is opened without blocking.
    // It is dismissed before the wait for the registers.
    auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("Line 3: the date “13/45/05” could not be read.")))
        << alert->informativeText().toStdString();
    saveScreenshot(alert, QStringLiteral("tcf-import-problems"));
    alert->done(QMessageBox::Ok);

    ASSERT_TRUE(QTest::qWaitFor([this] { return !runs.empty(); }, 3000));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().second, checking);
    const QVariantList transactions =
        runs.front().first.value(0).toMap().value(QStringLiteral("transactions")).toList();
    ASSERT_EQ(transactions.size(), 1);
    const QVariantMap transaction = transactions.first().toMap();
    EXPECT_EQ(transaction.value(QStringLiteral("payee")).toString(), QStringLiteral("Marché"));
    // The French type name in the row has to arrive as the type POS, not as the bank's own word.
    EXPECT_EQ(transaction.value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("POS"));
    // The amount -12,50 is compared as a decimal value, so the comma must be read as the decimal
    // sign.
    EXPECT_EQ(transaction.value(QStringLiteral("amount")).value<mirvo::Decimal>(), mirvo::Decimal::fromString(u"-12.5"));
}

TEST_F(TCFImportEntryTest, theOlderReadersAnswerToTheReviewForTheirAccount)
{
    // Both readers point to this object as their delegate. It is declared before them and so
    // outlives them.
    QVTOlderReadersAnswer answer(importer.get(), checking);
    CSVUtilities csv;
    csv.setDelegate(&answer);
    csv.setCSVString(QStringLiteral("12/25/05,Grocer,-20,food\n"));
    csv.parseCSVString(); // not up as a sheet: it answers at once

    QFXUtilities qfx;
    qfx.setDelegate(&answer);
    // The date, amount and name tags are not closed, as the SGML form of OFX allows, and the name
    // holds an escaped ampersand that has to arrive as a plain one.
    qfx.setQFXString(QStringLiteral("<OFX><STMTTRN><DTPOSTED>20051225<TRNAMT>-5<NAME>Caf&amp;e</STMTTRN></OFX>"));
    EXPECT_TRUE(qfx.beginParsing());

    ASSERT_TRUE(QTest::qWaitFor([this] { return runs.size() == 2; }, 3000));
    for (const auto &[registers, account] : runs) {
        EXPECT_EQ(account, checking);
        EXPECT_EQ(registers.value(0).toMap().value(QStringLiteral("transactions")).toList().size(), 1);
    }
    // The QFX text was started second, so its registers are expected in the last run.
    const QVariantMap fromQFX = runs.back().first.value(0).toMap().value(QStringLiteral("transactions")).toList().value(0).toMap();
    EXPECT_EQ(fromQFX.value(QStringLiteral("payee")).toString(), QStringLiteral("Caf&e"));
}

TEST_F(TCFImportEntryTest, describesEveryKindOfLeftOutLine)
{
    const struct
    {
        // A problem holds the line number, the kind and the text as it was read. The kind picks
        // the sentence, and the text is quoted unchanged, even with a tab inside it.
        QVTImportProblem problem;
        const char *description;
    } cases[] = {
        {{7, QStringLiteral("date"), QStringLiteral("13/45/05")}, "Line 7: the date “13/45/05” could not be read."},
        {{2, QStringLiteral("amount"), QStringLiteral("abc")}, "Line 2: the amount “abc” holds no number."},
        {{4, QStringLiteral("orphan"), QStringLiteral("Fleurs\tX")}, "Line 4: the split “Fleurs\tX” has no transaction above it."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QVTImportProblemsAlert::descriptionOfProblem(c.problem), QString::fromUtf8(c.description));
}

} // namespace
