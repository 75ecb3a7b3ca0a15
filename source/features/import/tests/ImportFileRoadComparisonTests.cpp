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

#include "ImportEntryTestSupport.h"
#include "ProbeClient.h"

#include "QVTMainAccountsWindowController.h"
#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSmartAccount.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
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
        QStringList labels;
        QMap<QString, QString> balances;
    };

    Outcome throughTheWindow(const QString &file, QVTPrimaryAccount *selected)
    {
        Outcome outcome;
        importer->importChosenFile(file, selected);
        MultiViewImportController *multiView = windows->multiViewImportController();
        waitFor([&] { return openAlert() || (multiView && !multiView->importControllers().isEmpty()); });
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
        for (QVTPrimaryAccount *account : document->accountsPackage()->orderedActiveSourceAccounts())
            outcome.balances.insert(account->fullName(), account->totalBalance().toString());
        return outcome;
    }

    Outcome throughTheProbe(const QString &file, const QString &selected)
    {
        Outcome outcome;
        const QList<QJsonObject> answers = testsupport::askProbe(
            QStringLiteral(MIRVO_PROBE_BINARY),
            {QJsonObject{{"op", "import.file"}, {"path", probeCopy}, {"file", file}, {"finish", "import"},
                         {"account", selected}, {"password", QJsonValue()},
                         {"timeZone", QString::fromUtf8(QTimeZone::systemTimeZoneId())}},
             QJsonObject{{"op", "doc.accounts"}, {"path", probeCopy}, {"password", QJsonValue()}}});
        if (answers.size() != 2)
            return outcome;
        const QJsonObject result = answers.at(0).value("result").toObject();
        outcome.alert = result.value("alert").toString();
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

} // namespace importfileroad
