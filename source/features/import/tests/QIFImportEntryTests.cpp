/*
 * Feeds QIF text and files to a document importer and checks what comes out: the registers handed
 * over, the date format sheet, the progress window and the alerts. SetUp builds a saved document
 * with one account and an importer whose last step is a hook that only records, so a finished
 * import shows up as a new entry in the recorded runs. Delivery can come later than the call that
 * starts it, so tests that expect this turn the event loop before they index the runs. Alerts and
 * sheets are found by searching the application's widgets, so a box left open would be found by
 * the next search.
 */
#include "entrypoints/QVTDocumentImporter.h"
#include "entrypoints/QVTImportProblemsAlert.h"
#include "entrypoints/QVTQIFImport.h"
#include "qif/QIFDateFormatSheet.h"
#include "settings/AccountImportAttributes.h"

#include "ImportEntryTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "decimal/Decimal.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"
#include "controls/QVTProgressIndicator.h"
#include "windows/QVTProgressController.h"
#include "windows/QVTProgressWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A saved document with "Checking" selected, and an importer whose QIF
// reader is the real one and whose review records what it was given.
class QIFImportEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = openNewDocumentPackage(home);
        ASSERT_TRUE(document);
        checking = insertAccount(document, QStringLiteral("Checking"), insertUSDollar(document));
        mirvo::Error error;
        ASSERT_TRUE(document->saveDocument(&error));
        // The account was inserted after the document was opened, so the list is reloaded before
        // the account is selected in it.
        document->mainAccountsWindowController()->reloadSourceList();
        document->mainAccountsWindowController()->selectPrimaryAccount(checking);

        QVTDocumentImporter::Readers readers;
        QVTQIFImport::joinReader(readers);
        QVTQIFImport::joinDateFormatGuessing(readers);
        // The hooks are complete before the importer is built from them. This one stands in for
        // the review: it fills both vectors in step, so one index names the same delivery in each
        // of them.
        readers.runImport = [this](const QVariantList &registers, QVTPrimaryAccount *account,
                                   const QString &fileName) {
            runs.push_back({registers, account});
            fileNames.push_back(fileName);
        };
        importer = std::make_unique<QVTDocumentImporter>(document, readers);
    }

    void TearDown() override
    {
        // Boxes are closed while the importer still exists. The importer then goes before the
        // fixture's members do: the hook writes to the two vectors, which are declared after the
        // importer and would otherwise be destroyed ahead of it.
        closeAlerts();
        importer.reset();
    }

    QString writeFile(const QString &name, const QByteArray &bytes) { return writeFileInHome(home, name, bytes); }

    // Turns the event loop once so that a box waiting to be shown can appear, then looks through
    // the top-level widgets and after them through all widgets, which also finds a box embedded in
    // a window. The visibility test skips boxes that are closed but not yet deleted. Returns null
    // when none is open.
    static QMessageBox *openAlert()
    {
        QApplication::processEvents();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }
    // Finishing a box hides it, so the next search passes over it and the loop ends when no
    // visible box is left. Deferred deletions are sent by hand, because processEvents alone does
    // not carry them out when no event loop is running.
    static void closeAlerts()
    {
        while (QMessageBox *box = openAlert())
            box->done(QMessageBox::Ok);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An empty list, a missing key or a value of another type gives an empty map at each step, so
    // a wrong result fails the caller's comparison instead of crashing here.
    static QVariantMap firstTransaction(const QVariantList &registers)
    {
        return registers.value(0).toMap().value(QStringLiteral("transactions")).toList().value(0).toMap();
    }

    TempHome home;
    ScriptedInteraction interaction;
    // The document and the account are plain pointers which the fixture uses but never deletes.
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    std::unique_ptr<QVTDocumentImporter> importer;
    std::vector<std::pair<QVariantList, QVTPrimaryAccount *>> runs;
    std::vector<QString> fileNames;
};

TEST_F(QIFImportEntryTest, AFileWhoseDatesDecideGoesStraightToTheReview)
{
    // The 25 and the 13 stand in second place and cannot be months, so only month-first order fits
    // both dates and no sheet is needed. The byte E9 is é in Latin-1 but not valid UTF-8 before a
    // line end, so the payee also checks that such text is decoded.
    const QString path = writeFile(QStringLiteral("statement.qif"),
                                   "!Type:Bank\nD12/25/05\nT-5.00\nPCaf\xE9\n^\nD1/13/06\nT7\n^\n");
    EXPECT_TRUE(importer->importFileAtPath(path, checking));
    ASSERT_TRUE(waitFor([this] { return !runs.empty(); }));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, checking);
    const QVariantMap first = firstTransaction(runs[0].first);
    EXPECT_EQ(first.value(QStringLiteral("date")).toDateTime().date(), QDate(2005, 12, 25));
    EXPECT_EQ(first.value(QStringLiteral("payee")).toString(), QStringLiteral("Café"));
    // The account keeps a settings record from its first QIF import on.
    EXPECT_TRUE(AccountImportAttributes::recordForAccount(checking));
    EXPECT_TRUE(interaction.errors.empty());
}

TEST_F(QIFImportEntryTest, TheAccountsSavedFormatComesBeforeTheGuess)
{
    // The date 01/02/05 fits both orders: month first it is January 2, day first it is February 1.
    // Without a saved format the file would be undecided, so the expected February 1 can only come
    // from the format stored here.
    AccountImportAttributes::recordForAccountCreatingIfNeeded(checking)->setQifCustomDateFormat(QStringLiteral("d/M/yy"));
    const QString path = writeFile(QStringLiteral("statement.qif"), "!Type:Bank\nD01/02/05\nT-5\n^\n");
    EXPECT_TRUE(importer->importFileAtPath(path, checking));
    ASSERT_TRUE(waitFor([this] { return !runs.empty(); }));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(firstTransaction(runs[0].first).value(QStringLiteral("date")).toDateTime().date(), QDate(2005, 2, 1));
}

// A file read on a queue thread: the progress window is up until the
// registers arrive, which they do once, through the event loop; a reading
// whose account or importer went meanwhile delivers nothing anywhere.
TEST_F(QIFImportEntryTest, AReadingInTheBackgroundShowsItsProgressUntilTheRegistersArrive)
{
    const QString text = QStringLiteral("!Type:Bank\nD12/25/05\nT-5.00\nPShop\n^\nD1/13/06\nT7\n^\n");
    // The guarded pointer turns null when the controller is deleted, which is how this test sees
    // the progress window go without touching freed memory.
    const QPointer<QVTProgressController> progress = QVTQIFImport::readQIFStringInBackground(*importer, text, checking);
    ASSERT_TRUE(progress);
    // Nothing arrives before the event loop turns.
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(progress->window()->isVisible());
    EXPECT_EQ(progress->message(), QStringLiteral("Preparing Transactions"));
    EXPECT_TRUE(progress->progressIndicator()->isIndeterminate());
    saveScreenshot(progress->window(), QStringLiteral("import-preparing-transactions"));

    ASSERT_TRUE(waitFor([this] { return !runs.empty(); }));
    // The controller may still be waiting for its deferred deletion when the registers arrive, so
    // that is carried out before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(progress.isNull());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, checking);
    EXPECT_EQ(firstTransaction(runs[0].first).value(QStringLiteral("payee")).toString(), QStringLiteral("Shop"));

    // The account deleted while its file is read.
    QVTPrimaryAccount *savings = insertAccount(document, QStringLiteral("Savings"), checking->currency());
    const QPointer<QVTProgressController> orphan = QVTQIFImport::readQIFStringInBackground(*importer, text, savings);
    // The account goes before the event loop has turned, so the reading cannot have delivered yet.
    // The wait below sends deferred deletions on each pass, since the controller has to disappear
    // even though no registers arrive.
    document->accountsPackage()->managedObjectContext()->deleteObject(savings);
    EXPECT_TRUE(waitFor([&orphan] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return orphan.isNull();
    }));
    // The importer gone while reading: its window goes with it.
    const QPointer<QVTProgressController> unowned = QVTQIFImport::readQIFStringInBackground(*importer, text, checking);
    importer.reset();
    // Checked without turning the event loop: destroying the importer has to take the controller
    // with it at once, not through a later deletion.
    EXPECT_TRUE(unowned.isNull());
    // The condition is never true, so this waits out its whole limit and gives a late delivery
    // time to arrive. The count staying at 1 shows that neither the deleted account's reading nor
    // the destroyed importer's reached the hook.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(QIFImportEntryTest, UndecidedDatesAskThePersonOnTheSheet)
{
    // No number in 01/02/05 or 03/04/05 is above 12, so both orders fit every date and the file
    // cannot decide. The call then returns the sheet and delivers nothing until it is answered.
    QIFDateFormatSheet *sheet = QVTQIFImport::importQIFString(
        *importer, QStringLiteral("!Type:Bank\nD01/02/05\nT-5\n^\nD03/04/05\nT-6\n^\n"), checking);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(sheet->exampleLabel()->text(), QStringLiteral("01/02/05"));
    EXPECT_TRUE(sheet->customFormatField()->isHidden());
    const int dayFirst = sheet->datePopup()->findText(QStringLiteral("dd/mm/yy"));
    // The search gives -1 when the entry is missing, so the test stops here before using it as an
    // index.
    ASSERT_GE(dayFirst, 0);
    sheet->datePopup()->setCurrentIndex(dayFirst);
    // Setting the index from code does not emit activated, which Qt sends only for a person's
    // choice, so the signal is emitted by hand to make the sheet react. The popup's dd/mm/yy then
    // becomes the parser's d/M/yy.
    emit sheet->datePopup()->activated(dayFirst);
    EXPECT_EQ(sheet->parser().dateFormat(), QStringLiteral("d/M/yy"));
    sheet->saveSettings();
    EXPECT_EQ(AccountImportAttributes::recordForAccount(checking)->qifCustomDateFormat(), QStringLiteral("d/M/yy"));
    saveScreenshot(sheet, QStringLiteral("qif-date-format-sheet"));

    sheet->continueButton()->click();
    ASSERT_TRUE(waitFor([this] { return !runs.empty(); }));
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, checking);
    // With day first, 01/02/05 is February 1; month first would have given January 2.
    EXPECT_EQ(firstTransaction(runs[0].first).value(QStringLiteral("date")).toDateTime().date(), QDate(2005, 2, 1));
}

TEST_F(QIFImportEntryTest, TheCustomEntryShowsItsFieldAndCancellingDeliversNothing)
{
    // The import starts without an account here, and the sheet still has to open for an undecided
    // date.
    QIFDateFormatSheet *sheet =
        QVTQIFImport::importQIFString(*importer, QStringLiteral("!Type:Bank\nD01.02.05\nT-5\n^\n"), nullptr);
    ASSERT_TRUE(sheet);
    // The custom entry is found by its tag and not by its label, so the test does not depend on
    // the wording in the popup.
    const int custom = sheet->datePopup()->findData(ImportDateFormatDescriptions::kCustomEntryTag);
    sheet->datePopup()->setCurrentIndex(custom);
    emit sheet->datePopup()->activated(custom);
    EXPECT_FALSE(sheet->customFormatField()->isHidden());
    // The watch is set before cancelling, because the plain pointer may no longer be used once the
    // sheet is deleted.
    const QPointer<QIFDateFormatSheet> watched(sheet);
    sheet->cancel();
    // The sheet and its parser are gone, so nothing can be delivered later.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(runs.empty());
}

TEST_F(QIFImportEntryTest, RecordsLeftOutAreListedInAnAlert)
{
    QVTQIFImport::importQIFString(*importer, QStringLiteral("!Type:Bank\nD12/25/05\nT-5\n^\nD13/45/05\nT-1\n^\n"
                                                            "D1/3/05\nTnone\n^\n"),
                                  checking);
    // There is no wait before this check: with dates that decide, importing a string hands its
    // registers over before the call returns.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first.value(0).toMap().value(QStringLiteral("transactions")).toList().size(), 1);
    QMessageBox *alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("2 records could not be read and were left out."));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Line 5: the date \u201C13/45/05\u201D could not be read.\n"
                                                       "Line 9: the amount \u201Cnone\u201D holds no number."));
    saveScreenshot(alert, QStringLiteral("import-problems-alert"));
}

TEST_F(QIFImportEntryTest, ACSVDateColumnIsReadInTheFormatItsDatesDecide)
{
    // 03/04/2005 alone fits both orders, but the 25 in the second row can only be a day. The order
    // is decided for the column as a whole, so the earlier row is read as April 3 and not as March
    // 4.
    const QList<QStringList> rows = {{QStringLiteral("03/04/2005"), QStringLiteral("Shop"), QStringLiteral("-1.00")},
                                     {QStringLiteral("25/04/2005"), QStringLiteral("Shop"), QStringLiteral("-2.00")}};
    QList<QVariantMap> delivered;
    // The callback writes to a local variable and is checked right after the call, so the rows
    // have to be delivered before it returns.
    importer->csvSetupDidEnd(rows, QList<int>{1, 2, 5}, checking,
                             [&delivered](const QList<QVariantMap> &items, const QVTImportProblems &) { delivered = items; });
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0].value(QStringLiteral("date")).toDateTime().date(), QDate(2005, 4, 3));
    EXPECT_EQ(delivered[1].value(QStringLiteral("date")).toDateTime().date(), QDate(2005, 4, 25));
}

// The review labels a register no account takes by the file's name, which
// reaches it on every road, also after the date sheet was answered.
TEST_F(QIFImportEntryTest, TheFilesNameTravelsWithItsRegisters)
{
    const QString decided = writeFile(QStringLiteral("household.qif"), "!Type:Bank\nD12/25/05\nT-5.00\n^\n");
    // The same decided file goes in by both entry calls, and an undecided one follows. Its ending
    // in capitals must still lead to the QIF reader.
    importer->importChosenFile(decided, checking);
    EXPECT_TRUE(importer->importFileAtPath(decided, checking));
    const QString undecided = writeFile(QStringLiteral("later.QIF"), "!Type:Bank\nD01/02/05\nT-5\n^\n");
    EXPECT_TRUE(importer->importFileAtPath(undecided, checking));
    QIFDateFormatSheet *sheet = nullptr;
    // The file was dispatched by path, so the sheet is not returned to the test and has to be
    // looked for among the top-level widgets while the event loop turns.
    waitFor([&sheet] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<QIFDateFormatSheet *>(widget))
                sheet = found;
        return sheet != nullptr;
    });
    ASSERT_TRUE(sheet);
    // The importer's own file name is already empty while the sheet is open. The name must
    // therefore be kept with the pending import, since reading it from the importer when the sheet
    // is answered would give an empty one.
    EXPECT_TRUE(importer->importFileName().isEmpty()) << "only while a file is dispatched";
    sheet->continueButton()->click();
    ASSERT_TRUE(waitFor([this] { return runs.size() == 3; }));
    EXPECT_EQ(fileNames, (std::vector<QString>{QStringLiteral("household.qif"), QStringLiteral("household.qif"),
                                               QStringLiteral("later.QIF")}));
}

TEST_F(QIFImportEntryTest, AnUnreadableFileIsReportedAndImportsNothing)
{
    // The file is never written. The call still returns true, so its result does not tell whether
    // anything was imported; the failure shows only in the recorded errors.
    EXPECT_TRUE(importer->importFileAtPath(home.path(QStringLiteral("gone.qif")), checking));
    ASSERT_EQ(interaction.errors.size(), 1u);
    EXPECT_EQ(interaction.errors[0].domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(interaction.errors[0].code(), 260);
    EXPECT_TRUE(runs.empty());
}

TEST_F(QIFImportEntryTest, AFileThatIsNotWhatItsNameSaysIsRefusedInOneSentence)
{
    // A real picture's bytes (the start of a PNG with its binary header and
    // chunk), a text without any QIF record, a picture named as an OFX
    // statement and as CSV; on both roads in.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000010000000100806000000"
                                         "1ff3ff610000001974455874536f6674776172650041646f626520496d61");
    // The step of 37 is odd, so the 64 added bytes all differ. They run 0, 37, 74, 111, 148 and so
    // on, and mix control bytes with values above 127.
    for (int i = 0; i < 64; ++i)
        png.append(char(i * 37 % 256));
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *sentence;
    } cases[] = {
        {"picture.qif", png, "\u201Cpicture.qif\u201D is not a QIF file."},
        {"notes.qif", "Dear bank,\nplease send my statements.\n", "\u201Cnotes.qif\u201D is not a QIF file."},
        {"picture.ofx", png, "\u201Cpicture.ofx\u201D is not an OFX file."},
        {"picture.csv", png, "\u201Cpicture.csv\u201D is not a CSV file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        // Both entry calls have to refuse each file with the same alert, which makes eight
        // refusals for the four cases.
        for (const bool chosen : {true, false}) {
            if (chosen)
                importer->importChosenFile(path, checking);
            else
                EXPECT_TRUE(importer->importFileAtPath(path, checking));
            QMessageBox *alert = openAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->objectName(), QStringLiteral("notAnImportFileAlert"));
            EXPECT_EQ(alert->text(), QString::fromUtf8(c.sentence));
            EXPECT_TRUE(alert->informativeText().isEmpty());
            // The box is closed before the next pass; otherwise the search would find this one
            // again and the next check would not be about its own file.
            closeAlerts();
            for (QWidget *widget : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<QIFDateFormatSheet *>(widget) && widget->isVisible()) << "no date sheet";
        }
    }
    EXPECT_TRUE(runs.empty());

    // A QIF without a header, records only, is still read.
    const QString plain = writeFile(QStringLiteral("plain.qif"), "D12/25/05\nT-5.00\n^\n");
    EXPECT_TRUE(importer->importFileAtPath(plain, checking));
    // The alert is null when none is open, so its name is read only after that has been checked.
    EXPECT_FALSE(openAlert() && openAlert()->objectName() == QStringLiteral("notAnImportFileAlert"));
}

// A file of lists only (memorized transactions, classes, categories) has
// nothing to import: one sentence says so, with no date sheet and no review.
TEST_F(QIFImportEntryTest, AFileWithNothingToImportSaysSo)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"memorized.qif", "!Type:Memorized\nKC\nT-12.00\nPRent\n^\n"},
        {"classes.qif", "!Type:Class\nNBusiness\nDWork\n^\nNHome\n^\n"},
        {"categories.qif", "!Type:Cat\nNFood\nE\n^\n!Type:Memorized\nPRent\nT-1\n^\n"},
        {"accounts.qif", "!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\nNVisa\nTCCard\n^\n!Clear:AutoSwitch\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        importer->importChosenFile(path, checking);
        // Nothing will be delivered here, so the wait is for the alert and not for a run.
        ASSERT_TRUE(waitFor([] { return openAlert() != nullptr; }));
        QMessageBox *alert = openAlert();
        EXPECT_EQ(alert->objectName(), QStringLiteral("nothingToImportAlert"));
        EXPECT_EQ(alert->text(), QString::fromUtf8("\u201C%1\u201D holds no transactions to import.").arg(QString::fromLatin1(c.name)));
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QIFDateFormatSheet *>(widget) && widget->isVisible()) << "no date sheet";
        closeAlerts();
    }
    EXPECT_TRUE(runs.empty());
}

// The sections the reader does not import are named in the alert that lists
// what was left out; the transactions beside them come in.
TEST_F(QIFImportEntryTest, SectionsLeftOutAreNamedInTheAlert)
{
    const QString path = writeFile(QStringLiteral("mixed.qif"),
                                   "!Type:Class\nNBusiness\n^\n"
                                   "!Type:Bank\nD12/25/05\nT-5.00\nPCafe\n^\n"
                                   "!Type:Memorized\nKC\nT-12.00\nPRent\n^\n");
    importer->importChosenFile(path, checking);
    ASSERT_TRUE(waitFor([this] { return !runs.empty(); }));
    ASSERT_EQ(runs.size(), 1u);
    // The class section comes first in the file, yet the first register holds the bank
    // transaction, so a skipped section must not leave an empty register ahead of it.
    EXPECT_EQ(firstTransaction(runs[0].first).value(QStringLiteral("payee")).toString(), QStringLiteral("Cafe"));
    QMessageBox *alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("2 records could not be read and were left out."));
    EXPECT_EQ(alert->informativeText(),
              QString::fromUtf8("Line 1: the \u201C!Type:Class\u201D records are not imported.\n"
                                "Line 9: the \u201C!Type:Memorized\u201D records are not imported."));
}

} // namespace
