// The probe's import.file and the Import… command's road, fed the same
// file and the same document: what each shows instead of a review, the tabs
// each opens, and the balances each leaves in the saved document agree.
#include "entrypoints/QVTDocumentImporter.h"
#include "entrypoints/QVTQIFImport.h"
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "ImportEntryTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "decimal/Decimal.h"
#include "primary/QVTAccountsPackage.h"

#include <QApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

// One answer per request line.
QList<QJsonObject> askProbe(const QList<QJsonObject> &requests)
{
    QProcess probe;
    probe.start(QStringLiteral(MIRVO_PROBE_BINARY), {});
    if (!probe.waitForStarted())
        return {};
    for (const QJsonObject &request : requests)
        probe.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    probe.closeWriteChannel();
    probe.waitForFinished(120000);
    QList<QJsonObject> answers;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            answers.append(QJsonDocument::fromJson(line).object());
    return answers;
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
        ASSERT_TRUE(document->saveDocument(&error));
        document->mainAccountsWindowController()->reloadSourceList();
        document->mainAccountsWindowController()->selectPrimaryAccount(checking);
        // The probe's copy, taken before anything is imported.
        probeCopy = home.path(QStringLiteral("Probe.mirvo"));
        ASSERT_TRUE(copyFolder(document->fileURL(), probeCopy));

        QVTDocumentImporter::Readers readers;
        QVTQIFImport::joinReader(readers);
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
    // imported with its Import button when it has an account).
    struct Outcome
    {
        QString alert;
        QStringList labels;
        QMap<QString, QString> balances;
    };

    Outcome throughTheWindow(const QString &file)
    {
        Outcome outcome;
        importer->importChosenFile(file, checking);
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
            if (review->selectedAccount())
                review->importButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QVTPrimaryAccount *account : document->accountsPackage()->orderedActiveSourceAccounts())
            outcome.balances.insert(account->fullName(), account->totalBalance().toString());
        return outcome;
    }

    Outcome throughTheProbe(const QString &file)
    {
        Outcome outcome;
        const QList<QJsonObject> answers = askProbe(
            {QJsonObject{{"op", "import.file"}, {"path", probeCopy}, {"file", file}, {"finish", "import"},
                         {"account", "Checking"}, {"password", QJsonValue()},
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
        const Outcome window = throughTheWindow(path);
        const Outcome probe = throughTheProbe(path);
        EXPECT_EQ(probe.alert, window.alert);
        EXPECT_EQ(probe.labels, window.labels);
        EXPECT_EQ(probe.balances, window.balances);
    }
    // The last file came in, into the selected account, in both.
    EXPECT_EQ(checking->totalBalance(), mirvo::Decimal::fromStringExactly(QStringLiteral("-45.00")).value());
    EXPECT_TRUE(document->accountsPackage()->primaryAccountForName(QStringLiteral("Rainy Day")));
}

} // namespace
