// The template list without its widgets: filter and delayed search, the
// sorts by header field, the stored sort of each view style, deletion, and
// the texts of a row; on real documents on disk.
#include "TemplateCoreTestSupport.h"

#include "QVTTransactionTemplateListController.h"
#include "QVTTransactionTemplateRowTexts.h"
#include "QVTTransactionTemplateTableSort.h"
#include "QVTTransactionTemplateViewSettings.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "archive/PropertyList.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "primary/QVTTransactionType.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace mirvo;
using Settings = QVTTransactionTemplateViewSettings;

namespace {

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    // The condition is looked at before the clock, so one that already holds returns without
    // running any events. It is evaluated once more at the end, so a change made in the last round
    // still counts.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return condition();
}

// Four templates that differ where the tests need it. Rent (-900) and Salary (2000) have
// schedules, Salary's being the earlier; Amazon (-15) has an import rule; Grocer (-40) has
// neither, but a note. The title order, which most expected lists start from, is Amazon, Grocer,
// Rent, Salary.
class TemplateListTest : public TemplateCoreTest
{
protected:
    void SetUp() override
    {
        TemplateCoreTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        fuel = category(QStringLiteral("Fuel"));
        rent = memorize(QStringLiteral("Rent"), "-900");
        grocer = memorize(QStringLiteral("Grocer"), "-40");
        salary = memorize(QStringLiteral("Salary"), "2000");
        amzn = memorize(QStringLiteral("Amazon"), "-15");
        schedule(rent, checking, dayAt(2025, 3, 1));
        schedule(salary, savings, dayAt(2025, 2, 25));
        rule(amzn, QStringLiteral("AMZN"));
        // The note and Rent's line category Fuel both contain "fu" in different cases, while
        // neither title does, so a search for it has to look past the titles.
        grocer->setNote(QStringLiteral("Weekly FUN"));
        giveLines(rent, {{fuel, "900"}});
    }

    // Plain pointers that the fixture does not delete. The test that replaces the package compares
    // titles afterwards and leaves these alone.
    QVTPrimaryAccount *checking = nullptr, *savings = nullptr;
    QVTCategory *fuel = nullptr;
    QVTTransactionTemplate *rent = nullptr, *grocer = nullptr, *salary = nullptr, *amzn = nullptr;
};

// Style 0 lists all the templates, 1 the scheduled ones, 2 those with an import rule, and the
// unknown style 7 none. Segment 1 switches that filter off, so even style 7 then shows all four.
TEST_F(TemplateListTest, EachStyleListsItsTemplatesUnlessTheFilterIsOff)
{
    struct Case {
        qint32 style;
        int segment;
        QStringList titles;
    };
    const Case cases[] = {
        {0, 0, {"Amazon", "Grocer", "Rent", "Salary"}},
        {1, 0, {"Rent", "Salary"}},
        {2, 0, {"Amazon"}},
        {2, 1, {"Amazon", "Grocer", "Rent", "Salary"}},
        {7, 0, {}},
        {7, 1, {"Amazon", "Grocer", "Rent", "Salary"}},
    };
    for (const Case &c : cases) {
        QVTTransactionTemplateListController list(package.get());
        list.setViewStyle(c.style);
        // By title whatever the style stores, to compare the membership.
        list.table().sortBy(QVTTransactionTemplateTableSort::ByTitle, true);
        // Refreshes the list at once, without the delay a search has, so the titles can be
        // compared on the next line.
        list.selectFilterSegment(c.segment);
        EXPECT_EQ(titlesOf(list.table().arrangedTemplates()), c.titles) << "style " << c.style << " segment " << c.segment;
        EXPECT_EQ(list.filterControlHidden(), c.style == 0);
    }
}

// Rent is scheduled in Checking and yet "ecki" finds Amazon alone: the accounts of the lines are
// searched, the account of the schedule is not.
TEST_F(TemplateListTest, SearchFindsTitleNoteOrLineAccountsIgnoringCase)
{
    struct Case {
        QString search;
        QStringList titles;
    };
    // The second line has no account, which the search has to pass over without failing.
    giveLines(amzn, {{checking, "15"}, {nullptr, "-15"}});
    const Case cases[] = {
        {QStringLiteral("fu"), {"Grocer", "Rent"}}, // the note; the line's category
        {QStringLiteral("SAL"), {"Salary"}},
        {QStringLiteral("ecki"), {"Amazon"}}, // a line's source account
        {QStringLiteral("\" || title contains \""), {}}, // a variable's value, never predicate text
        {QStringLiteral("$SEARCH_STRING"), {}},
        {QString(), {}}, // an empty string finds nothing
    };
    for (const Case &c : cases) {
        QVTTransactionTemplateListFilter filter;
        filter.searchString = c.search;
        EXPECT_EQ(titlesOf(filter.visibleTemplates(templates().orderedTransactionTemplates())), c.titles)
            << c.search.toStdString();
    }
    // With no search string set there is no search, and the four templates come through; that
    // differs from a search that finds nothing.
    QVTTransactionTemplateListFilter none;
    EXPECT_EQ(none.visibleTemplates(templates().orderedTransactionTemplates()).size(), 4);
}

// The second change comes 300 ms after the first, and the list is looked at another 300 ms later.
// That is over half a second from the first change but not from the second, so a timer that was
// not restarted would already have fired.
TEST_F(TemplateListTest, TheListFollowsTheSearchHalfASecondAfterTheLastChange)
{
    QVTTransactionTemplateListController list(package.get());
    list.setViewStyle(0);
    ASSERT_EQ(list.table().arrangedTemplates().size(), 4);

    QElapsedTimer typing;
    typing.start();
    list.setSearchString(QStringLiteral("g"));
    QThread::msleep(300);
    // Sleeping does not run the event loop, so a timer that is due gets its chance here.
    QCoreApplication::processEvents();
    list.setSearchString(QStringLiteral("gr")); // pushes the refresh back
    const qint64 lastKey = typing.elapsed();
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.refreshPending());
    EXPECT_EQ(list.table().arrangedTemplates().size(), 4) << "refreshed before the pause was over";

    ASSERT_TRUE(waitFor([&] { return !list.refreshPending(); }, 2000));
    // The 20 ms allow for a timer that fires slightly early and for lastKey being read just after
    // the delay was started.
    EXPECT_GE(typing.elapsed() - lastKey, QVTTransactionTemplateListController::kSearchDelayMilliseconds - 20);
    EXPECT_EQ(titlesOf(list.table().arrangedTemplates()), QStringList{"Grocer"});
}

// The hook decides whether a refresh may replace the list. While it answers false the old rows
// stay, so the row under the editor is not pulled away; a later refresh then applies the filter
// and search set in the meantime.
TEST_F(TemplateListTest, ARefreshWhileEditingWaitsForTheEditorsAnswer)
{
    QVTTransactionTemplateListController list(package.get());
    list.setViewStyle(0);
    bool allow = false;
    int asked = 0;
    list.commitEditingBeforeRefresh = [&] {
        ++asked;
        return allow;
    };
    list.selectFilterSegment(1);
    // This starts the delayed refresh and does not ask yet, so the two questions come from the
    // segment change and the explicit refresh.
    list.setSearchString(QStringLiteral("Rent"));
    list.refreshVisibleTemplates();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(list.table().arrangedTemplates().size(), 4) << "the list (and the row being edited) stays";
    allow = true;
    list.refreshVisibleTemplates();
    EXPECT_EQ(titlesOf(list.table().arrangedTemplates()), QStringList{"Rent"});
}

// Clicks go through clickHeaderField, which turns a header field into a sort order, reverses the
// direction on a second click of the same field and starts ascending on another. The resulting
// sort is stored for the view style in use, so it can be read from the settings and from a
// reopened document.
TEST_F(TemplateListTest, HeaderClicksSortAndStoreTheSortOfTheStyle)
{
    QVTTransactionTemplateListController payees(package.get());
    payees.setViewStyle(0);
    auto &table = payees.table();
    EXPECT_EQ(titlesOf(table.arrangedTemplates()), (QStringList{"Amazon", "Grocer", "Rent", "Salary"}));
    EXPECT_EQ(table.sortField(), 3);

    struct Step {
        qint32 field;
        // False for fields 1, 6 and 11, which refuse the click and leave order, direction and rows
        // as they were.
        bool taken;
        // The order number is not the field number: field 2 gives order 0, field 3 order 1, field
        // 8 order 4 and field 10 order 6.
        qint32 order;
        bool ascending;
        QStringList titles;
    };
    // No schedule is no date: those sort first when ascending. Equal keys
    // keep the order the list was given (by title), whatever the last sort.
    const Step steps[] = {
        {2, true, 0, true, {"Amazon", "Grocer", "Salary", "Rent"}},
        {2, true, 0, false, {"Rent", "Salary", "Amazon", "Grocer"}},
        {3, true, 1, true, {"Amazon", "Grocer", "Rent", "Salary"}},
        {1, false, 1, true, {"Amazon", "Grocer", "Rent", "Salary"}},
        {6, false, 1, true, {"Amazon", "Grocer", "Rent", "Salary"}},
        {11, false, 1, true, {"Amazon", "Grocer", "Rent", "Salary"}},
        {4, true, 2, true, {"Rent", "Grocer", "Amazon", "Salary"}},
        {5, true, 3, true, {"Rent", "Grocer", "Amazon", "Salary"}},
        {10, true, 6, true, {"Amazon", "Grocer", "Rent", "Salary"}},
        {8, true, 4, true, {"Amazon", "Grocer", "Salary", "Rent"}},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(table.clickHeaderField(s.field), s.taken) << "field " << s.field;
        EXPECT_EQ(table.sortOrder(), s.order) << "field " << s.field;
        EXPECT_EQ(table.sortAscending(), s.ascending) << "field " << s.field;
        // The refused clicks follow the click on field 3, so 3 is still the sorted field after
        // them.
        EXPECT_EQ(table.sortField(), s.field == 1 || s.field == 6 || s.field == 11 ? 3 : s.field);
        EXPECT_EQ(titlesOf(table.arrangedTemplates()), s.titles) << "field " << s.field;
    }

    // Each style keeps its own sort: the schedules view opens in its
    // default (next date ascending), the payees view as left.
    QVTTransactionTemplateListController schedules(package.get());
    schedules.setViewStyle(1);
    schedules.refreshVisibleTemplates(); // as the view does when it loads
    // Salary is due on 25 February, Rent on 1 March.
    EXPECT_EQ(titlesOf(schedules.table().arrangedTemplates()), (QStringList{"Salary", "Rent"}));
    // Date ascending is the sort already in force, so this single click turns it to descending,
    // which is what the settings must hold below.
    schedules.table().clickHeaderField(2);
    const Settings stored = qvtTransactionTemplateViewSettings(*package);
    // From the last click in the payees view, field 8. The import rules were not opened, so theirs
    // is still the default 1.
    EXPECT_EQ(stored.payeeSortOrder, 4);
    EXPECT_TRUE(stored.payeeSortAscending);
    EXPECT_EQ(stored.scheduleSortOrder, 0);
    EXPECT_FALSE(stored.scheduleSortAscending);
    EXPECT_EQ(stored.importRuleSortOrder, 1);

    // Stored with the document and read back on the next opening.
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    package.reset();
    package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(qvtTransactionTemplateViewSettings(*package), stored);
    QVTTransactionTemplateListController reopened(package.get());
    reopened.setViewStyle(1);
    reopened.refreshVisibleTemplates();
    // Latest date first, the reverse of the default, so the order can only come from the stored
    // settings.
    EXPECT_EQ(titlesOf(reopened.table().arrangedTemplates()), (QStringList{"Rent", "Salary"}));
}

// Storing a sort marks the settings as changed only if it differs from what they hold; otherwise
// opening a list or repeating a sort would leave the document with something to save.
TEST_F(TemplateListTest, SortingWhatIsStoredAlreadyLeavesTheSettingsClean)
{
    Error error;
    QVTTransactionTemplateListController list(package.get());
    // Done before the first save, because creating the default settings is a change in itself and
    // would hide the one the test is after.
    list.setViewStyle(0); // makes the defaults
    ASSERT_TRUE(package->save(&error));
    ASSERT_FALSE(package->dirtySettings());
    list.table().sortBy(QVTTransactionTemplateTableSort::ByDeposit, true);
    EXPECT_TRUE(package->dirtySettings());
    ASSERT_TRUE(package->save(&error));
    // Setting the style again applies the stored sort, which must not count as a change either.
    list.setViewStyle(0);
    list.table().sortBy(QVTTransactionTemplateTableSort::ByDeposit, true);
    EXPECT_FALSE(package->dirtySettings());
}

// Pins the defaults and the archived form: the key names, their order and their integer type are
// what a stored document relies on. A round trip alone would not notice if writer and reader
// changed together, so the raw property list is looked at as well.
TEST(TemplateViewSettingsTest, DefaultsAndArchiveOfSixIntegerEntries)
{
    const Settings defaults;
    EXPECT_EQ((std::tuple(defaults.scheduleSortOrder, defaults.scheduleSortAscending, defaults.payeeSortOrder,
                          defaults.payeeSortAscending, defaults.importRuleSortOrder, defaults.importRuleSortAscending)),
              std::tuple(0, true, 1, true, 1, true));

    Settings changed;
    // Both values differ from the defaults, 1 and true, so a reader that fell back to the defaults
    // would fail the comparison.
    changed.importRuleSortOrder = 7;
    changed.payeeSortAscending = false;
    const QByteArray archive = changed.archivedData();
    ASSERT_FALSE(archive.isEmpty());
    // As plain property-list data the archived object holds exactly the six
    // entries, each an integer (the BOOLs as 0 and 1, not as booleans).
    const QVariantList objects = PropertyList::read(archive, nullptr).toMap().value(QStringLiteral("$objects")).toList();
    // The archive is a flat list of objects, so the settings are found by one of their keys rather
    // than by position.
    const auto entry = std::find_if(objects.cbegin(), objects.cend(), [](const QVariant &object) {
        return object.toMap().contains(QStringLiteral("payeeSortOrder"));
    });
    ASSERT_NE(entry, objects.cend());
    const QVariantMap archived = entry->toMap();
    for (const QString &key : Settings::archiveKeys()) {
        // The width of the integer is left to the property-list reader; a boolean would match none
        // of the three types and fail.
        EXPECT_TRUE(archived.value(key).metaType().id() == QMetaType::LongLong
                    || archived.value(key).metaType().id() == QMetaType::Int
                    || archived.value(key).metaType().id() == QMetaType::ULongLong)
            << key.toStdString() << " is " << archived.value(key).metaType().name();
    }
    EXPECT_EQ(archived.value(QStringLiteral("payeeSortAscending")).toInt(), 0);
    EXPECT_EQ(archived.value(QStringLiteral("importRuleSortOrder")).toInt(), 7);
    // The seventh is the archive's own reference to the object's class.
    EXPECT_EQ(archived.size(), 7) << "six entries and the class";

    // The class has to be known to the registry before the archive can be read back as Settings.
    Settings::registerArchiveClass();
    Error error;
    const QVariant read = KeyedUnarchiver::unarchive(archive, KeyedArchiveRegistry::shared().registeredClassNames(), &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(read.value<Settings>(), changed);
    EXPECT_EQ(Settings::archiveKeys(),
              (QStringList{"scheduleSortOrder", "scheduleSortAscending", "payeeSortOrder", "payeeSortAscending",
                           "importRuleSortOrder", "importRuleSortAscending"}));
}

// An archive of only some entries: the missing ones read as 0.
struct PartialViewSettings {
    // Key and number pairs, written in this order; keys left out here are absent from the archive.
    QList<std::pair<QString, qint32>> entries;
};

TEST(TemplateViewSettingsTest, AMissingEntryReadsAsZeroNotTheDefault)
{
    Settings::registerArchiveClass();
    // Teaches the shared registry to archive the stand-alone struct under the class name of the
    // real settings, so that the real decoder reads an object it would not have written itself.
    KeyedArchiveRegistry::shared().registerEncoder(QMetaType::fromType<PartialViewSettings>(),
                                                   [](KeyedArchiver &archiver, const QVariant &value) {
                                                       for (const auto &[key, number] : value.value<PartialViewSettings>().entries)
                                                           archiver.encodeInt32(number, key);
                                                       // The returned string is the class name the object
                                                       // gets in the archive.
                                                       return QString::fromLatin1(kQVTTransactionTemplateViewSettingsKey);
                                                   });
    PartialViewSettings partial;
    partial.entries = {{QStringLiteral("payeeSortOrder"), 5}, {QStringLiteral("scheduleSortAscending"), 1}};
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(partial));
    Error error;
    const Settings read =
        KeyedUnarchiver::unarchive(archive, KeyedArchiveRegistry::shared().registeredClassNames(), &error).value<Settings>();
    ASSERT_TRUE(error.isNull());
    EXPECT_EQ(read.payeeSortOrder, 5);
    // The default is true, so false shows that a missing entry does not fall back to it. The
    // missing import-rule order likewise reads as 0, not 1.
    EXPECT_FALSE(read.payeeSortAscending) << "payees sorted descending";
    EXPECT_EQ(read.scheduleSortOrder, 0);
    EXPECT_TRUE(read.scheduleSortAscending);
    EXPECT_EQ(read.importRuleSortOrder, 0);
}

TEST_F(TemplateListTest, EachStyleHasItsTitleAndFilterLabel)
{
    struct Case {
        qint32 style;
        QString title;
        // Empty for a style without a filter label, which is not the same as a label with empty
        // text.
        std::optional<QString> label;
    };
    // Style 0 has the label "no title", but its filter control is hidden. Style 3 is unknown and
    // gets an empty title and no label.
    const Case cases[] = {
        {0, QStringLiteral("Transaction Templates"), QStringLiteral("no title")},
        {1, QStringLiteral("Scheduled Transactions"), QStringLiteral("Scheduled")},
        {2, QStringLiteral("Import Rules"), QStringLiteral("Import Rules")},
        {3, QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        QVTTransactionTemplateListController list(package.get());
        list.setViewStyle(c.style);
        EXPECT_EQ(list.windowTitleDisplayName(), c.title);
        EXPECT_EQ(list.filterSegmentLabel(), c.label);
    }
}

// An order that has a key is applied once, and repeating it is ignored. Order 12 has no key: the
// rows go back to the order they were given in, no header field is marked, and didSort is called
// on each request, so the count goes 1, 2, 3.
TEST_F(TemplateListTest, AnOrderWithoutKeyKeepsTheGivenOrderAndIsToldEachTime)
{
    QVTTransactionTemplateListController list(package.get());
    int told = 0;
    list.table().didSort = [&](qint32, bool) { ++told; };
    list.table().sortBy(1, false);
    list.table().sortBy(1, false);
    EXPECT_EQ(told, 1) << "the same sort again is nothing";
    list.table().sortBy(12, true);
    list.table().sortBy(12, true);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(list.table().sortField(), 0);
    EXPECT_EQ(list.table().arrangedTemplates(), templates().orderedTransactionTemplates());
}

TEST_F(TemplateListTest, ANewTemplateIsListedAndSelectedAlone)
{
    QVTTransactionTemplateListController list(package.get());
    list.setViewStyle(0);
    // Two rows are selected beforehand, so that adding the new template to the selection instead
    // of replacing it would show.
    list.table().setSelectedRows({0, 1});
    QVTTransactionTemplate *made = list.insertNewTransactionTemplate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(list.table().selectedTemplates(), QList<QVTTransactionTemplate *>{made});
    EXPECT_EQ(list.table().arrangedTemplates().size(), 5);
}

// The editor lies over a row only when exactly one is selected; with two there is no editing row.
TEST_F(TemplateListTest, TheEditorCoversExactlyOneSelectedRow)
{
    QVTTransactionTemplateListController list(package.get());
    list.setViewStyle(0);
    auto &table = list.table();
    table.setSelectedRows({0, 2});
    EXPECT_FALSE(table.editingRow().has_value());
    // Row 2 in title order is Rent.
    table.setSelectedRows({2});
    EXPECT_EQ(table.editingRow(), 2);
    // The selection follows its template through a new sort.
    table.clickHeaderField(2);
    // Sorted by date, Rent moves from row 2 to row 3, the latest date coming last. The selection
    // has to be kept by template, since by row number it would now be on Salary.
    ASSERT_EQ(table.selectedTemplates(), QList<QVTTransactionTemplate *>{rent});
    EXPECT_EQ(table.editingRow(), table.arrangedTemplates().indexOf(rent));
    // A null template is refused and the selection stays.
    EXPECT_FALSE(table.selectTemplate(nullptr));
    EXPECT_EQ(table.selectedTemplates(), QList<QVTTransactionTemplate *>{rent});
}

// requestSelectedRows asks before it moves the selection. With unsaved edits it starts a commit,
// answers false and keeps the row; without them it discards the editor's contents and takes the
// new row.
TEST_F(TemplateListTest, AnEditedRowKeepsTheSelectionAndStartsTheCommit)
{
    QVTTransactionTemplateListController list(package.get());
    list.setViewStyle(0);
    auto &table = list.table();
    table.setSelectedRows({1});
    bool edited = true;
    int commits = 0, discards = 0;
    // Reads the local flag at the time of the call, so clearing the flag below stands for a commit
    // that has gone through.
    table.editorHasUnsavedEdits = [&] { return edited; };
    table.commitEditorEdits = [&] { ++commits; };
    table.discardEditorEdits = [&] { ++discards; };

    EXPECT_FALSE(table.requestSelectedRows({2}));
    EXPECT_EQ(table.selectedRows(), QList<qsizetype>{1});
    EXPECT_EQ((std::pair(commits, discards)), std::pair(1, 0));
    edited = false;
    EXPECT_TRUE(table.requestSelectedRows({2}));
    EXPECT_EQ(table.selectedRows(), QList<qsizetype>{2});
    // The commit count stays at 1 from the refused request; the accepted one adds the discard.
    EXPECT_EQ((std::pair(commits, discards)), std::pair(1, 1));

    // One point higher and one taller than its row.
    EXPECT_EQ(QVTTransactionTemplateTableRows::editorRectForRowRect(QRectF(0, 143, 600, 142), 1), QRectF(0, 142, 600, 143));
}

TEST_F(TemplateListTest, DeletingTakesSchedulesAndRulesAlongAndSaves)
{
    QVTTransactionTemplateListController list(package.get());
    list.setViewStyle(0);
    auto &table = list.table();
    // Rows are looked up by template, so the test does not depend on the sort in force. One
    // template has a schedule and the other a rule, which covers both kinds of dependents in one
    // deletion.
    table.setSelectedRows({table.arrangedTemplates().indexOf(rent), table.arrangedTemplates().indexOf(amzn)});
    Error error;
    ASSERT_TRUE(list.deleteSelectedTransactionTemplates(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(titlesOf(table.arrangedTemplates()), (QStringList{"Grocer", "Salary"}));
    // Salary's schedule is left.
    EXPECT_EQ(templates().orderedScheduledMatchTemplates().size(), 1);
    EXPECT_TRUE(templates().orderedImportMatchTemplates().isEmpty());

    // Nothing selected: nothing deleted, still saved.
    ASSERT_TRUE(list.deleteSelectedTransactionTemplates(&error));
    EXPECT_EQ(templates().orderedTransactionTemplates().size(), 2);
    // Saving is part of the deletion, so nothing is pending afterwards, even when no row was
    // selected.
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(TemplateListTest, RowTextsShowTheAmountByColumnAndEmptyFieldsWithoutSchedule)
{
    struct Case {
        const char *amount;
        bool formatter;
        QString withdrawal, deposit;
    };
    // The expected texts come from the same formatter, so the test holds whatever decimal
    // separator the locale uses. Without a formatter the number is given as plain text, 12.5
    // rather than two fixed digits.
    QVTFNumberFormatter formatter;
    formatter.setNumberStyle(NumberFormatter::Style::Decimal);
    formatter.setMinimumFractionDigits(2);
    const Case cases[] = {
        {"-12.50", true, formatter.stringFromNumber(D("12.5")), QString()},
        {"12.50", true, QString(), formatter.stringFromNumber(D("12.5"))},
        {"0", true, formatter.stringFromNumber(D("0")), QString()},
        {"-12.5", false, QStringLiteral("12.5"), QString()},
        {"0", false, QStringLiteral("0"), QString()},
        {nullptr, true, QString(), QString()},
    };
    for (const Case &c : cases) {
        // A null text in the table stands for no amount, which is not the same as 0.
        grocer->setAmount(c.amount ? std::optional<Decimal>(D(c.amount)) : std::nullopt);
        const auto texts = QVTTransactionTemplateRowTexts::forTemplate(*grocer, c.formatter ? &formatter : nullptr);
        EXPECT_EQ(texts.withdrawal, c.withdrawal) << (c.amount ? c.amount : "none");
        EXPECT_EQ(texts.deposit, c.deposit) << (c.amount ? c.amount : "none");
    }
    // Grocer has no schedule, so date and account stay empty, while payee, memo and type come from
    // the template itself.
    const auto unscheduled = QVTTransactionTemplateRowTexts::forTemplate(*grocer, nullptr);
    EXPECT_TRUE(unscheduled.date.isEmpty());
    EXPECT_TRUE(unscheduled.account.isEmpty());
    EXPECT_EQ(unscheduled.payee, QStringLiteral("Grocer"));
    EXPECT_EQ(unscheduled.memo, QStringLiteral("Weekly FUN"));
    EXPECT_EQ(unscheduled.type, grocer->transactionType()->localizedName());

    // Rent's date and account come from its schedule, its category from its one line.
    const auto scheduled = QVTTransactionTemplateRowTexts::forTemplate(*rent, nullptr);
    EXPECT_FALSE(scheduled.date.isEmpty());
    EXPECT_EQ(scheduled.account, checking->fullyQualifiedDisplayName());
    EXPECT_EQ(scheduled.category, QStringLiteral("Fuel"));
}

} // namespace

