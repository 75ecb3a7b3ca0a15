// Column layouts that tables and outlines keep in the user defaults.
#include "KitCTestSupport.h"

#include "additions/QVTColor.h"

#include "support/QVTMBeep.h"
#include "tables/PersistentColumnsOutlineView.h"
#include "tables/PersistentColumnsTableView.h"
#include "tables/PortfolioTableView.h"
#include "tables/QVTPersistentColumnsState.h"
#include "tables/QVTTableView.h"

#include "archive/KeyedArchiver.h"
#include "notifications/NotificationCenter.h"

#include <QHeaderView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Columns = QList<QVTPersistentColumn>;

// One column in the form the defaults keep it. It serves both as input and as the expected stored
// value.
QVariantMap entry(const QString &identifier, double width)
{
    return {{QStringLiteral("identifier"), identifier}, {QStringLiteral("width"), width}};
}

// The column set that the state tests start from. Widths of 100 make it plain when a width was
// kept rather than loaded.
const Columns kABC{{QStringLiteral("A"), 100.0}, {QStringLiteral("B"), 100.0}, {QStringLiteral("C"), 100.0}};

// `visible` is what remains shown, in order, after `stored` is loaded over kABC.
struct LoadCase
{
    const char *name;
    QVariant stored;
    Columns visible;
};

TEST(PersistentColumnsState, LoadingAStoredLayout)
{
    mirvo::Error error;
    // The older format is an archive in bytes instead of a plain list. The width of 65.5 checks
    // that fractions survive it.
    const QByteArray archived = QVTPersistentColumnsState::archivedColumns(
        {{QStringLiteral("C"), 55.0}, {QStringLiteral("A"), 65.5}}, &error);
    ASSERT_FALSE(error);
    // A well-formed archive whose list holds a URL instead of columns, so it is the content that
    // gets refused and not the encoding.
    const QByteArray disallowed =
        mirvo::KeyedArchiver::archivedDataWithRootObject(QVariantList{QUrl(QStringLiteral("https://x.test"))});

    // Loading replaces the whole layout: a column of kABC that the value does not name is hidden,
    // and a value that cannot be read therefore hides them all. Skipped entries leave no gap, so
    // with X and Y unknown, C comes first and A second.
    const LoadCase cases[] = {
        {"B then A", QVariantList{entry("B", 80), entry("A", 70)}, {{"B", 80}, {"A", 70}}},
        {"unknown entries take no place", QVariantList{entry("X", 5), entry("Y", 5), entry("C", 30), entry("A", 40)},
         {{"C", 30}, {"A", 40}}},
        {"an entry again keeps the first", QVariantList{entry("B", 20), entry("A", 10), entry("B", 90)},
         {{"B", 20}, {"A", 10}}},
        {"no width keeps the column's",
         QVariantList{QVariantMap{{QStringLiteral("identifier"), QStringLiteral("A")}}}, {{"A", 100}}},
        {"a list of strings names nothing", QVariantList{QStringLiteral("A")}, {}},
        {"not a list hides every column", QStringLiteral("A"), {}},
        {"an empty list hides every column", QVariantList{}, {}},
        {"the older archive", archived, {{"C", 55}, {"A", 65.5}}},
        {"an archive of other classes is refused", disallowed, {}},
        {"damaged data", QByteArray("bplist00garbage"), {}},
    };
    for (const LoadCase &c : cases) {
        // A new state for each case, so that no case starts from the columns another one hid.
        QVTPersistentColumnsState state(kABC);
        state.loadStoredValue(c.stored);
        EXPECT_EQ(state.visibleColumns(), c.visible) << c.name;
    }
}

TEST(PersistentColumnsState, KeysAndShowingAndStoring)
{
    EXPECT_EQ(QVTPersistentColumnsState::persistentColumnsAutosaveName(QStringLiteral("Register")),
              QStringLiteral("QVTTableView Persistent Columns Register"));
    // A null name still gives a usable key; the optional second argument replaces the default
    // wording at its end.
    EXPECT_EQ(QVTPersistentColumnsState::persistentColumnsAutosaveName(QString()),
              QStringLiteral("QVTTableView Persistent Columns no autosave name provided"));
    EXPECT_EQ(QVTPersistentColumnsState::persistentColumnsAutosaveName(QString(), QStringLiteral("Regular Trans")),
              QStringLiteral("QVTTableView Persistent Columns Regular Trans"));

    QVTPersistentColumnsState state(kABC);
    // Removing B leaves A and C, and the unknown Z is passed over. B then returns in front with
    // its new width of 42, while C keeps both its place and its 100 because it was already shown.
    state.removeColumns({QStringLiteral("B"), QStringLiteral("Z")});
    state.showColumnFirst({QStringLiteral("B"), 42.0});
    state.showColumnFirst({QStringLiteral("C"), 1.0}); // already shown: nothing
    EXPECT_EQ(state.storedValue(), (QVariantList{entry("B", 42), entry("A", 100), entry("C", 100)}));
}

// Googletest builds a new fixture for each test, so no stored layout carries over from one test to
// the next. The views are locals of the test bodies and are destroyed before the defaults they
// point to.
class PersistentColumnsViews : public ::testing::Test
{
protected:
    // Lists the shown columns from left to right. Identifiers are compared instead of column
    // numbers, since the numbers stay with the model when columns move.
    QStringList visibleIdentifiers(const QVTPersistentColumns &columns) const
    {
        QStringList identifiers;
        for (int column : columns.currentColumns())
            identifiers << columns.identifier(column);
        return identifiers;
    }

    // Finds an item by its title, which the test model sets equal to the identifier. Gives null
    // when the menu has no such item.
    QAction *menuItem(const QVTPersistentColumns &columns, const QString &title) const
    {
        for (QAction *item : columns.columnMenu()->actions()) {
            if (item->text() == title)
                return item;
        }
        return nullptr;
    }

    // Called by hand in each test; it is not googletest's SetUp. It stops short of awakeFromNib,
    // so a test can still put a layout in the defaults or change the header before the view reads
    // or stores anything.
    template<typename View>
    void setUp(View &view, QAbstractItemModel *model, const QString &autosaveName)
    {
        view.setModel(model);
        view.setAutosaveName(autosaveName);
        view.persistentColumns().setUserDefaults(temporary.defaults.get());
        view.resize(400, 200);
    }

    // Lets the calls queued at awake run.
    void settle() { QTest::qWait(10); }

    KitCTemporaryDefaults temporary;
    mirvo::UserDefaults &defaults() { return *temporary.defaults; }
};

TEST_F(PersistentColumnsViews, PortfolioFirstUseHidesItsFourColumnsAndStoresTheRest)
{
    // Seven columns, of which costBasisPerShare, notes, date and gainOrLossPercentage are hidden
    // on first use. That leaves three to show and store.
    const auto model = kitcColumnsModel({"security", "costBasisPerShare", "shares", "notes", "date",
                                         "gainOrLossPercentage", "value"});
    PortfolioTableView view;
    setUp(view, model.get(), QStringLiteral("ignored"));
    // The portfolio view keeps to a fixed name whatever autosave name it is given, so all its
    // instances share one stored layout.
    EXPECT_EQ(view.persistentColumnsAutosaveName(), QStringLiteral("QVTTableView Persistent Columns PortfolioTableView"));
    view.awakeFromNib();
    EXPECT_EQ(visibleIdentifiers(view.persistentColumns()), (QStringList{"security", "shares", "value"}));
    settle();
    const QVariantList stored = defaults().arrayForKey(view.persistentColumnsAutosaveName());
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(1).toMap().value(QStringLiteral("identifier")), QStringLiteral("shares"));
    // Hidden columns stay in the column set and in the menu.
    EXPECT_EQ(view.persistentColumns().allTableColumns().size(), 7);
    EXPECT_NE(menuItem(view.persistentColumns(), QStringLiteral("notes")), nullptr);

    // A second view finds the stored value: no first-use hiding.
    PortfolioTableView again;
    const auto full = kitcColumnsModel({"security", "costBasisPerShare", "shares", "value"});
    // The null name makes no difference here, as the key is the same. costBasisPerShare stays
    // hidden because the stored list does not name it.
    setUp(again, full.get(), QString());
    again.awakeFromNib();
    EXPECT_EQ(visibleIdentifiers(again.persistentColumns()), (QStringList{"security", "shares", "value"}));
}

TEST_F(PersistentColumnsViews, PortfolioRuleListEndsAtTheFirstMissingColumn)
{
    // Only notes is missing. costBasisPerShare comes before it in the rule list and is hidden;
    // date and gainOrLossPercentage come after it and are never reached, so they stay visible.
    const auto model = kitcColumnsModel({"security", "costBasisPerShare", "date", "gainOrLossPercentage"});
    PortfolioTableView view;
    setUp(view, model.get(), QString());
    view.awakeFromNib();
    EXPECT_EQ(visibleIdentifiers(view.persistentColumns()), (QStringList{"security", "date", "gainOrLossPercentage"}));
}

TEST_F(PersistentColumnsViews, StoredLayoutOrdersSizesAndHidesAndMenuShowsFarLeft)
{
    const auto model = kitcColumnsModel({"A", "B", "C"});
    PersistentColumnsTableView view;
    setUp(view, model.get(), QStringLiteral("Accounts"));
    // The value has to be there before awakeFromNib, which applies it. C is left out of it and so
    // starts hidden.
    defaults().setObject(QVariantList{entry("B", 80), entry("A", 70)}, view.persistentColumnsAutosaveName());
    view.awakeFromNib();
    settle();
    QVTPersistentColumns &columns = view.persistentColumns();
    EXPECT_EQ(visibleIdentifiers(columns), (QStringList{"B", "A"}));
    // Header sizes are asked for by model column, where 1 is B and 0 is A, although B is shown
    // first.
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 80);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), 70);
    // This index is the place among the shown columns, so A, column 0 of the model, is at 1 and
    // the hidden C gives -1.
    EXPECT_EQ(columns.indexOfTableColumnWithIdentifier(QStringLiteral("A")), 1);
    EXPECT_EQ(columns.indexOfTableColumnWithIdentifier(QStringLiteral("C")), -1);

    QAction *c = menuItem(columns, QStringLiteral("C"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(columns.validateMenuItem(c));
    EXPECT_FALSE(c->isChecked());
    c->trigger();
    EXPECT_EQ(visibleIdentifiers(columns), (QStringList{"C", "B", "A"}));
    // The columns then share the width.
    const int third = view.viewport()->width() / 3;
    EXPECT_EQ(view.horizontalHeader()->sectionSize(2), third);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), third);
    // Read without waiting: choosing a menu item stores the new layout at once.
    EXPECT_EQ(defaults().arrayForKey(view.persistentColumnsAutosaveName()).value(0).toMap().value("identifier"),
              QStringLiteral("C"));

    QAction *b = menuItem(columns, QStringLiteral("B"));
    EXPECT_TRUE(columns.validateMenuItem(b));
    EXPECT_TRUE(b->isChecked());
    b->trigger();
    EXPECT_EQ(visibleIdentifiers(columns), (QStringList{"C", "A"}));
    EXPECT_EQ(defaults().arrayForKey(view.persistentColumnsAutosaveName()).size(), 2);
}

TEST_F(PersistentColumnsViews, ColumnsWithoutIdentifierOrTitle)
{
    auto model = kitcColumnsModel({"A", "B"});
    // Column 0 loses its identifier and column 1 its title. Without an identifier a column gets no
    // menu item, while a missing title only gets a substitute text, so one item remains.
    model->setHeaderData(0, Qt::Horizontal, QVariant(), kQVTColumnIdentifierRole);
    model->setHeaderData(1, Qt::Horizontal, QVariant(), Qt::DisplayRole);
    PersistentColumnsTableView table;
    setUp(table, model.get(), QStringLiteral("T"));
    table.awakeFromNib();
    ASSERT_EQ(table.persistentColumns().columnMenu()->actions().size(), 1);
    EXPECT_EQ(table.persistentColumns().columnMenu()->actions().at(0)->text(), QStringLiteral("no title given"));
}

TEST_F(PersistentColumnsViews, ConnectedMenusGetTheItems)
{
    const auto model = kitcColumnsModel({"A", "B"});
    QMenu connected;
    connected.addAction(QStringLiteral("Other"));
    QAction submenuItem(QStringLiteral("Columns"));
    PersistentColumnsTableView view;
    setUp(view, model.get(), QStringLiteral("M"));
    view.persistentColumns().setMenuForTableColumns(&connected);
    view.persistentColumns().setMenuItemForSubmenu(&submenuItem);
    view.awakeFromNib();
    EXPECT_EQ(submenuItem.menu(), view.persistentColumns().columnMenu());
    // The items are added to a copy of the connected menu: "Other", then A and B make three. The
    // connected menu itself keeps its single item, and the small font reaches the copied "Other"
    // as well.
    QMenu *copy = view.persistentColumns().menuForTableColumns();
    ASSERT_NE(copy, &connected);
    ASSERT_EQ(copy->actions().size(), 3);
    EXPECT_EQ(copy->actions().at(2)->text(), QStringLiteral("B"));
    EXPECT_EQ(copy->actions().at(0)->font().pointSize(), 10);
    EXPECT_EQ(connected.actions().size(), 1);
}

TEST_F(PersistentColumnsViews, OlderArchiveWrittenByTheOldTableLoadsInTheCurrentOne)
{
    const auto model = kitcColumnsModel({"A", "B", "C"});
    QVTTableView old;
    setUp(old, model.get(), QStringLiteral("Shared"));
    // Done before awake, so the archive written there holds C first and 45 wide. moveSection takes
    // visual positions, which still equal the model columns at this point.
    old.horizontalHeader()->resizeSection(2, 45);
    old.horizontalHeader()->moveSection(2, 0);
    old.awakeFromNib();
    const QVariant stored = defaults().objectForKey(old.persistentColumnsAutosaveName());
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);

    // The old view toggles without storing; a shown column goes last.
    QAction *a = menuItem(old.persistentColumns(), QStringLiteral("A"));
    // The first trigger hides A, the second shows it again at the end. The current table would put
    // it at the far left and store the change.
    a->trigger();
    EXPECT_EQ(visibleIdentifiers(old.persistentColumns()), (QStringList{"C", "B"}));
    a->trigger();
    EXPECT_EQ(visibleIdentifiers(old.persistentColumns()), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(defaults().objectForKey(old.persistentColumnsAutosaveName()), stored);

    // The new view and model start out as A, B, C, so the order C, A, B can only come from the
    // archive. It is the order at awake, not the one after the two toggles.
    const auto fresh = kitcColumnsModel({"A", "B", "C"});
    PersistentColumnsTableView current;
    setUp(current, fresh.get(), QStringLiteral("Shared"));
    current.awakeFromNib();
    EXPECT_EQ(visibleIdentifiers(current.persistentColumns()), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(current.horizontalHeader()->sectionSize(2), 45);

    // The old view reads its archive back as its column set.
    QVTTableView reread;
    const auto again = kitcColumnsModel({"A", "B", "C"});
    setUp(reread, again.get(), QStringLiteral("Shared"));
    reread.awakeFromNib();
    // Model column numbers in archived order: C is 2, A is 0 and B is 1.
    EXPECT_EQ(reread.persistentColumns().allTableColumns(), (QList<int>{2, 0, 1}));
}

TEST_F(PersistentColumnsViews, OutlineKeepsItsTreeColumnAndStoresResizesAfterAwake)
{
    int beeps = 0;
    // The hook is global and refers to a local counter, so it must be cleared before the test
    // ends.
    qvtmSetBeepHook([&beeps] { ++beeps; });
    const auto model = kitcColumnsModel({"name", "balance", "kind"});
    PersistentColumnsOutlineView view;
    setUp(view, model.get(), QStringLiteral("Categories"));
    view.awakeFromNib();
    view.header()->resizeSection(1, 33); // before observation starts: not stored
    EXPECT_FALSE(view.persistentColumns().hasStoredValue());
    settle();

    QVTPersistentColumns &columns = view.persistentColumns();
    QAction *name = menuItem(columns, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    // The column that carries the tree cannot be hidden: its item is disabled, and triggering it
    // anyway beeps and leaves the layout alone.
    EXPECT_FALSE(columns.validateMenuItem(name));
    name->trigger();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(visibleIdentifiers(columns), (QStringList{"name", "balance", "kind"}));

    // One resize stores the whole layout, which is how the 33 set before observation began gets
    // stored now too.
    view.header()->resizeSection(0, 77);
    const QVariantList stored = defaults().arrayForKey(view.persistentColumnsAutosaveName());
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(0).toMap().value(QStringLiteral("width")).toDouble(), 77.0);
    EXPECT_EQ(stored.at(1).toMap().value(QStringLiteral("width")).toDouble(), 33.0);

    // Hides the column and shows it again, which moves it from the far right to the far left.
    menuItem(columns, QStringLiteral("kind"))->trigger();
    menuItem(columns, QStringLiteral("kind"))->trigger();
    EXPECT_EQ(visibleIdentifiers(columns), (QStringList{"kind", "name", "balance"}));
    // The tree position is a model column, so the tree stays in name even though kind now stands
    // to its left.
    EXPECT_EQ(view.treePosition(), 0);

    view.sizeColumnsToEqualFit();
    // The outline's share is the whole-number third plus one pixel: a viewport 396 wide would give
    // 133. The table's share has no such extra pixel.
    EXPECT_EQ(view.header()->sectionSize(1), view.viewport()->width() / 3 + 1);
    qvtmSetBeepHook({});
}

TEST_F(PersistentColumnsViews, OutlineTintsRowsWithTheDelegatesColourUnlessHidden)
{
    const auto model = kitcColumnsModel({"name"}, 2);
    PersistentColumnsOutlineView view;
    setUp(view, model.get(), QStringLiteral("Tinted"));
    // The invalid colour returned for the second row stands for no tint.
    view.setBackgroundColorForRow([](const QModelIndex &index) {
        return index.row() == 0 ? QColor(Qt::blue) : QColor();
    });
    view.awakeFromNib();
    view.show();
    const QRect firstRow = view.visualRect(model->index(0, 0));
    // Each call paints the viewport anew, so it sees the current defaults. The point lies ten
    // pixels in from the right edge, away from the text.
    auto sampleNearRight = [&] {
        const QImage image = view.viewport()->grab().toImage();
        return image.pixelColor(firstRow.right() - 10, firstRow.center().y());
    };
    const QColor tinted = sampleNearRight();
    EXPECT_GT(tinted.blue(), tinted.red() + 50);
    // With tints hidden the row must look neutral, so its blue and red nearly agree, whereas the
    // tint puts them more than 50 apart.
    defaults().setBool(true, QStringLiteral("hideCategoryBackgroundColors"));
    const QColor plain = sampleNearRight();
    EXPECT_LT(plain.blue() - plain.red(), 20);
}

TEST_F(PersistentColumnsViews, OutlineTintRunsFromTheRowColourToItsShadedVariant)
{
    const QColor rowColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    const QColor shaded = QVTColor::colorByLightening(rowColor);
    const auto model = kitcColumnsModel({"name"}, 1);
    PersistentColumnsOutlineView view;
    setUp(view, model.get(), QStringLiteral("Shaded"));
    view.setBackgroundColorForRow([&](const QModelIndex &) { return rowColor; });
    view.awakeFromNib();
    view.show();
    const QRect row = view.visualRect(model->index(0, 0));
    // The three samples at top, centre and bottom need a row tall enough to keep them apart.
    ASSERT_GT(row.height(), 4);
    const QImage image = view.viewport()->grab().toImage();
    // Clear of the rounded corners and the text; pixel centres lie half a
    // pixel inside the row's edges.
    const int x = row.right() - 10;
    // `t` is 0 at the row's bottom edge and 1 at its top. In a row 20 high, the top pixel has t =
    // 19.5 / 20 = 0.975, nearly the shaded colour, and the bottom one 0.5 / 20 = 0.025, nearly the
    // row colour. The 0.02 allowed is about five steps of 255.
    const auto expectGradientAt = [&](int y) {
        const double t = (row.top() + row.height() - (y + 0.5)) / row.height();
        const QColor actual = image.pixelColor(x, y);
        EXPECT_NEAR(actual.redF(), rowColor.redF() + t * (shaded.redF() - rowColor.redF()), 0.02) << y;
        EXPECT_NEAR(actual.greenF(), rowColor.greenF() + t * (shaded.greenF() - rowColor.greenF()), 0.02) << y;
        EXPECT_NEAR(actual.blueF(), rowColor.blueF() + t * (shaded.blueF() - rowColor.blueF()), 0.02) << y;
    };
    expectGradientAt(row.top());
    expectGradientAt(row.center().y());
    expectGradientAt(row.bottom());
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject
{
    int paints = 0;
    // Returning false passes the event on, so the widget still paints while it is being counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(PersistentColumnsViews, OutlineRedrawsForCategoryChangesOfItsKind)
{
    const auto model = kitcColumnsModel({"name"}, 2);
    PersistentColumnsOutlineView view;
    setUp(view, model.get(), QStringLiteral("Redraw"));
    view.awakeFromNib();
    view.show();
    // A window that is not exposed gets no paint events. The short wait after this lets the first
    // paints finish before counting starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(20);
    PaintCounter counter;
    // Item views paint on their viewport, so a filter on the view itself would miss these events.
    view.viewport()->installEventFilter(&counter);

    struct Change
    {
        const char *name;
        QString notification;
        QVariantMap userInfo;
        bool redraws;
    };
    const QString keyPath = QStringLiteral("kANObjectUtilsKeyPathUserInfoKey");
    // A colour change redraws without a key path, but a property change does so only for a key
    // path that matters: account does, name does not.
    const Change changes[] = {
        {"colour, no key path", QStringLiteral("CategoryColorDidChanged"), {}, true},
        {"value of an account", QStringLiteral("kANObjectUtilsNotifyKeyedPropertyValueChanged"),
         {{keyPath, QStringLiteral("account")}}, true},
        {"value of a name", QStringLiteral("kANObjectUtilsNotifyKeyedPropertyValueChanged"),
         {{keyPath, QStringLiteral("name")}}, false},
        {"another notification", QStringLiteral("SomethingElse"), {}, false},
    };
    // The wait before the reset lets paints left from the previous change drain, so they are not
    // counted for this one. Redraws are queued and may be merged, hence the wait after posting and
    // the check for any paint instead of an exact number.
    for (const Change &change : changes) {
        QTest::qWait(10);
        counter.paints = 0;
        mirvo::NotificationCenter::defaultCenter().postNotificationName(change.notification, nullptr, change.userInfo);
        QTest::qWait(30);
        EXPECT_EQ(counter.paints > 0, change.redraws) << change.name;
    }
    counter.paints = 0;
    // Changing the setting must redraw the view by itself, with no notification posted by the
    // test.
    defaults().setBool(true, QStringLiteral("hideCategoryBackgroundColors"));
    QTest::qWait(30);
    EXPECT_GT(counter.paints, 0);
}

} // namespace
