/*
 * Checks how the main window follows whatever views and sheets are registered in
 * QVTDocumentFeatures, and how the Calculator command picks and starts a program. The fixture
 * copies the shared registry when it is built, a test alters the shared one before openDocument(),
 * and TearDown() closes the document and then puts the copy back. The launcher's choice is first
 * checked with a lookup function alone, then through a document with a real search path that holds
 * a marker script.
 */
#include "DocumentTestSupport.h"
#include "QVTCalculatorLauncher.h"

#include "QVTAccountsViewControllerBase.h"
#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceList.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace mirvo;

namespace {

// Content a test registers for a row kind: it says which row made it.
class RegisteredContent : public QVTAccountsViewControllerBase
{
public:
    explicit RegisteredContent(const QVTSourceListItem &item) : m_title(item.title) { }
    QString windowTitleDisplayName() const override { return QStringLiteral("Registered ") + m_title; }

protected:
    QWidget *makeView() override { return new QLabel(windowTitleDisplayName()); }

private:
    QString m_title;
};

// A document opened as the application opens it, over whatever features
// the test leaves registered; the registry is given back afterwards.
class DocumentFeaturesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The controller is null when a test never got a document open. Otherwise the close has to
        // end with the document deleted, and waiting for that keeps the altered registry and the
        // temporary home in place for as long as the document exists.
        if (controller) {
            QPointer<AccountsDocument> watched(document);
            controller->performClose();
            EXPECT_TRUE(waitFor([&] { return watched.isNull(); }));
        }
        QVTDocumentFeatures::shared() = registered;
    }

    // Call this after arranging the registry, so that the window is built over the arranged
    // features.
    void openDocument()
    {
        Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(
            makeDocumentPackage(home.path(QStringLiteral("Features.mirvo"))), true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        controller = document->mainAccountsWindowController();
        ASSERT_TRUE(controller);
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    }

    // Copied before the test body can touch the shared registry; const keeps the copy unchanged
    // until it is handed back.
    const QVTDocumentFeatures registered = QVTDocumentFeatures::shared();
    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = nullptr;
    QVTMainAccountsWindowController *controller = nullptr;
};

// Three changes are made before opening: a view that records the row it is made for, a sheet that
// records its window, and one sheet taken away, so that a command with a sheet can be compared
// with one without.
TEST_F(DocumentFeaturesTest, TheWindowShowsWhatIsRegisteredForTheSelectedRowsKindAndRunsTheRegisteredSheets)
{
    QList<QVTSourceListItemKind> asked;
    QVTDocumentFeatures::shared().contentViews[QVTSourceListItemKind::ImportRules] =
        [&asked](const QVTSourceListItem &item) -> std::unique_ptr<QVTAccountsViewControllerBase> {
        asked.append(item.kind);
        return std::make_unique<RegisteredContent>(item);
    };
    QList<QVTMainAccountsWindowController *> sheetWindows;
    QVTDocumentFeatures::shared().windowSheets.insert(
        QStringLiteral("makeNewAccountGroup:"),
        [&sheetWindows](QVTMainAccountsWindowController *window) { sheetWindows.append(window); });
    QVTDocumentFeatures::shared().windowSheets.remove(QStringLiteral("makeNewSmartAccount:"));
    openDocument();
    ASSERT_TRUE(controller->mainSourceListController());

    controller->mainSourceListController()->selectManagedItem(QStringLiteral("Smart Import Rules"));
    // A list of exactly one entry shows that the factory ran for this selection only, neither
    // while the window opened nor twice for the row.
    EXPECT_EQ(asked, QList<QVTSourceListItemKind>{QVTSourceListItemKind::ImportRules});
    ASSERT_TRUE(dynamic_cast<RegisteredContent *>(controller->currentViewController()));
    EXPECT_TRUE(controller->currentViewController()->view()->isVisible());
    saveScreenshot(controller->window(), QStringLiteral("document-window-registered-content"));

    ASSERT_TRUE(controller->validateAction(QStringLiteral("makeNewAccountGroup:"), false));
    controller->performAction(QStringLiteral("makeNewAccountGroup:"), nullptr);
    EXPECT_EQ(sheetWindows, QList<QVTMainAccountsWindowController *>{controller});
    // A command whose sheet no feature gives stays off, and asking for it does nothing.
    EXPECT_FALSE(controller->validateAction(QStringLiteral("makeNewSmartAccount:"), false));
    controller->performAction(QStringLiteral("makeNewSmartAccount:"), nullptr);
    // The one entry is still that of makeNewAccountGroup:; the command without a sheet added none.
    EXPECT_EQ(sheetWindows.size(), 1);
    EXPECT_TRUE(interaction.errors.empty());
}

TEST_F(DocumentFeaturesTest, WithNothingRegisteredTheWindowOpensEmptyItsFeatureCommandsStayOffAndTheDocumentCloses)
{
    QVTDocumentFeatures::shared() = QVTDocumentFeatures();
    openDocument();
    EXPECT_FALSE(controller->mainSourceListController());
    EXPECT_FALSE(controller->sourceList());
    EXPECT_FALSE(controller->currentViewController());
    EXPECT_FALSE(controller->selectedAccount());
    // These two calls have no result to compare: the check is that they return normally without a
    // source list.
    controller->selectPrimaryAccount(nullptr);
    controller->reloadSourceList();

    // The commands that need the source list or a feature's sheet.
    const QStringList commands = {
        QStringLiteral("delete:"),
        QStringLiteral("deleteSelectedAccounts:"),
        QStringLiteral("showAccountEditor:"),
        QStringLiteral("showChildAccountWindow:"),
        QStringLiteral("makeNewAccount:"),
        QStringLiteral("makeNewAccountGroup:"),
        QStringLiteral("makeNewSmartAccount:"),
        QStringLiteral("editLoan:"),
        QStringLiteral("importFromWebsite:"),
    };
    // Each command is run although validation refused it, because the refusal alone would not show
    // that running it is harmless. The empty error list at the end covers all nine.
    for (const QString &command : commands) {
        EXPECT_FALSE(controller->validateAction(command, false)) << command.toStdString();
        controller->performAction(command, nullptr);
    }
    EXPECT_EQ(document->showAccountManagerWindow(), nullptr);
    EXPECT_EQ(document->showTaxItemsWindow(), nullptr);
    // The document's own commands are untouched.
    EXPECT_TRUE(document->validateAction(QStringLiteral("saveDocument:"), false));
    saveScreenshot(controller->window(), QStringLiteral("document-window-without-features"));
    EXPECT_TRUE(interaction.errors.empty());
}

} // namespace

// --- the Calculator command ---------------------------------------------------

namespace {

// A search path of its own with the given programs in it.
class FakeSearchPath
{
public:
    // PATH belongs to the whole process, so the old value is kept and the destructor gives it
    // back. The new value names only the temporary folder, which hides calculators installed on
    // the machine that runs the tests.
    FakeSearchPath() : m_saved(qgetenv("PATH")) { qputenv("PATH", m_dir.path().toLocal8Bit()); }
    ~FakeSearchPath() { qputenv("PATH", m_saved); }
    // A program that leaves a mark (its arguments) when it runs.
    QString addProgram(const QString &name)
    {
        QFile script(m_dir.filePath(name));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The interpreter is given by its full path and echo is built into the shell, so the
        // script runs although the search path holds nothing else.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(markFor(name)).toUtf8());
        script.close();
        // A newly written file lacks the execute permission that it needs to be started as a
        // program.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return script.fileName();
    }
    QString markFor(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".ran")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace

// Each case sets or clears the user default and then builds a launcher of its own, so nothing
// carries over from the case before.
TEST(CalculatorLauncherTest, TheDefaultWinsWhenFoundElseTheFirstUsualCalculator)
{
    TempHome home;
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    struct Case
    {
        const char *name;
        QString chosen;            // the user default, empty when unset
        QStringList installed;     // programs on the path
        QString expected;          // the program that starts, empty for none
    };
    // In the second case xcalc is listed before kcalc and kcalc is still expected, so the
    // preference comes from the launcher's own order and not from the order of the installed
    // names.
    const Case cases[] = {
        {"nothing installed", QString(), {}, QString()},
        {"the first usual one", QString(), {QStringLiteral("xcalc"), QStringLiteral("kcalc")}, QStringLiteral("kcalc")},
        {"the chosen one", QStringLiteral("speedcrunch"), {QStringLiteral("kcalc"), QStringLiteral("speedcrunch")},
         QStringLiteral("speedcrunch")},
        {"a chosen one that is gone", QStringLiteral("gone-calc"), {QStringLiteral("galculator")}, QStringLiteral("galculator")},
        {"a path is never taken", QStringLiteral("/bin/sh"), {QStringLiteral("mate-calc")}, QStringLiteral("mate-calc")},
        {"a command line is never taken", QStringLiteral("kcalc --evil"), {QStringLiteral("xcalc")}, QStringLiteral("xcalc")},
    };
    for (const Case &c : cases) {
        if (c.chosen.isEmpty())
            defaults.removeObjectForKey(QString::fromLatin1(kQVTCalculatorAppNameKey));
        else
            defaults.setString(c.chosen, QString::fromLatin1(kQVTCalculatorAppNameKey));
        // This lookup takes the place of a search through PATH: an installed "kcalc" gives
        // "/usr/bin/kcalc", and an empty string means not found. No program has to exist.
        const QVTCalculatorLauncher launcher(defaults, [&](const QString &name) {
            return c.installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        });
        EXPECT_EQ(launcher.calculatorPath(), c.expected.isEmpty() ? QString() : QStringLiteral("/usr/bin/") + c.expected)
            << c.name;
    }
}

// The search path is replaced after the document has opened and is restored when the test body
// ends, so opening and TearDown() both run with the real one.
TEST_F(DocumentFeaturesTest, TheCalculatorCommandStartsTheFoundProgramAndIsGreyedWithoutOne)
{
    openDocument();
    FakeSearchPath path;
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(QString::fromLatin1(kQVTCalculatorAppNameKey));
    const QString launch = QStringLiteral("launchCalculator:");
    EXPECT_FALSE(document->validateAction(launch, false)) << "no calculator: greyed";

    // The same document refused the command a moment ago, so the next validation passes only if
    // the program is looked up again.
    path.addProgram(QStringLiteral("galculator"));
    ASSERT_TRUE(document->validateAction(launch, false));
    document->performAction(launch, nullptr);
    // The program runs as a separate process, so its mark has to be waited for.
    EXPECT_TRUE(waitFor([&] { return QFile::exists(path.markFor(QStringLiteral("galculator"))); }))
        << "the program ran";
    QFile mark(path.markFor(QStringLiteral("galculator")));
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    // With no arguments echo writes a bare newline, which trimmed() removes; an argument would be
    // left over.
    EXPECT_EQ(mark.readAll().trimmed(), QByteArray()) << "started with no arguments";
    // The default was removed at the start of the test, so this value can only come from starting
    // the program.
    EXPECT_EQ(defaults.stringForKey(QString::fromLatin1(kQVTCalculatorAppNameKey)), QStringLiteral("galculator"))
        << "the found program becomes the default";
    EXPECT_TRUE(interaction.errors.empty());
}
