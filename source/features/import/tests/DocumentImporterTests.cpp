/*
 * Exercises the document importer from file choice to delivered transactions, with recording
 * functions in place of the real readers. The fixture saves a document with two accounts, selects
 * one and hands the importer those readers; each test then compares what they were given with the
 * file it wrote. Alerts, presented errors and the delayed review are observed from outside, so
 * several tests run the event loop before they look. Tests that pass the account not selected show
 * that an explicit account wins over the selection.
 */
#include "entrypoints/QVTDocumentImporter.h"

#include "ImportEntryTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "locale/Locale.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using QVTImportFileRoute::Encoding;

// What the readers were handed, in order.
struct ReaderCall
{
    QString reader;
    QString text;
    // Points at an account of the fixture's document, so tests can compare by identity; the record
    // does not own it.
    QVTPrimaryAccount *account = nullptr;
};

// A saved document on disk with two accounts, its main window showing
// "Checking", and an importer whose readers record their calls.
class DocumentImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = openNewDocumentPackage(home);
        ASSERT_TRUE(document);
        QVTCurrency *usd = insertUSDollar(document);
        checking = insertAccount(document, QStringLiteral("Checking"), usd);
        savings = insertAccount(document, QStringLiteral("Savings"), usd);
        mirvo::Error error;
        // The save is a precondition of most tests: import() on a document that was never saved
        // stops at an alert.
        ASSERT_TRUE(document->saveDocument(&error));
        // Reloading comes first so that the source list knows the new accounts before one of them
        // is selected.
        document->mainAccountsWindowController()->reloadSourceList();
        document->mainAccountsWindowController()->selectPrimaryAccount(checking);
        ASSERT_EQ(document->selectedAccount(), checking);
        importer = std::make_unique<QVTDocumentImporter>(document, recordingReaders());
    }

    void TearDown() override
    {
        // Alerts left open by a test are closed while the importer still exists, so that none
        // stays modal for the next test.
        closeAlerts();
        importer.reset();
    }

    QVTDocumentImporter::Readers recordingReaders()
    {
        QVTDocumentImporter::Readers readers;
        // Makes a reader that stores its name, text and account instead of parsing. The name is
        // kept as a bare pointer, which is sound because the callers pass string literals.
        auto record = [this](const char *reader) {
            return [this, reader](QVTDocumentImporter &, const QString &text, QVTPrimaryAccount *account) {
                calls.push_back({QString::fromLatin1(reader), text, account});
            };
        };
        readers.importQIFString = record("qif");
        readers.importCSVString = record("csv");
        readers.importTCFString = record("tcf");
        // The QFX reader takes bytes and an encoding, unlike the three text readers, so these go
        // to their own members and the recorded call has an empty text.
        readers.importQFXData = [this](QVTDocumentImporter &, const QByteArray &data, Encoding encoding,
                                       QVTPrimaryAccount *account) {
            qfxData = data;
            qfxEncoding = encoding;
            calls.push_back({QStringLiteral("qfx"), QString(), account});
        };
        // Review openings are kept apart from calls, so a test can count reader calls and reviews
        // separately.
        readers.runImport = [this](const QVariantList &registers, QVTPrimaryAccount *account, const QString &) {
            runs.push_back({registers, account});
        };
        return readers;
    }

    QString writeFile(const QString &name, const QByteArray &bytes) { return writeFileInHome(home, name, bytes); }

    static QMessageBox *openAlert()
    {
        // Lets a pending alert come up first. The result is null when no modal widget is active or
        // when it is not a message box.
        QApplication::processEvents();
        return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    }
    static void closeAlerts()
    {
        // Alerts can be stacked: closing one may make another the active modal widget, so the
        // search repeats until none is found.
        while (QMessageBox *box = openAlert())
            box->done(QMessageBox::Ok);
        // Carries out pending deleteLater() requests now, since processEvents() alone may leave
        // them waiting for an outer event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared first among the members and therefore destroyed last, after the objects that work
    // on files in it.
    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    std::unique_ptr<QVTDocumentImporter> importer;
    std::vector<ReaderCall> calls;
    std::vector<std::pair<QVariantList, QVTPrimaryAccount *>> runs;
    QByteArray qfxData;
    // Starts at a value other than the one the UTF-16 test expects, so that test can pass only if
    // the reader really was called.
    Encoding qfxEncoding = Encoding::Detected;
};

TEST_F(DocumentImporterTest, anUnsavedDocumentAsksToBeSavedFirst)
{
    AccountsDocument untitled;
    QVTDocumentImporter unsaved(&untitled, recordingReaders());
    int panels = 0;
    // Counts how often a file is asked for; the count must stay at zero, because the check for a
    // saved document comes before the panel.
    unsaved.setImportPanel([&panels](QWidget *) {
        ++panels;
        return QString();
    });
    unsaved.import();
    // import() has already returned here with its alert still open, which is why the alert can be
    // inspected and photographed.
    QMessageBox *alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Save File Before Importing"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Please save your file before importing."));
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_EQ(alert->buttons().size(), 1);
    saveScreenshot(alert, QStringLiteral("import-save-before-importing"));
    EXPECT_EQ(panels, 0);
}

TEST_F(DocumentImporterTest, thePanelOffersOneFileOfTheReadersExtensions)
{
    const std::unique_ptr<QFileDialog> panel = QVTDocumentImporter::makeImportPanel(nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Import"));
    // The patterns may be spread over several name filters, so these are joined into one string
    // before searching. The search is case-sensitive, hence both spellings of some extensions
    // below.
    const QString filter = panel->nameFilters().join(QLatin1Char(' '));
    for (const char *pattern : {"*.qif", "*.QIF", "*.OFX", "*.ofx", "*.QFX", "*.qfx", "*.tcf", "*.csv"})
        EXPECT_TRUE(filter.contains(QString::fromLatin1(pattern))) << pattern;
    panel->resize(720, 460);
    // show() does not block as exec() would; the short wait lets the panel paint before the
    // screenshot.
    panel->show();
    QTest::qWait(30);
    saveScreenshot(panel.get(), QStringLiteral("import-panel"));
}

TEST_F(DocumentImporterTest, theCommandReadsTheChosenFileAndDispatchesByExtension)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reader;
    } cases[] = {
        {"BANK.QIF", "!Type:Bank\n", "qif"},
        {"table.csv", "1/2/2026,Shop,3.00\n", "csv"},
        {"lines.TCF", "Caf\x8E 1.00\n", "tcf"},
    };
    for (const auto &c : cases) {
        // Cleared at the start of each pass, so the call of the last case, lines.TCF, is still
        // there after the loop.
        calls.clear();
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        importer->setImportPanel([path](QWidget *) { return path; });
        importer->import();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls.front().reader, QString::fromLatin1(c.reader)) << c.name;
        EXPECT_EQ(calls.front().account, checking) << c.name;
    }
    EXPECT_EQ(calls.front().text, QStringLiteral("Caf\u00E9 1.00\n"));

    // A cancelled panel does nothing.
    calls.clear();
    // An empty path is how the panel function reports a cancel.
    importer->setImportPanel([](QWidget *) { return QString(); });
    importer->import();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(openAlert());
}

TEST_F(DocumentImporterTest, qfxTextGoesBackToBytesInItsEncoding)
{
    // FF FE is the byte order mark of little-endian UTF-16. The explicit length makes the array
    // exactly these two bytes.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar ch : QStringLiteral("<OFX>\u00E9"))
        bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    importer->importChosenFile(writeFile(QStringLiteral("s.qfx"), bytes), savings);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().account, savings);
    EXPECT_EQ(qfxEncoding, Encoding::UTF16LittleEndian);
    // The reader gets the 12 bytes after the mark; the encoding passed beside them takes over the
    // mark's role.
    EXPECT_EQ(qfxData, bytes.mid(2));
}

TEST_F(DocumentImporterTest, aReaderThatIsNotThereYetIsExplained)
{
    // Built without readers, so the file is recognised and readable but nothing can take its text.
    QVTDocumentImporter bare(document);
    bare.importChosenFile(writeFile(QStringLiteral("a.qif"), "!Type:Bank\n"), checking);
    QMessageBox *alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("This kind of file can't be imported yet."));
    saveScreenshot(alert, QStringLiteral("import-not-yet"));
}

TEST_F(DocumentImporterTest, anUnreadableChosenFileIsPresented)
{
    // The file is never written, so reading fails. The error goes to the scripted interaction,
    // which collects it, and no reader is called.
    importer->importChosenFile(home.path(QStringLiteral("gone.qif")), checking);
    ASSERT_EQ(interaction.errors.size(), 1u);
    EXPECT_EQ(interaction.errors.front().code(), 260);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DocumentImporterTest, filesByPathAnswerByTheirExtension)
{
    // An unknown kind is not taken: the application then opens it as a document.
    EXPECT_FALSE(importer->importFileAtPath(writeFile(QStringLiteral("receipt.PDF"), "%PDF-1.4\n"), savings));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(interaction.errors.empty());

    // Only the last extension counts: .txt leads to the tcf reader although the name also contains
    // .qfx.
    EXPECT_TRUE(importer->importFileAtPath(writeFile(QStringLiteral("statement.qfx.txt"), "D1/2/2026\n"), savings));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.back().reader, QStringLiteral("tcf"));
    EXPECT_EQ(calls.back().account, savings);

    // No account given: the selected one.
    EXPECT_TRUE(importer->importFileAtPath(writeFile(QStringLiteral("x.ofx"), "<OFX>"), nullptr));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.back().account, checking);
}

TEST_F(DocumentImporterTest, aRecognisedFileThatCannotBeReadIsReportedAndStillTaken)
{
    // The result tells whether the kind of file is known, not whether the import worked. With
    // false, the caller would go on to open the missing file as a document.
    EXPECT_TRUE(importer->importFileAtPath(home.path(QStringLiteral("missing.qif")), checking));
    ASSERT_EQ(interaction.errors.size(), 1u);
    EXPECT_EQ(interaction.errors.front().code(), 260);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DocumentImporterTest, theReviewOpensLaterForTheAccountTheImportWasFor)
{
    const QVariantList registers{QVariantMap{{QStringLiteral("transactions"), QVariantList{}}}};
    importer->readerDidFinishParsingRegisters(registers, savings);
    // One pass of the event loop shows that the review is neither opened directly nor merely
    // queued for the next pass.
    QApplication::processEvents();
    EXPECT_TRUE(runs.empty()); // not at once: half a second later
    // The person moves on to another account meanwhile.
    document->mainAccountsWindowController()->selectPrimaryAccount(checking);
    // Returns as soon as a review is recorded; the 3000 ms are an upper limit that leaves room for
    // a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !runs.empty(); }, 3000));
    EXPECT_EQ(runs.front().first, registers);
    // The account is the one handed over with the registers, not the one selected when the delay
    // ends.
    EXPECT_EQ(runs.front().second, savings);
}

TEST_F(DocumentImporterTest, csvAmountsUseTheImportsAccount)
{
    // The current locale is shared by the whole process, so it is put back at the end for the
    // tests that follow.
    const mirvo::Locale saved = mirvo::Locale::current();
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    // A currency whose formatter is made now, in the US conventions.
    mirvo::Error error;
    auto *cad = QVTCurrency::insertNewCurrency(QStringLiteral("CAD"), QStringLiteral("Canadian Dollar"),
                                               QStringLiteral("C$"), document->managedObjectContext(), &error);
    QVTPrimaryAccount *canadian = insertAccount(document, QStringLiteral("Canadian"), cad);
    // The codes name the columns in order: 2 is the payee, and the amounts stand under 6 and 7.
    // C$1,234.50 under 6 with 0.00 under 7 gives -1234.50. The C$ sign belongs to this account's
    // currency, while the selected account uses US dollars.
    const QList<QVariantMap> items = importer->transactionsForImportFromCSVStrings(
        {{QStringLiteral("Shop"), QStringLiteral("C$1,234.50"), QStringLiteral("0.00")}}, {2, 6, 7}, QString(), canadian);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().value(QStringLiteral("amount")).value<mirvo::Decimal>(),
              mirvo::Decimal::fromString(u"-1234.50"));
    mirvo::Locale::setCurrent(saved);
}

TEST_F(DocumentImporterTest, theCsvSetUpEndSettlesTheDateFormatAndFillsItsOwnPane)
{
    const QList<QStringList> rows = {{QStringLiteral("15.03.2026"), QStringLiteral("Shop")},
                                     {QStringLiteral("16.03.2026"), QStringLiteral("Bakery")}};
    const QList<int> codes = {1, 2};
    QStringList guessedFrom;
    QString guess;
    std::vector<QString> samples;
    std::function<void(std::optional<QString>)> pendingChoice;
    QVTDocumentImporter::Readers readers = recordingReaders();
    // Captures by reference, so assigning guess later changes the answer without setting the
    // readers again. An empty guess means that no format was found.
    readers.dateFormatForTexts = [&](const QStringList &texts) {
        guessedFrom = texts;
        return guess;
    };
    // Keeps the callback instead of calling it, which lets the test answer the chooser at a moment
    // of its own.
    readers.chooseDateFormat = [&](const QString &sample, std::function<void(std::optional<QString>)> done) {
        samples.push_back(sample);
        pendingChoice = std::move(done);
    };
    importer->setReaders(readers);
    std::vector<QList<QVariantMap>> delivered;
    auto deliver = [&delivered](const QList<QVariantMap> &items, const QVTImportProblems &) { delivered.push_back(items); };

    // Cancelled: nothing is converted.
    bool cancelled = false;
    // No column codes means that the set-up was cancelled: the cancel callback runs and deliver is
    // not called.
    importer->csvSetupDidEnd(rows, std::nullopt, savings, deliver, [&cancelled] { cancelled = true; });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(delivered.empty());

    // A format found in the date column.
    guess = QStringLiteral("dd.MM.yyyy");
    // Code 1 marks the first column as the date and code 2 the second as the payee.
    importer->csvSetupDidEnd(rows, codes, savings, deliver);
    // Only the date column is offered for guessing, one text per row in row order.
    EXPECT_EQ(guessedFrom, (QStringList{QStringLiteral("15.03.2026"), QStringLiteral("16.03.2026")}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered.back().at(1).value(QStringLiteral("date")).toDateTime().date(), QDate(2026, 3, 16));
    EXPECT_TRUE(samples.empty());

    // None found: the chooser with the last text, answered later.
    guess.clear();
    importer->csvSetupDidEnd(rows, codes, savings, deliver);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples.front(), QStringLiteral("16.03.2026"));
    // Still the one delivery from before: the rows wait until the chooser has answered.
    EXPECT_EQ(delivered.size(), 1u);
    // Answering converts the waiting rows, so 15.03.2026 in the first row becomes 15 March 2026.
    pendingChoice(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered.back().at(0).value(QStringLiteral("date")).toDateTime().date(), QDate(2026, 3, 15));

    // No date column: no format asked for.
    importer->csvSetupDidEnd(rows, QList<int>{0, 2}, savings, deliver);
    EXPECT_EQ(samples.size(), 1u);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_FALSE(delivered.back().at(0).contains(QStringLiteral("date")));
    EXPECT_EQ(delivered.back().at(0).value(QStringLiteral("payee")).toString(), QStringLiteral("Shop"));
}

TEST_F(DocumentImporterTest, theCommandsFollowTheDocumentInTheChain)
{
    // The factory is static and so applies to every document; it is cleared again below to keep it
    // from reaching other tests.
    AccountsDocument::setImportResponderFactory(
        [](AccountsDocument *d) { return std::make_unique<QVTDocumentImporter>(d); });
    // Must be asked for while the factory is installed, since the importer in the chain comes from
    // it.
    QVTResponder *next = document->nextResponder();
    AccountsDocument::setImportResponderFactory({});
    auto *chained = dynamic_cast<QVTDocumentImporter *>(next);
    ASSERT_TRUE(chained);
    EXPECT_EQ(chained->document(), document);
    EXPECT_TRUE(chained->respondsToAction(QStringLiteral("import:")));
    EXPECT_TRUE(chained->respondsToAction(QStringLiteral("showImportWindow:")));
    EXPECT_FALSE(chained->respondsToAction(QStringLiteral("saveDocument:")));
    EXPECT_TRUE(chained->validateAction(QStringLiteral("import:"), false));
    // The importer sits between the document and the application, so actions it does not answer,
    // such as saveDocument:, can travel on.
    EXPECT_EQ(chained->nextResponder(), QVTResponderChain::applicationResponder());
}

} // namespace
