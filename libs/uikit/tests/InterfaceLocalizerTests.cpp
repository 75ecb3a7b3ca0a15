/*
 * Tests the in-place translation of a window's texts and the choice of a translation file for the
 * user's languages. SampleWindow builds widgets with English texts, TableTranslator serves a table
 * from memory, and localizeInterface rewrites the texts from the table named like the window's
 * object name. expectTexts then reads the window through textCases, which hold the English and the
 * expected German form side by side. Translators and the key observer are process-wide, so a test
 * must take down what it installs. One test runs this program again as a child process to check
 * the key record.
 */
#include "localization/QVTApplicationTranslator.h"
#include "localization/QVTInterfaceLocalizer.h"
#include "ruleeditor/QVTMRuleEditor.h"

#include "UiKitTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using mirvo::ComparisonModifier;
using mirvo::CompoundType;
using mirvo::Expression;
using mirvo::PredicateOperator;

const QString kInterface = QStringLiteral("QVTSampleWindow");

// A translation table in memory, installed for the life of the object.
class TableTranslator : public QTranslator
{
public:
    // The members are set before the body runs, so the translator can answer as soon as it is
    // installed. The table name defaults to the sample window's; any other makes lookups for that
    // window miss.
    explicit TableTranslator(QHash<QString, QString> entries, QString table = kInterface)
        : m_table(std::move(table)), m_entries(std::move(entries))
    {
        QCoreApplication::installTranslator(this);
    }
    ~TableTranslator() override { QCoreApplication::removeTranslator(this); }

    // Qt passes the table name as context. A null string means no translation, both for a foreign
    // context and for a missing key, and QCoreApplication::translate then moves on to other
    // translators or back to the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QString::fromUtf8(context) != m_table)
            return QString();
        return m_entries.value(QString::fromUtf8(sourceText));
    }
    // The base class counts as empty when no data was loaded into it, but the entries here live in
    // m_entries.
    bool isEmpty() const override { return false; }

private:
    QString m_table;
    QHash<QString, QString> m_entries;
};

// Some keys are here to be left unused: Attach, View Menu and Conditions belong to texts that must
// stay English. Since the table could translate them, an unchanged text shows that the localizer
// passed over it, not that a key was lacking.
const QHash<QString, QString> kGerman = {
    {QStringLiteral("Transfer Funds"), QStringLiteral("Geld überweisen")},
    {QStringLiteral("Edit"), QStringLiteral("Bearbeiten")},
    {QStringLiteral("Copy"), QStringLiteral("Kopieren")},
    {QStringLiteral("Sort By"), QStringLiteral("Sortieren nach")},
    {QStringLiteral("Date"), QStringLiteral("Datum")},
    {QStringLiteral("Reconcile"), QStringLiteral("Abgleichen")},
    {QStringLiteral("Reconcile this account"), QStringLiteral("Dieses Konto abgleichen")},
    {QStringLiteral("Payee:"), QStringLiteral("Empfänger:")},
    {QStringLiteral("Cleared"), QStringLiteral("Bestätigt")},
    {QStringLiteral("Save"), QStringLiteral("Sichern")},
    {QStringLiteral("Actions"), QStringLiteral("Aktionen")},
    {QStringLiteral("Row Actions"), QStringLiteral("Zeilenaktionen")},
    {QStringLiteral("Delete"), QStringLiteral("Löschen")},
    {QStringLiteral("Attach"), QStringLiteral("Anhängen")},
    {QStringLiteral("Attach a file"), QStringLiteral("Eine Datei anhängen")},
    {QStringLiteral("View"), QStringLiteral("Ansicht")},
    {QStringLiteral("View Menu"), QStringLiteral("Ansichtsmenü")},
    {QStringLiteral("Register"), QStringLiteral("Register")},
    {QStringLiteral("Overview"), QStringLiteral("Übersicht")},
    {QStringLiteral("Checking"), QStringLiteral("Girokonto")},
    {QStringLiteral("Savings"), QStringLiteral("Sparkonto")},
    {QStringLiteral("Any account"), QStringLiteral("Beliebiges Konto")},
    {QStringLiteral("Search"), QStringLiteral("Suchen")},
    {QStringLiteral("Options"), QStringLiteral("Optionen")},
    {QStringLiteral("General"), QStringLiteral("Allgemein")},
    {QStringLiteral("Advanced"), QStringLiteral("Erweitert")},
    {QStringLiteral("Name"), QStringLiteral("Name")},
    {QStringLiteral("Amount"), QStringLiteral("Betrag")},
    {QStringLiteral("Conditions"), QStringLiteral("Bedingungen")},
    {QStringLiteral("All"), QStringLiteral("Alle")},
    {QStringLiteral("of the following are true"), QStringLiteral("der folgenden Bedingungen sind erfüllt")},
    {QStringLiteral("Category"), QStringLiteral("Kategorie")},
    {QStringLiteral("is"), QStringLiteral("ist")},
    {QStringLiteral("Food"), QStringLiteral("Lebensmittel")},
    {QStringLiteral("Rent"), QStringLiteral("Miete")},
};

// A window with one of each kind of widget the walker knows.
struct SampleWindow
{
    SampleWindow()
    {
        // The object name selects the table. It must match the translator's m_table, or the texts
        // stay English.
        window->setObjectName(kInterface);
        window->setWindowTitle(QStringLiteral("Transfer Funds"));

        QMenu *edit = window->menuBar()->addMenu(QStringLiteral("Edit"));
        copy = edit->addAction(QStringLiteral("Copy"));
        sortBy = edit->addMenu(QStringLiteral("Sort By"));
        sortByDate = sortBy->addAction(QStringLiteral("Date"));

        QToolBar *toolBar = window->addToolBar(QStringLiteral("Tools"));
        reconcile = toolBar->addAction(QStringLiteral("Reconcile"));
        // This action has a tool tip of its own. Copy has none, so its tool tip is derived from
        // its text and must change along with it.
        reconcile->setToolTip(QStringLiteral("Reconcile this account"));
        // Shared with the menu: translated once.
        toolBar->addAction(copy);

        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        payee = new QLabel(QStringLiteral("Payee:"));
        cleared = new QCheckBox(QStringLiteral("Cleared"));
        // Checked, so that a case can show that a new title leaves the state alone.
        cleared->setChecked(true);
        save = new QPushButton(QStringLiteral("Save"));

        actions = new QPushButton(QStringLiteral("Actions"));
        // setMenu does not take ownership, so the button is also made the parent and deletes the
        // menu.
        actionsMenu = new QMenu(QStringLiteral("Row Actions"), actions);
        deleteItem = actionsMenu->addAction(QStringLiteral("Delete"));
        actions->setMenu(actionsMenu);

        attach = new QToolButton;
        attach->setIcon(attach->style()->standardIcon(QStyle::SP_FileIcon));
        attach->setText(QStringLiteral("Attach"));
        // An icon-only button does not show its text. That text stays Attach although the table
        // has Anhängen, while the tool tip is translated.
        attach->setToolButtonStyle(Qt::ToolButtonIconOnly);
        attach->setToolTip(QStringLiteral("Attach a file"));

        view = new QToolButton;
        view->setText(QStringLiteral("View"));
        view->setPopupMode(QToolButton::InstantPopup);
        // Unlike the title of the push button's menu, this one is expected to stay English, while
        // the Overview item inside is translated.
        viewMenu = new QMenu(QStringLiteral("View Menu"), view);
        viewMenu->addAction(QStringLiteral("Register"));
        overview = viewMenu->addAction(QStringLiteral("Overview"));
        view->setMenu(viewMenu);

        account = new QComboBox;
        account->addItems({QStringLiteral("Checking"), QStringLiteral("Savings")});
        typedAccount = new QComboBox;
        // In an editable box the items count as values: Checking stays as it is here and becomes
        // Girokonto in the fixed box above. The placeholder is interface text and is translated.
        typedAccount->setEditable(true);
        typedAccount->addItem(QStringLiteral("Checking"));
        typedAccount->lineEdit()->setPlaceholderText(QStringLiteral("Any account"));
        // Savings is a key of the German table, so this content would change if the localizer
        // treated it as a label.
        search = new QLineEdit(QStringLiteral("Savings"));
        search->setPlaceholderText(QStringLiteral("Search"));

        options = new QGroupBox(QStringLiteral("Options"));
        tabs = new QTabWidget;
        tabs->addTab(new QWidget, QStringLiteral("General"));
        tabs->addTab(new QWidget, QStringLiteral("Advanced"));
        tree = new QTreeWidget;
        tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Amount")});

        rules = new QVTMRuleEditor;
        rules->setToolTip(QStringLiteral("Conditions"));
        // A condition row has three pop-ups: the left key path at 0, the operator at 1 and the
        // constant values at 2. The titles set below are what the user reads, while the predicate
        // is built from the key path and the constants A-1 and B-2.
        auto category = std::make_shared<QVTMRuleEditorRowTemplate>(
            QList<Expression>{Expression::keyPath(QStringLiteral("account.uniqueID"))},
            QList<Expression>{Expression::constant(QStringLiteral("A-1")), Expression::constant(QStringLiteral("B-2"))},
            ComparisonModifier::Direct, QList<PredicateOperator>{PredicateOperator::EqualTo});
        category->setPopupTitle(0, 0, QStringLiteral("Category"));
        category->setPopupTitle(2, 0, QStringLiteral("Food"));
        category->setPopupTitle(2, 1, QStringLiteral("Rent"));
        // Both templates are needed because the cases read both kinds of row: row 0 is the
        // compound row with the pop-up All, and row 1 is the condition.
        rules->setRowTemplates({std::make_shared<QVTMRuleEditorRowTemplate>(QList<CompoundType>{CompoundType::And}),
                                category});
        rules->addRow();

        // The element type is spelled out because pointers to different widget classes give no
        // common deduced type. Adding to the layout hands the widgets to content, and
        // setCentralWidget hands content to the window.
        for (QWidget *widget : std::initializer_list<QWidget *>{payee, cleared, save, actions, attach, view, account,
                                                                typedAccount, search, options, tabs, tree, rules})
            column->addWidget(widget);
        window->setCentralWidget(content);

        // A sheet of the window is an interface of its own.
        sheet = new QDialog(window.get());
        sheet->setObjectName(QStringLiteral("QVTSampleSheet"));
        // The same words as the payee label, so a different result can come just from the sheet
        // being a separate interface.
        sheetLabel = new QLabel(QStringLiteral("Payee:"), sheet);
    }

    // value() gives null for an index out of range. The text cases use rows 0 and 1, so both must
    // exist before they read.
    QVTMRuleEditorRowView *ruleRow(int index) const { return rules->rowViews().value(index); }

    // Owns the whole tree of widgets. The raw pointers below refer into it and are valid as long
    // as it lives. This initializer runs before the constructor body, which relies on it.
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QAction *copy, *sortByDate, *reconcile, *deleteItem, *overview;
    QMenu *sortBy, *actionsMenu, *viewMenu;
    QLabel *payee, *sheetLabel;
    QCheckBox *cleared;
    QPushButton *save, *actions;
    QToolButton *attach, *view;
    QComboBox *account, *typedAccount;
    QLineEdit *search;
    QGroupBox *options;
    QTabWidget *tabs;
    QTreeWidget *tree;
    QVTMRuleEditor *rules;
    QDialog *sheet;
};

// One text of the sample window. read fetches it afresh on each call, so the same case works
// before and after translation. Where english and translated are equal, the text must survive
// localization unchanged.
struct TextCase
{
    const char *what;
    std::function<QString(const SampleWindow &)> read;
    QString english;
    QString translated; // what the German table makes of it
};

// The list is built on the first call and shared afterwards, which works because the readers
// capture nothing and get the window as an argument. Texts that belong together are joined with a
// bar, such as Checking|Savings, to keep them in one comparison.
const QList<TextCase> &textCases()
{
    static const QList<TextCase> cases = {
        {"window title", [](const SampleWindow &w) { return w.window->windowTitle(); }, QStringLiteral("Transfer Funds"), QStringLiteral("Geld überweisen")},
        {"menu bar menu", [](const SampleWindow &w) { return w.window->menuBar()->actions().value(0)->text(); }, QStringLiteral("Edit"), QStringLiteral("Bearbeiten")},
        {"menu item", [](const SampleWindow &w) { return w.copy->text(); }, QStringLiteral("Copy"), QStringLiteral("Kopieren")},
        {"submenu title", [](const SampleWindow &w) { return w.sortBy->title(); }, QStringLiteral("Sort By"), QStringLiteral("Sortieren nach")},
        {"submenu item", [](const SampleWindow &w) { return w.sortByDate->text(); }, QStringLiteral("Date"), QStringLiteral("Datum")},
        {"tool bar item", [](const SampleWindow &w) { return w.reconcile->text(); }, QStringLiteral("Reconcile"), QStringLiteral("Abgleichen")},
        {"tool bar item's own tool tip", [](const SampleWindow &w) { return w.reconcile->toolTip(); }, QStringLiteral("Reconcile this account"), QStringLiteral("Dieses Konto abgleichen")},
        {"tool tip that follows the text", [](const SampleWindow &w) { return w.copy->toolTip(); }, QStringLiteral("Copy"), QStringLiteral("Kopieren")},
        {"label", [](const SampleWindow &w) { return w.payee->text(); }, QStringLiteral("Payee:"), QStringLiteral("Empfänger:")},
        {"checkbox title", [](const SampleWindow &w) { return w.cleared->text(); }, QStringLiteral("Cleared"), QStringLiteral("Bestätigt")},
        {"checkbox state", [](const SampleWindow &w) { return QString::number(w.cleared->checkState()); }, QString::number(Qt::Checked), QString::number(Qt::Checked)},
        {"button", [](const SampleWindow &w) { return w.save->text(); }, QStringLiteral("Save"), QStringLiteral("Sichern")},
        {"button with a menu", [](const SampleWindow &w) { return w.actions->text(); }, QStringLiteral("Actions"), QStringLiteral("Aktionen")},
        {"title of a button's menu", [](const SampleWindow &w) { return w.actionsMenu->title(); }, QStringLiteral("Row Actions"), QStringLiteral("Zeilenaktionen")},
        {"item of a button's menu", [](const SampleWindow &w) { return w.deleteItem->text(); }, QStringLiteral("Delete"), QStringLiteral("Löschen")},
        {"icon-only button's text", [](const SampleWindow &w) { return w.attach->text(); }, QStringLiteral("Attach"), QStringLiteral("Attach")},
        {"icon-only button's tool tip", [](const SampleWindow &w) { return w.attach->toolTip(); }, QStringLiteral("Attach a file"), QStringLiteral("Eine Datei anhängen")},
        {"pop-up button", [](const SampleWindow &w) { return w.view->text(); }, QStringLiteral("View"), QStringLiteral("Ansicht")},
        {"pop-up's item", [](const SampleWindow &w) { return w.overview->text(); }, QStringLiteral("Overview"), QStringLiteral("Übersicht")},
        {"pop-up's menu title", [](const SampleWindow &w) { return w.viewMenu->title(); }, QStringLiteral("View Menu"), QStringLiteral("View Menu")},
        {"combo box items", [](const SampleWindow &w) { return w.account->itemText(0) + u'|' + w.account->itemText(1); }, QStringLiteral("Checking|Savings"), QStringLiteral("Girokonto|Sparkonto")},
        {"editable combo box's values", [](const SampleWindow &w) { return w.typedAccount->itemText(0); }, QStringLiteral("Checking"), QStringLiteral("Checking")},
        {"editable combo box's placeholder", [](const SampleWindow &w) { return w.typedAccount->lineEdit()->placeholderText(); }, QStringLiteral("Any account"), QStringLiteral("Beliebiges Konto")},
        {"line edit's value", [](const SampleWindow &w) { return w.search->text(); }, QStringLiteral("Savings"), QStringLiteral("Savings")},
        {"line edit's placeholder", [](const SampleWindow &w) { return w.search->placeholderText(); }, QStringLiteral("Search"), QStringLiteral("Suchen")},
        {"group box", [](const SampleWindow &w) { return w.options->title(); }, QStringLiteral("Options"), QStringLiteral("Optionen")},
        {"tabs", [](const SampleWindow &w) { return w.tabs->tabText(0) + u'|' + w.tabs->tabText(1); }, QStringLiteral("General|Advanced"), QStringLiteral("Allgemein|Erweitert")},
        {"column headers", [](const SampleWindow &w) { return w.tree->headerItem()->text(0) + u'|' + w.tree->headerItem()->text(1); }, QStringLiteral("Name|Amount"), QStringLiteral("Name|Betrag")},
        {"rule editor's tool tip", [](const SampleWindow &w) { return w.rules->toolTip(); }, QStringLiteral("Conditions"), QStringLiteral("Conditions")},
        {"compound row's pop-up", [](const SampleWindow &w) { return w.ruleRow(0)->popup(0)->itemText(0); }, QStringLiteral("All"), QStringLiteral("Alle")},
        {"compound row's label", [](const SampleWindow &w) { return w.ruleRow(0)->label()->text(); }, QStringLiteral("of the following are true"), QStringLiteral("der folgenden Bedingungen sind erfüllt")},
        {"condition's left pop-up", [](const SampleWindow &w) { return w.ruleRow(1)->popup(0)->itemText(0); }, QStringLiteral("Category"), QStringLiteral("Kategorie")},
        {"condition's operator", [](const SampleWindow &w) { return w.ruleRow(1)->popup(1)->itemText(0); }, QStringLiteral("is"), QStringLiteral("ist")},
        {"condition's values", [](const SampleWindow &w) { return w.ruleRow(1)->popup(2)->itemText(0) + u'|' + w.ruleRow(1)->popup(2)->itemText(1); }, QStringLiteral("Food|Rent"), QStringLiteral("Lebensmittel|Miete")},
        {"label of a sheet of the window", [](const SampleWindow &w) { return w.sheetLabel->text(); }, QStringLiteral("Payee:"), QStringLiteral("Payee:")},
    };
    return cases;
}

// EXPECT goes on after a mismatch, so one run reports every differing text with its label. The
// conversion to std::string makes gtest print readable text.
void expectTexts(const SampleWindow &window, bool translated)
{
    for (const TextCase &c : textCases())
        EXPECT_EQ(c.read(window).toStdString(), (translated ? c.translated : c.english).toStdString()) << c.what;
}

TEST(InterfaceLocalizer, TranslatesTheTextsOfEveryKindWithTheInterfacesTable)
{
    // The window is declared first and the translator second, so the translator is uninstalled
    // before the window is destroyed. Both must exist when localizeInterface runs.
    SampleWindow window;
    TableTranslator german(kGerman);
    QVTInterfaceLocalizer::localizeInterface(window.window.get());
    expectTexts(window, true);
    // The rows still stand for the same predicate.
    EXPECT_EQ(window.rules->predicate().predicateFormat(), QStringLiteral("account.uniqueID == \"A-1\""));

    window.window->resize(520, 640);
    window.window->show();
    saveScreenshot(window.window.get(), QStringLiteral("interface-localizer-sample-de"));
}

TEST(InterfaceLocalizer, LeavesTextsAloneWithoutATableOfTheInterfacesName)
{
    // install is a factory because a TableTranslator takes effect on construction. Built directly
    // in the array, the tables would be active at the same time.
    struct Case
    {
        const char *what;
        std::function<std::unique_ptr<TableTranslator>()> install;
        QString windowName;
    };
    // The second case has the right keys under a wrong table name. The third leaves both table and
    // window unnamed, so it checks that a nameless window is left alone even though the two names
    // agree.
    const Case cases[] = {
        {"no translation installed (English)", [] { return nullptr; }, kInterface},
        {"a table of another interface", [] { return std::make_unique<TableTranslator>(kGerman, QStringLiteral("QVTOtherWindow")); }, kInterface},
        {"a window without a name", [] { return std::make_unique<TableTranslator>(kGerman, QString()); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SampleWindow window;
        window.window->setObjectName(c.windowName);
        // Lives for one pass of the loop. Its destructor uninstalls it; otherwise the next case
        // would still see this table.
        const std::unique_ptr<TableTranslator> translator = c.install();
        QVTInterfaceLocalizer::localizeInterface(window.window.get());
        expectTexts(window, false);
    }
}

TEST(InterfaceLocalizer, ATranslationEqualToItsKeyWritesNothing)
{
    SampleWindow window;
    TableTranslator same({{QStringLiteral("Checking"), QStringLiteral("Checking")},
                          {QStringLiteral("Savings"), QStringLiteral("Savings")},
                          {QStringLiteral("Name"), QStringLiteral("Name")},
                          {QStringLiteral("Amount"), QStringLiteral("Amount")}});
    // Equal strings can't show whether a text was skipped or written again, so the change signals
    // of the combo box and header models are counted. The spies start after the window is built,
    // so writes during setup don't count.
    QSignalSpy itemWrites(window.account->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy headerWrites(window.tree->model(), &QAbstractItemModel::headerDataChanged);
    QVTInterfaceLocalizer::localizeInterface(window.window.get());
    EXPECT_EQ(itemWrites.count(), 0);
    EXPECT_EQ(headerWrites.count(), 0);
    expectTexts(window, false);
}

// Each translation under test is a key itself: Copy gives Kopieren, and translating the same
// action again would give twice. An object that can be reached by two routes must therefore be
// handled once.
TEST(InterfaceLocalizer, TranslatesEachTextOnceEvenWhenItsTranslationIsAKey)
{
    SampleWindow window;
    // "Copy" is in the menu and on the tool bar; "Row Actions" is both the
    // button's menu and a child of the button.
    TableTranslator chain({{QStringLiteral("Copy"), QStringLiteral("Kopieren")},
                           {QStringLiteral("Kopieren"), QStringLiteral("twice")},
                           {QStringLiteral("Row Actions"), QStringLiteral("Zeilenaktionen")},
                           {QStringLiteral("Zeilenaktionen"), QStringLiteral("twice")}});
    QVTInterfaceLocalizer::localizeInterface(window.window.get());
    EXPECT_EQ(window.copy->text(), QStringLiteral("Kopieren"));
    EXPECT_EQ(window.actionsMenu->title(), QStringLiteral("Zeilenaktionen"));
}

TEST(InterfaceLocalizer, ReportsEveryKeyItLooksUpToTheObserver)
{
    SampleWindow window;
    QSet<QString> keys;
    // No translator is installed in this test, so keys must be reported whether or not a
    // translation exists. A key reported under the sheet's own table name would fail the
    // comparison inside.
    QVTInterfaceLocalizer::setKeyObserver([&keys](const QString &table, const QString &key) {
        EXPECT_EQ(table, kInterface);
        keys.insert(key);
    });
    QVTInterfaceLocalizer::localizeInterface(window.window.get());
    // The observer refers to the local set, so it must be cleared before keys goes out of scope.
    QVTInterfaceLocalizer::setKeyObserver({});
    for (const QString &key : {QStringLiteral("Transfer Funds"), QStringLiteral("Delete"), QStringLiteral("Food"),
                               QStringLiteral("Search"), QStringLiteral("Attach a file")})
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    // The German test expects these texts to stay English, so they must not be reported as wanted
    // translations either.
    for (const QString &notAKey : {QStringLiteral("Attach"), QStringLiteral("View Menu"), QStringLiteral("Conditions")})
        EXPECT_FALSE(keys.contains(notAKey)) << notAKey.toStdString();
}

// Recording is switched on through the environment of a process, so the test starts this same
// program as a child with the variable set, and reads the file once the child has ended.
TEST(InterfaceLocalizer, RecordsTheKeysOfAProcessIntoTheFileItsEnvironmentNames)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString recordPath = directory.filePath(QStringLiteral("keys.tsv"));
    // The sample window's test again, in a process of its own that records.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MIRVO_RECORD_INTERFACE_KEYS"), recordPath);
    environment.insert(QStringLiteral("MIRVO_SCREENSHOT_DIR"), directory.filePath(QStringLiteral("screenshots")));
    child.setProcessEnvironment(environment);
    // The filter selects a single test, so the child does not start a child in turn. It spells out
    // that test's name, and the two must be renamed together.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=InterfaceLocalizer.TranslatesTheTextsOfEveryKindWithTheInterfacesTable")});
    // Gives false after 30 seconds or if the program could not start. The exit code of 0 checked
    // next means that the child's own test passed.
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);

    QFile record(recordPath);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly | QIODevice::Text));
    // A record line holds table, tab and key, for example QVTSampleWindow, a tab and Food.
    // Skipping empty parts drops the piece after a final newline.
    const QStringList lines = QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &key : {QStringLiteral("Transfer Funds"), QStringLiteral("Payee:"), QStringLiteral("Food")})
        EXPECT_TRUE(lines.contains(kInterface + u'\t' + key)) << key.toStdString();
}

TEST(ApplicationTranslator, PicksTheFirstOfTheUsersLanguagesUnlessItIsEnglish)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // An empty but well-formed translation file: the magic number of the format.
    const QByteArray magic = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");
    // German gets a file for the bare language and French one for Canada alone, so the cases can
    // tell a fallback to the language from a region that has no match.
    for (const char *name : {"mirvo_de.qm", "mirvo_fr_CA.qm"}) {
        // The file goes out of scope at the end of each pass, which closes it and flushes the
        // bytes before a translator loads it.
        QFile file(directory.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(magic);
    }
    struct Case
    {
        QStringList languages;
        const char *loaded; // file name, or null for none
    };
    // de-CH falls back to mirvo_de.qm, but fr-FR does not borrow the fr_CA file. ja-JP has no
    // file, so the search goes on to de-AT. With en-US first it ends there without a translator,
    // though de-DE follows, because the source texts are English already. An empty list gives none
    // either.
    const Case cases[] = {
        {{QStringLiteral("de-DE")}, "mirvo_de.qm"},
        {{QStringLiteral("de-CH")}, "mirvo_de.qm"},
        {{QStringLiteral("fr-CA")}, "mirvo_fr_CA.qm"},
        {{QStringLiteral("fr-FR")}, nullptr},
        {{QStringLiteral("ja-JP"), QStringLiteral("de-AT")}, "mirvo_de.qm"},
        {{QStringLiteral("en-US"), QStringLiteral("de-DE")}, nullptr},
        {{QStringLiteral("en-GB")}, nullptr},
        {{}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.languages.join(u',').toStdString());
        const std::unique_ptr<QTranslator> translator =
            QVTApplicationTranslator::translatorForLanguages(c.languages, directory.path());
        // Null is the expected answer here, so the loop moves on before the translator is
        // dereferenced.
        if (!c.loaded) {
            EXPECT_EQ(translator, nullptr);
            continue;
        }
        ASSERT_NE(translator, nullptr);
        // filePath() includes the temporary directory, so just the file name is compared.
        EXPECT_EQ(QFileInfo(translator->filePath()).fileName(), QString::fromLatin1(c.loaded));
    }
    // The entry point for a single locale must follow the same rule: a translator for German, null
    // for English.
    EXPECT_NE(QVTApplicationTranslator::translatorForLocale(QLocale(QStringLiteral("de_DE")), directory.path()), nullptr);
    EXPECT_EQ(QVTApplicationTranslator::translatorForLocale(QLocale(QStringLiteral("en_US")), directory.path()), nullptr);
}

} // namespace
