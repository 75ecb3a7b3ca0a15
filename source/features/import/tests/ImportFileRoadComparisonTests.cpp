// The probe's import.file and the Import… command's road, fed the same
// file and the same document: what each shows instead of a review, the tabs
// each opens, and the balances each leaves in the saved document agree.
#include "entrypoints/QVTDocumentImporter.h"
#include "entrypoints/QVTQFXImport.h"
#include "entrypoints/QVTQIFImport.h"
#include "entrypoints/QVTTCFImport.h"
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"
#include "csvsetup/QVTImportCSVSetupTableViewController.h"
#include "csvsetup/QVTImportCSVSetupWindowController.h"
#include "datechooser/QVTDateFormatChooserWindowController.h"
#include "qif/QIFDateFormatSheet.h"
#include "settings/AccountImportAttributes.h"

#include "ImportEntryTestSupport.h"
#include "ProbeClient.h"

#include "QVTMainAccountsWindowController.h"
#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSmartAccount.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace importfileroad {

// A statement file of two accounts, each with one transaction.
QByteArray statementOfTwoAccounts()
{
    const auto statement = [](const QByteArray &type, const QByteArray &id, const QByteArray &amount,
                              const QByteArray &name) {
        return "<STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD"
               "<BANKACCTFROM><BANKID>121000248<ACCTID>"
            + id + "<ACCTTYPE>" + type + "</BANKACCTFROM><BANKTRANLIST><DTSTART>20060101<DTEND>20060131\n"
            + "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20060127<TRNAMT>" + amount + "<FITID>" + id + "<NAME>" + name
            + "</STMTTRN>\n</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20060131</LEDGERBAL></STMTRS></STMTTRNRS>\n";
    };
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
           "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\n"
           "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20060131120000<LANGUAGE>ENG"
           "</SONRS></SIGNONMSGSRSV1>\n<BANKMSGSRSV1>"
        + statement("CHECKING", "0001", "-3.00", "Baker") + statement("SAVINGS", "0002", "-4.00", "Florist")
        + "</BANKMSGSRSV1>\n</OFX>\n";
}

class ImportFileRoadComparisonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = openNewDocumentPackage(home);
        ASSERT_TRUE(document);
        checking = insertAccount(document, QStringLiteral("Checking"), insertUSDollar(document));
        mirvo::Error error;
        // A smart account is selectable in the source list, yet takes no
        // imported items.
        everything = document->accountsPackage()->insertNewSmartAccount(QStringLiteral("Everything"),
                                                                         mirvo::Predicate::truePredicate(), &error);
        ASSERT_TRUE(everything) << error.localizedDescription().toStdString();
        ASSERT_TRUE(document->saveDocument(&error));
        document->mainAccountsWindowController()->reloadSourceList();
        document->mainAccountsWindowController()->selectPrimaryAccount(checking);
        // The probe's copy, taken before anything is imported.
        probeCopy = home.path(QStringLiteral("Probe.mirvo"));
        ASSERT_TRUE(testsupport::copyFolder(document->fileURL(), probeCopy));

        QVTDocumentImporter::Readers readers;
        QVTQIFImport::joinReader(readers);
        QVTTCFImport::joinReader(readers);
        QVTQFXImport::joinReader(readers, {});
        QVTQIFImport::joinDateFormatGuessing(readers);
        importer = std::make_unique<QVTDocumentImporter>(document, readers);
        windows = QVTDocumentImportWindows::install(*importer);
    }
    void TearDown() override
    {
        closeAlerts();
        importer.reset();
    }

    static QMessageBox *openAlert()
    {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }
    static void closeAlerts()
    {
        while (QMessageBox *box = openAlert())
            box->done(QMessageBox::Ok);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the window shows for the file: its alert, or its tabs (each
    // imported with its Import button where that is enabled).
    struct Outcome
    {
        QString alert;
        // The date sheet's example date while it waits.
        QString dateSheet;
        QStringList labels;
        QMap<QString, QString> balances;
    };

    static QIFDateFormatSheet *openDateSheet()
    {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *sheet = qobject_cast<QIFDateFormatSheet *>(widget); sheet && sheet->isVisible())
                return sheet;
        return nullptr;
    }

    // The registers of the document at `path` as the probe dumps them.
    static QJsonValue registersAt(const QString &path)
    {
        const QList<QJsonObject> answers = testsupport::askProbe(
            QStringLiteral(MIRVO_PROBE_BINARY),
            {QJsonObject{{"op", "doc.dump"}, {"path", path}, {"password", QJsonValue()}}});
        return answers.isEmpty() ? QJsonValue() : answers.first().value("result").toObject().value("registers");
    }

    // The window's document as it stands, read from a copy.
    QJsonValue windowRegisters()
    {
        const QString copy = home.path(QStringLiteral("Window-%1.mirvo").arg(++windowCopies));
        EXPECT_TRUE(testsupport::copyFolder(document->fileURL(), copy));
        return registersAt(copy);
    }

    // The window's road with the date sheet answered by choosing the
    // pop-up's entry `dateSheetEntry` and Continue; the format that choice
    // stands for goes to *chosen.
    Outcome throughTheWindowAnsweringTheDateSheet(const QString &file, QVTPrimaryAccount *selected,
                                                  int dateSheetEntry, QString *chosen)
    {
        importer->importChosenFile(file, selected);
        EXPECT_TRUE(waitFor([] { return openDateSheet() != nullptr; }));
        QIFDateFormatSheet *sheet = openDateSheet();
        if (!sheet)
            return {};
        sheet->datePopup()->setCurrentIndex(dateSheetEntry);
        emit sheet->datePopup()->activated(dateSheetEntry);
        *chosen = sheet->parser().dateFormat();
        sheet->continueButton()->click();
        return throughTheWindow(QString(), selected);
    }

    // The window's road for a CSV file: its column sheet answered through
    // each column's menu, then OK; when the date chooser follows, its entry
    // `chooserEntry` and OK, the format that stands for going to *chosen.
    Outcome throughTheWindowAnsweringTheColumnSheet(const QString &file, QVTPrimaryAccount *selected,
                                                    const QList<int> &codes, const QString &chooserEntry,
                                                    QString *chosen)
    {
        importer->importChosenFile(file, selected);
        EXPECT_TRUE(waitFor([&] { return windows->csvSetupSheet() && windows->csvSetupSheet()->isVisible(); }));
        QVTImportCSVSetupWindowController *sheet = windows->csvSetupSheet();
        if (!sheet)
            return {};
        for (int column = 0; column < codes.size(); ++column)
            for (QAction *item : sheet->tableViewController()->menuForColumn(column)->actions())
                if (!item->isSeparator() && item->data().toInt() == codes.at(column))
                    item->trigger();
        EXPECT_EQ(sheet->tableViewController()->tableColumnTypes(), codes);
        sheet->okButton()->click();
        if (QVTDateFormatChooserWindowController *chooser = windows->dateFormatChooser();
            chooser && chooser->isVisible()) {
            chooser->popUpButton()->setCurrentIndex(chooser->popUpButton()->findText(chooserEntry));
            *chosen = chooser->chosenDateFormat().value_or(QString());
            chooser->okButton()->click();
        }
        return throughTheWindow(QString(), selected);
    }

    // An empty `file` goes on with the import the window has begun.
    Outcome throughTheWindow(const QString &file, QVTPrimaryAccount *selected)
    {
        Outcome outcome;
        if (!file.isEmpty())
            importer->importChosenFile(file, selected);
        MultiViewImportController *multiView = windows->multiViewImportController();
        waitFor([&] {
            return openAlert() || openDateSheet() || (multiView && !multiView->importControllers().isEmpty());
        });
        if (QMessageBox *alert = openAlert()) {
            outcome.alert = alert->text();
            closeAlerts();
        }
        QTabWidget *tabs = multiView->tabView();
        for (int i = 0; i < tabs->count(); ++i)
            outcome.labels.append(tabs->tabText(i));
        for (ImportController *review : QList<ImportController *>(multiView->importControllers()))
            if (review->importButton()->isEnabled())
                review->importButton()->click();
        // What no Import button takes is closed, as the op leaves it.
        closeAlerts();
        for (ImportController *review : QList<ImportController *>(multiView->importControllers()))
            review->cancelButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QIFDateFormatSheet *sheet = openDateSheet()) {
            outcome.dateSheet = sheet->exampleLabel()->text();
            sheet->cancel();
        }
        for (QVTPrimaryAccount *account : document->accountsPackage()->orderedActiveSourceAccounts())
            outcome.balances.insert(account->fullName(), account->totalBalance().toString());
        return outcome;
    }

    Outcome throughTheProbe(const QString &file, const QString &selected, const QString &dateFormat = {},
                            const QList<int> &columns = {})
    {
        Outcome outcome;
        QJsonObject request{{"op", "import.file"}, {"path", probeCopy}, {"file", file}, {"finish", "import"},
                            {"account", selected}, {"password", QJsonValue()},
                            {"timeZone", QString::fromUtf8(QTimeZone::systemTimeZoneId())}};
        if (!dateFormat.isEmpty())
            request.insert("dateFormat", dateFormat);
        if (!columns.isEmpty()) {
            QJsonArray codes;
            for (int code : columns)
                codes.append(code);
            request.insert("columns", codes);
        }
        const QList<QJsonObject> answers = testsupport::askProbe(
            QStringLiteral(MIRVO_PROBE_BINARY),
            {request,
             QJsonObject{{"op", "doc.accounts"}, {"path", probeCopy}, {"password", QJsonValue()}}});
        if (answers.size() != 2)
            return outcome;
        const QJsonObject result = answers.at(0).value("result").toObject();
        outcome.alert = result.value("alert").toString();
        outcome.dateSheet = result.value("dateSheet").toObject().value("exampleDate").toString();
        for (const QJsonValue &review : result.value("reviews").toArray())
            outcome.labels.append(review.toObject().value("label").toString());
        for (const QJsonValue &entry : answers.at(1).value("result").toArray()) {
            const QJsonObject account = entry.toObject();
            if (account.value("role").toInt() == 1)
                outcome.balances.insert(account.value("fullName").toString(),
                                        mirvo::Decimal::fromStringExactly(account.value("totalBalance").toString())
                                            .value_or(mirvo::Decimal(0))
                                            .toString());
        }
        return outcome;
    }

    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *everything = nullptr;
    QString probeCopy;
    int windowCopies = 0;
    std::unique_ptr<QVTDocumentImporter> importer;
    QVTDocumentImportWindows *windows = nullptr;
};

// Files where the op once went its own way: a picture named .qif (it asked
// for a date format), a list without transactions, and a file naming no
// account while Checking is selected (it imported into nothing); and one
// whose transfer names an account nobody holds.
TEST_F(ImportFileRoadComparisonTest, TheOpAndTheWindowAgreeOnTheSameFile)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"photo.qif", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01", 24)},
        {"memorized.qif", "!Type:Memorized\nKC\nT-12.00\nPRent\n^\n"},
        {"statement.qif", "!Type:Bank\nD12/25/2005\nT-5.00\nPBakery\nLGroceries\n^\n"
                          "D12/27/2005\nT-40.00\nPTo savings\nL[Rainy Day]\n^\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFileInHome(home, QString::fromLatin1(c.name), c.bytes);
        const Outcome window = throughTheWindow(path, checking);
        const Outcome probe = throughTheProbe(path, QStringLiteral("Checking"));
        EXPECT_EQ(probe.alert, window.alert);
        EXPECT_EQ(probe.labels, window.labels);
        EXPECT_EQ(probe.balances, window.balances);
    }
    // The last file came in, into the selected account, in both.
    EXPECT_EQ(checking->totalBalance(), mirvo::Decimal::fromStringExactly(QStringLiteral("-45.00")).value());
    EXPECT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("Rainy Day")));
}

// Where the op took a road of its own: one-line bank text and statement
// files, which it did not review at all, and a smart account selected,
// which it refused while the window opened a review for it. All now take
// the file to Checking: the bank text and the statement of two accounts (a
// tab each, labelled by its account type) for the account selected, the
// QIF file for the account it names. An investment section offered to
// Checking waits with its refusal in both (nothing is ticked, so no Import
// button takes it).
TEST_F(ImportFileRoadComparisonTest, TheOpAndTheWindowTakeTheSameRoadForTheAccountSelected)
{
    const struct {
        const char *name;
        QByteArray bytes;
        bool smartSelected;
        QStringList labels;
        const char *checkingAfter;
    } cases[] = {
        {"releve.tcf",
         QStringLiteral("Date\tLibellé\tRef\tCatégorie\tNote\tType\tMontant\r\n"
                        "25/12/05\tMarché\t\tAlimentation\t\tPrélèvement\t-12,50\r\n")
             .toUtf8(),
         false, {"Checking"}, "-12.50"},
        {"named.qif", "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD01/25/2006\nT-7.00\nPNewsstand\nLNews\n^\n", true,
         {"Checking"}, "-19.50"},
        {"shares.qif", "!Type:Invst\nD01/26/2006\nNBuy\nYAcme\nI10.00\nQ2\nT20.00\n^\n", false, {"Checking"},
         "-19.50"},
        {"statement.qfx", statementOfTwoAccounts(), false, {"CHECKING", "SAVINGS"}, "-26.50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFileInHome(home, QString::fromLatin1(c.name), c.bytes);
        const Outcome window = throughTheWindow(path, c.smartSelected ? everything : checking);
        const Outcome probe =
            throughTheProbe(path, c.smartSelected ? QStringLiteral("Everything") : QStringLiteral("Checking"));
        EXPECT_EQ(window.labels, c.labels);
        EXPECT_EQ(probe.alert, window.alert);
        EXPECT_EQ(probe.labels, window.labels);
        EXPECT_EQ(probe.balances, window.balances);
        EXPECT_EQ(checking->totalBalance(), mirvo::Decimal::fromStringExactly(QString::fromLatin1(c.checkingAfter)).value());
    }
}

// The date sheet and its answer, and a format saved for the account: the
// dates of each file land on the same days in both (the day is read first
// where the sheet's second entry or the saved format says so).
TEST_F(ImportFileRoadComparisonTest, TheDateSheetAndTheSavedFormatReadTheSameDaysInBoth)
{
    const QString ambiguous =
        writeFileInHome(home, QStringLiteral("ambiguous.qif"), "!Type:Bank\nD03/04/05\nT-2.00\nPKiosk\nLNews\n^\n");
    // Unanswered, both stop at the sheet with the file's date.
    {
        const Outcome window = throughTheWindow(ambiguous, checking);
        const Outcome probe = throughTheProbe(ambiguous, QStringLiteral("Checking"));
        EXPECT_EQ(window.dateSheet, QStringLiteral("03/04/05"));
        EXPECT_EQ(probe.dateSheet, window.dateSheet);
        EXPECT_TRUE(window.labels.isEmpty() && probe.labels.isEmpty());
    }
    // Answered with the sheet's day-first entry.
    QString chosen;
    const Outcome window = throughTheWindowAnsweringTheDateSheet(ambiguous, checking, 1, &chosen);
    ASSERT_FALSE(chosen.isEmpty());
    const Outcome probe = throughTheProbe(ambiguous, QStringLiteral("Checking"), chosen);
    EXPECT_EQ(window.labels, QStringList{"Checking"});
    EXPECT_EQ(probe.labels, window.labels);
    EXPECT_EQ(probe.balances, window.balances);
    const QJsonValue windowDays = windowRegisters();
    EXPECT_EQ(registersAt(probeCopy), windowDays);
    EXPECT_TRUE(QJsonDocument(windowDays.toObject()).toJson().contains("2005-04-03"))
        << QJsonDocument(windowDays.toObject()).toJson().toStdString();

    // A format saved for Checking reads the next file without a sheet.
    AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(checking);
    ASSERT_TRUE(record);
    record->setQifCustomDateFormat(chosen);
    mirvo::Error error;
    ASSERT_TRUE(document->saveDocument(&error));
    ASSERT_TRUE(QDir(probeCopy).removeRecursively());
    ASSERT_TRUE(testsupport::copyFolder(document->fileURL(), probeCopy));
    const QString next =
        writeFileInHome(home, QStringLiteral("next.qif"), "!Type:Bank\nD06/07/05\nT-3.00\nPKiosk\nLNews\n^\n");
    const Outcome windowNext = throughTheWindow(next, checking);
    const Outcome probeNext = throughTheProbe(next, QStringLiteral("Checking"));
    EXPECT_TRUE(windowNext.dateSheet.isEmpty() && probeNext.dateSheet.isEmpty());
    EXPECT_EQ(probeNext.labels, windowNext.labels);
    const QJsonValue windowNextDays = windowRegisters();
    EXPECT_EQ(registersAt(probeCopy), windowNextDays);
    EXPECT_TRUE(QJsonDocument(windowNextDays.toObject()).toJson().contains("2005-07-06"));
}

// A CSV file: its column sheet's codes, and the date chooser's answer for
// a date column that tells no format, are the same answers in both; the
// rows land on the same days in the selected account.
TEST_F(ImportFileRoadComparisonTest, ACsvFileWithItsColumnSheetAnsweredLandsAlikeInBoth)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QList<int> codes;
        const char *day;
    } cases[] = {
        {"told.csv", "Kiosk,01/27/2006,-1.00,snack\nBakery,01/28/2006,-2.50,bread\n", {2, 1, 5, 4}, "2006-01-28"},
        {"untold.csv", "03/04/06,Florist,4.00\n", {1, 2, 7}, "2006-04-03"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFileInHome(home, QString::fromLatin1(c.name), c.bytes);
        QString chosen;
        const Outcome window =
            throughTheWindowAnsweringTheColumnSheet(path, checking, c.codes, QStringLiteral("dd/mm/yy"), &chosen);
        // Only the date column that tells no format asks the chooser.
        EXPECT_EQ(chosen.isEmpty(), QByteArray(c.name) == "told.csv") << chosen.toStdString();
        const Outcome probe = throughTheProbe(path, QStringLiteral("Checking"), chosen, c.codes);
        EXPECT_EQ(window.labels, QStringList{"Checking"});
        EXPECT_EQ(probe.alert, window.alert);
        EXPECT_EQ(probe.dateSheet, window.dateSheet);
        EXPECT_EQ(probe.labels, window.labels);
        EXPECT_EQ(probe.balances, window.balances);
        const QJsonValue windowDays = windowRegisters();
        EXPECT_EQ(registersAt(probeCopy), windowDays);
        EXPECT_TRUE(QJsonDocument(windowDays.toObject()).toJson().contains(c.day))
            << QJsonDocument(windowDays.toObject()).toJson().toStdString();
    }
    EXPECT_EQ(checking->totalBalance(), mirvo::Decimal::fromStringExactly(QStringLiteral("0.50")).value());
}

} // namespace importfileroad
