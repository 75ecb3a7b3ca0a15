// What the window shows and does, compared with the conformance probe's
// answer for the same document: the downloads of the Online menu (both
// take the document's own command, so both refuse alike), the summary
// pane's figures (both take the pane's own run, sums and calendar), and a
// report's details opened by keys (their totals against the saved lines).

#include "WalkHarness.h"
#include "WalkReportPages.h"

#include "QVTMainAccountsWindowController.h"
#include "QVTReportBarChart.h"
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartView.h"
#include "QVTReportCoordinator.h"
#include "QVTReportLineChartView.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportPieChart.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartView.h"
#include "QVTReportTable.h"
#include "QVTReportTableLayoutInfo.h"
#include "QVTReportTableView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QScrollArea>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <time.h>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace reportswalk {

// The known state opened in the window from a copy, and a second copy for
// the probe: both roads start from the same document.
QMainWindow *openKnownStateBesideAProbeCopy(Walk &walk, QString *probeCopy)
{
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString path = documents.filePath(QStringLiteral("Household.mirvo"));
    *probeCopy = documents.filePath(QStringLiteral("Probe.mirvo"));
    if (!copyPackage(knownStatePackage(), path) || !copyPackage(knownStatePackage(), *probeCopy))
        return nullptr;
    walk.start({path});
    return walk.waitForDocumentWindow(QStringLiteral("Household"));
}

// The categories of the known state with none under them: the detail of
// one is the list of its transactions.
const QStringList &leafCategories()
{
    static const QStringList names{
        QStringLiteral("Groceries"), QStringLiteral("Dining"), QStringLiteral("Fuel"), QStringLiteral("Insurance"),
        QStringLiteral("Electric"),  QStringLiteral("Water"),  QStringLiteral("Rent"), QStringLiteral("Medical"),
        QStringLiteral("Clothing"),  QStringLiteral("Gifts"),  QStringLiteral("Air"),  QStringLiteral("Hotel"),
        QStringLiteral("Books"),     QStringLiteral("Phone"),  QStringLiteral("Salary"), QStringLiteral("Interest"),
        QStringLiteral("Bonus")};
    return names;
}

// The leaf category a text names ("Groceries", "  Fuel"), or empty.
QString leafNamedBy(const QString &text)
{
    for (const QString &name : leafCategories())
        if (text.trimmed() == name || text.trimmed().startsWith(name + QLatin1Char(' ')))
            return name;
    return {};
}

// An amount as a report shows it, in cents: its digits, negative with a
// minus or in brackets; none for a text without digits.
std::optional<qint64> centsOf(const QString &text)
{
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty())
        return std::nullopt;
    const bool negative = text.contains(QLatin1Char('-')) || text.contains(QChar(0x2212)) || text.contains(QLatin1Char('('));
    return (negative ? -1 : 1) * digits.toLongLong();
}

// The known state with an income and expense report of the year 2019 (a
// fixed year: the report does not move with the clock), opened on a small
// screen and shown; the period the probe gives it.
struct YearReport
{
    QString package;
    QDate start;
    QDate end; // exclusive
    QMainWindow *window = nullptr;
    QVTReportMultiPageView *pages = nullptr;
};

YearReport openTheYearsReport(Walk &walk)
{
    YearReport made;
    made.package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    if (!copyPackage(knownStatePackage(), made.package))
        return made;
    const QJsonObject added = askProbe(probeRequest("doc.addReport", {{QStringLiteral("path"), made.package},
                                                                      {QStringLiteral("name"), QStringLiteral("Spending")},
                                                                      {QStringLiteral("type"), 1},
                                                                      {QStringLiteral("currency"), QStringLiteral("USD")},
                                                                      {QStringLiteral("option"), 11},
                                                                      {QStringLiteral("set"), QJsonObject{{QStringLiteral("date"), QStringLiteral("2020-06-15")}}}}));
    const QJsonObject report = added.value(QStringLiteral("result")).toObject();
    made.start = QDate::fromString(report.value(QStringLiteral("start")).toString().left(10), Qt::ISODate);
    made.end = QDate::fromString(report.value(QStringLiteral("end")).toString().left(10), Qt::ISODate);
    if (!added.value(QStringLiteral("ok")).toBool() || !made.start.isValid() || !made.end.isValid()) {
        ADD_FAILURE() << QJsonDocument(added).toJson().toStdString();
        return made;
    }
    made.window = openOnSmallScreen(walk, made.package);
    if (made.window && Walk::clickSourceListRow(made.window, QStringLiteral("Spending")))
        made.pages = laidOutPages(made.window);
    return made;
}

// What the saved document books to the category in the period, in cents,
// added up from its transactions' lines as the probe reads them.
qint64 bookedCents(const QString &package, const QString &category, const QDate &start, const QDate &end)
{
    qint64 sum = 0;
    for (const QJsonValue &each : savedTransactions(package)) {
        const QJsonObject transaction = each.toObject();
        const QDate date = QDate::fromString(transaction.value(QStringLiteral("date")).toString().left(10), Qt::ISODate);
        if (date < start || date >= end)
            continue;
        for (const QJsonValue &line : transaction.value(QStringLiteral("lines")).toArray()) {
            const QString account = line.toObject().value(QStringLiteral("account")).toString();
            if (account == category || account.endsWith(QLatin1Char(':') + category))
                sum += qRound64(line.toObject().value(QStringLiteral("amount")).toString().toDouble() * 100);
        }
    }
    return sum;
}

// A drill-down's list of transactions: its title and what its lines add up
// to in cents (a line's debit less its credit, as the list shows them).
struct Detail
{
    QString title;
    qint64 cents = 0;
    int lines = 0;
};

std::optional<Detail> shownTransactionList(QVTReportMultiPageView *pages)
{
    QVTReportTable *table = nullptr;
    Detail detail;
    for (QVTReportTableView *piece : pages->findChildren<QVTReportTableView *>()) {
        if (!piece->isVisible() || piece->staringRow() != 0)
            continue;
        table = &piece->table();
        detail.title = piece->layoutInfo()->title().titleString();
    }
    if (!table || table->numColumns() != 5)
        return std::nullopt;
    for (quint64 row = 0; row < table->numRows(); row += 2) {
        detail.cents += centsOf(table->valueForColumn(3, row)).value_or(0) - centsOf(table->valueForColumn(2, row)).value_or(0);
        ++detail.lines;
    }
    return detail;
}

// The pixels of the focus mark's colour inside `rect` of `view`, as the
// report's scroller shows them now (none when the rectangle is out of sight).
int markPixels(QWidget *view, const QRect &rect)
{
    auto *scroller = qobject_cast<QScrollArea *>(view->window()->findChild<QScrollArea *>(QStringLiteral("reportScrollArea")));
    if (!scroller)
        return 0;
    QWidget *viewport = scroller->viewport();
    const QRect shown = QRect(view->mapTo(viewport, rect.topLeft()), rect.size()).adjusted(-3, -3, 3, 3) & viewport->rect();
    if (shown.isEmpty())
        return 0;
    const QImage image = viewport->grab(shown).toImage();
    const QColor mark = view->palette().color(QPalette::Active, QPalette::Highlight);
    int found = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - mark.red()) < 12 && std::abs(at.green() - mark.green()) < 12
                && std::abs(at.blue() - mark.blue()) < 12)
                ++found;
        }
    return found;
}

// The rectangle of a table piece the keys are on, in the piece view's pixels.
QRect keyRectOf(QVTReportTableView *table)
{
    return table->table().frameOfRange(*table->layoutInfo(), table->keyRange()).toAlignedRect();
}

// Tab from the source list until a view of the type has the keys; the
// stops on the way noted. Null when none does within `tabs`.
template <typename View>
View *tabToThePieceOf(QMainWindow *window, QStringList *stops, int tabs = 14)
{
    Walk::sourceList(window)->setFocus(Qt::TabFocusReason);
    pause(50);
    for (int tab = 0; tab < tabs; ++tab) {
        pressKey(Qt::Key_Tab, Qt::NoModifier, 60);
        QWidget *at = focused();
        if (stops)
            stops->append(at ? (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName())
                             : QStringLiteral("(none)"));
        if (auto *found = qobject_cast<View *>(at))
            return found;
    }
    return nullptr;
}

// Back from a detail with the browser's key, the report laid out again.
QVTReportMultiPageView *backByKeys(QMainWindow *window, QVTReportMultiPageView *detail)
{
    const QList<QKeySequence> back = QKeySequence::keyBindings(QKeySequence::Back);
    if (back.isEmpty() || !focused())
        return nullptr;
    QTest::keySequence(focused(), back.first());
    if (!waitFor([&] { return detail->reportCoordinator() && !detail->reportCoordinator()->canGoBack(); }, 5000))
        return nullptr;
    return laidOutPages(window);
}

// A table's row, a pie's slice and a bar of the year's report, each reached
// by Tab, moved to with the arrows and opened with Return: the detail shows
// what the row (the slice) adds up to, which is what the saved document
// books to that category in the year, and a bar's detail is the one a click
// on that bar opens.
void walkTheReportsDetailsByKeys(const QString &road)
{
    Walk walk(road);
    YearReport report = openTheYearsReport(walk);
    ASSERT_TRUE(report.window);
    ASSERT_TRUE(report.pages) << "the report shows its pages";
    QMainWindow *window = report.window;
    walk.shot(QStringLiteral("report"), window);

    // --- a table's row
    QStringList stops;
    QVTReportTableView *table = tabToThePieceOf<QVTReportTableView>(window, &stops);
    ASSERT_TRUE(table) << "Tab reaches the table: " << stops.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(stops.value(0).toStdString(), "reportScrollArea") << "the pages first, then their pieces";
    ASSERT_TRUE(table->keyCell()) << "the keys are on a row";
    pause(100);
    EXPECT_GT(markPixels(table, keyRectOf(table)), 0) << "the row the keys are on is marked";
    walk.shot(QStringLiteral("table-first-row"), window);
    const quint64 firstRow = table->keyCell()->row;
    // The keys elsewhere take the mark away; back in the table it shows
    // again on the same row.
    pressKey(Qt::Key_Tab, Qt::ShiftModifier, 100);
    ASSERT_NE(focused(), table) << "Shift+Tab leaves the table";
    EXPECT_EQ(markPixels(table, keyRectOf(table)), 0) << "no mark without the keys";
    pressKey(Qt::Key_Tab, Qt::NoModifier, 100);
    ASSERT_EQ(focused(), table) << "Tab comes back to the table";
    ASSERT_TRUE(table->keyCell());
    EXPECT_EQ(table->keyCell()->row, firstRow) << "on the row it was on";
    EXPECT_GT(markPixels(table, keyRectOf(table)), 0);
    QString category;
    quint64 row = 0;
    for (int down = 0; down < 40; ++down) {
        const quint64 before = table->staringRow() + table->keyCell()->row;
        pressKey(Qt::Key_Down, Qt::NoModifier, 60);
        auto *now = qobject_cast<QVTReportTableView *>(focused());
        ASSERT_TRUE(now && now->keyCell()) << "Down keeps the keys in the table";
        table = now;
        row = table->staringRow() + table->keyCell()->row;
        ASSERT_GT(row, before) << "Down moves to a row below";
        // Moved into sight, and marked there.
        pause(60);
        ASSERT_GT(markPixels(table, keyRectOf(table)), 0) << "row " << row << " is marked in sight";
        category = leafNamedBy(table->table().valueForColumn(0, row));
        if (down >= 1 && !category.isEmpty())
            break;
    }
    ASSERT_FALSE(category.isEmpty()) << "Down reaches a category's row";
    walk.shot(QStringLiteral("table-row"), window);
    const std::optional<qint64> rowTotal = centsOf(table->table().valueForColumn(table->table().numColumns() - 1, row));
    ASSERT_TRUE(rowTotal);
    const qint64 booked = bookedCents(report.package, category, report.start, report.end);
    EXPECT_EQ(std::abs(*rowTotal), std::abs(booked)) << category.toStdString() << " in the row and in the document";

    pressKey(Qt::Key_Return, Qt::NoModifier, 100);
    ASSERT_TRUE(waitFor([&] { return report.pages->reportCoordinator()->canGoBack(); }, 5000)) << "Return opens the row's detail";
    QVTReportMultiPageView *detailPages = laidOutPages(window);
    ASSERT_TRUE(detailPages);
    walk.shot(QStringLiteral("table-row-detail"), window);
    std::optional<Detail> detail = shownTransactionList(detailPages);
    ASSERT_TRUE(detail) << "the detail lists the transactions";
    EXPECT_TRUE(detail->title.contains(category)) << detail->title.toStdString() << " names " << category.toStdString();
    EXPECT_GT(detail->lines, 0);
    EXPECT_EQ(detail->cents, booked) << "the detail adds up to what the document books to " << category.toStdString();
    EXPECT_EQ(std::abs(detail->cents), std::abs(*rowTotal)) << "and to the row's total";
    QVTReportMultiPageView *pages = backByKeys(window, detailPages);
    ASSERT_TRUE(pages) << "Back by keys shows the report again";

    // --- a pie's slice
    QVTReportPieChartView *pie = tabToThePieceOf<QVTReportPieChartView>(window, nullptr);
    ASSERT_TRUE(pie) << "Tab reaches a pie";
    ASSERT_TRUE(pie->keySlice());
    QString slice;
    const QStringList legends = pie->pieChart()->legend().legendStrings();
    for (int right = 0; right < legends.size() + 1; ++right) {
        slice = leafNamedBy(legends.value(qsizetype(*pie->keySlice())));
        if (right >= 1 && !slice.isEmpty())
            break;
        const quint64 before = *pie->keySlice();
        pressKey(Qt::Key_Right, Qt::NoModifier, 60);
        ASSERT_TRUE(pie->keySlice());
        ASSERT_NE(*pie->keySlice(), before) << "Right moves to another slice";
        slice.clear();
    }
    ASSERT_FALSE(slice.isEmpty()) << "Right reaches a category's slice: " << legends.join(QStringLiteral(", ")).toStdString();
    pause(60);
    EXPECT_GT(markPixels(pie, pie->chartGeometry().slices().at(*pie->keySlice()).path.boundingRect().toAlignedRect()), 0)
        << "the slice the keys are on is marked";
    walk.shot(QStringLiteral("pie-slice"), window);
    const qint64 sliceCents = qRound64(pie->pieChart()->sliceValues().at(qsizetype(*pie->keySlice())) * 100);
    pressKey(Qt::Key_Return, Qt::NoModifier, 100);
    ASSERT_TRUE(waitFor([&] { return pages->reportCoordinator()->canGoBack(); }, 5000)) << "Return opens the slice's detail";
    detailPages = laidOutPages(window);
    ASSERT_TRUE(detailPages);
    walk.shot(QStringLiteral("pie-slice-detail"), window);
    detail = shownTransactionList(detailPages);
    ASSERT_TRUE(detail) << "the detail lists the transactions";
    EXPECT_TRUE(detail->title.contains(slice)) << detail->title.toStdString() << " names " << slice.toStdString();
    EXPECT_EQ(std::abs(detail->cents), std::abs(sliceCents)) << "the detail adds up to the slice";
    EXPECT_EQ(detail->cents, bookedCents(report.package, slice, report.start, report.end));
    pages = backByKeys(window, detailPages);
    ASSERT_TRUE(pages);

    // --- a bar: Return opens what a click on it opens
    QVTReportBarChartView *bars = tabToThePieceOf<QVTReportBarChartView>(window, nullptr);
    ASSERT_TRUE(bars) << "Tab reaches the bar chart";
    ASSERT_NE(bars->keySelection().type, QVTReportBarChartSelection::None);
    const quint64 firstBar = bars->keySelection().group;
    pressKey(Qt::Key_Right, Qt::NoModifier, 60);
    pressKey(Qt::Key_Right, Qt::NoModifier, 60);
    const QVTReportBarChartSelection chosen = bars->keySelection();
    EXPECT_EQ(chosen.group, firstBar + 2) << "Right moves bar by bar";
    QRectF bar;
    for (const QRectF &segment : bars->chartGeometry().segmentFrames(chosen.group))
        if (!segment.isEmpty())
            bar = bar.isNull() ? segment : bar.united(segment);
    ASSERT_FALSE(bar.isEmpty());
    pause(60);
    EXPECT_GT(markPixels(bars, bar.toAlignedRect()), 0) << "the bar the keys are on is marked";
    walk.shot(QStringLiteral("bar"), window);
    pressKey(Qt::Key_Return, Qt::NoModifier, 100);
    ASSERT_TRUE(waitFor([&] { return pages->reportCoordinator()->canGoBack(); }, 5000)) << "Return opens the bar's detail";
    detailPages = laidOutPages(window);
    ASSERT_TRUE(detailPages);
    walk.shot(QStringLiteral("bar-detail"), window);
    const QString pdf = QDir(homePath()).filePath(QStringLiteral("detail.pdf"));
    const QStringList byKeys = exportedLines(window, pdf);
    EXPECT_FALSE(byKeys.isEmpty());
    window->activateWindow();
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    ASSERT_TRUE(scroller);
    scroller->setFocus(Qt::OtherFocusReason);
    pages = backByKeys(window, detailPages);
    ASSERT_TRUE(pages);
    QVTReportBarChartView *clicked = nullptr;
    for (QVTReportBarChartView *each : pages->findChildren<QVTReportBarChartView *>())
        if (each->isVisible())
            clicked = each;
    ASSERT_TRUE(clicked);
    scroller->ensureWidgetVisible(clicked, 0, 0);
    pause(100);
    const QPoint at = bar.center().toPoint();
    QTest::mouseMove(clicked, at);
    QTest::mouseMove(clicked, at + QPoint(1, 0));
    QTest::mouseClick(clicked, Qt::LeftButton, {}, at + QPoint(1, 0));
    ASSERT_TRUE(waitFor([&] { return pages->reportCoordinator()->canGoBack(); }, 5000)) << "the click opens the bar's detail";
    ASSERT_TRUE(laidOutPages(window));
    EXPECT_EQ(exportedLines(window, pdf), byKeys) << "Return opened what the click opens";
}

// A forecast's line chart by keys: Tab reaches it, Right moves its
// indicator on, Down picks a line's box, and Return opens the detail that a
// click on that box opens.
void walkTheForecastsDetailByKeys(const QString &road)
{
    Walk walk(road);
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QJsonObject added = askProbe(probeRequest("doc.addReport", {{QStringLiteral("path"), package},
                                                                      {QStringLiteral("name"), QStringLiteral("Ahead")},
                                                                      {QStringLiteral("type"), 15},
                                                                      {QStringLiteral("currency"), QStringLiteral("USD")},
                                                                      {QStringLiteral("option"), 15},
                                                                      // The month the known state's rent is first due.
                                                                      {QStringLiteral("set"), QJsonObject{{QStringLiteral("date"), QStringLiteral("2030-02-01")},
                                                                                                          {QStringLiteral("includeScheduledTransactions"), true}}}}));
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Ahead")));
    QVTReportMultiPageView *pages = laidOutPages(window);
    ASSERT_TRUE(pages);
    QStringList stops;
    QVTReportLineChartView *chart = tabToThePieceOf<QVTReportLineChartView>(window, &stops);
    ASSERT_TRUE(chart) << "Tab reaches the line chart: " << stops.join(QStringLiteral(", ")).toStdString();
    const double before = chart->indicatorXLocation();
    pressKey(Qt::Key_Left, Qt::NoModifier, 60);
    pressKey(Qt::Key_Left, Qt::NoModifier, 60);
    EXPECT_LT(chart->indicatorXLocation(), before) << "Left moves the indicator back";
    pressKey(Qt::Key_Right, Qt::NoModifier, 60);
    EXPECT_LT(chart->indicatorXLocation(), before);
    EXPECT_GT(chart->indicatorXLocation(), before - 3 * (before - chart->indicatorXLocation())) << "Right moves it on";
    chart->grab();
    const auto &boxes = chart->indicator().detailDisplayInfos();
    ASSERT_FALSE(boxes.empty());
    // Down from box to box to the one of an account whose month holds a
    // transaction (the rent): Return opens its detail.
    // (Return replaces the chart's view with the detail's.)
    const double indicator = chart->indicatorXLocation();
    qsizetype box = -1;
    for (qsizetype tried = 0; tried < qsizetype(boxes.size()) && box < 0; ++tried) {
        ASSERT_EQ(chart->keyBox(), tried);
        const QRect frame = chart->indicator().detailDisplayInfos().at(std::size_t(tried)).frame.toAlignedRect();
        pause(60);
        EXPECT_GT(markPixels(chart, frame.adjusted(-3, -3, 3, 3)), 0) << "box " << tried << " the keys are on is marked";
        pressKey(Qt::Key_Return, Qt::NoModifier, 100);
        if (waitFor([&] { return pages->reportCoordinator()->canGoBack(); }, 500))
            box = tried;
        else
            pressKey(Qt::Key_Down, Qt::NoModifier, 60);
    }
    walk.shot(QStringLiteral("forecast-box"), window);
    ASSERT_GE(box, 0) << "Return on a box opens its detail";
    ASSERT_TRUE(laidOutPages(window));
    walk.shot(QStringLiteral("forecast-detail"), window);
    EXPECT_TRUE(shownTransactionList(laidOutPages(window)).value_or(Detail()).lines > 0) << "the detail lists the rent";
    const QString pdf = QDir(homePath()).filePath(QStringLiteral("forecast.pdf"));
    const QStringList byKeys = exportedLines(window, pdf);
    EXPECT_FALSE(byKeys.isEmpty());

    // The same box clicked.
    window->activateWindow();
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    ASSERT_TRUE(scroller);
    scroller->setFocus(Qt::OtherFocusReason);
    QVTReportMultiPageView *detail = laidOutPages(window);
    ASSERT_TRUE(detail);
    pages = backByKeys(window, detail);
    ASSERT_TRUE(pages);
    QVTReportLineChartView *clicked = nullptr;
    for (QVTReportLineChartView *each : pages->findChildren<QVTReportLineChartView *>())
        if (each->isVisible())
            clicked = each;
    ASSERT_TRUE(clicked);
    scroller->ensureWidgetVisible(clicked, 0, 0);
    pause(100);
    clicked->setIndicatorXLocation(indicator);
    clicked->grab();
    const auto &again = clicked->indicator().detailDisplayInfos();
    ASSERT_LT(box, qsizetype(again.size()));
    const QPoint on = again.at(std::size_t(box)).frame.center().toPoint();
    QTest::mouseMove(clicked, on);
    QTest::mousePress(clicked, Qt::LeftButton, {}, on);
    QTest::mouseRelease(clicked, Qt::LeftButton, {}, on);
    ASSERT_TRUE(waitFor([&] { return pages->reportCoordinator()->canGoBack(); }, 5000)) << "the click opens the box's detail";
    ASSERT_TRUE(laidOutPages(window));
    EXPECT_EQ(exportedLines(window, pdf), byKeys) << "Return opened what the click opens";
}

} // namespace reportswalk

using namespace reportswalk;

// Without a quote address in Preferences, Download Security Prices says in
// one sentence where to set it and asks nothing; quotes.update on the same
// document answers that sentence too.
TEST(WalkDownloadsTest, DownloadSecurityPricesWithoutAnAddressRefusesAsTheProbeDoes)
{
    Walk walk(QStringLiteral("prices-no-address"));
    QString probeCopy;
    QMainWindow *window = openKnownStateBesideAProbeCopy(walk, &probeCopy);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Online/Download Security Prices")));
    QWidget *alert = waitForWindow(QStringLiteral("#serviceAddressAlert"));
    ASSERT_TRUE(alert) << "the command showed no alert";
    walk.shot(QStringLiteral("alert"), alert);
    auto *box = qobject_cast<QMessageBox *>(alert);
    ASSERT_TRUE(box);
    const QString shown = box->text();
    ASSERT_TRUE(clickButtonWhenReady(alert, QStringLiteral("OK")));

    const QJsonObject answer =
        walk::askProbe({{QStringLiteral("op"), QStringLiteral("quotes.update")}, {QStringLiteral("path"), probeCopy},
                  {QStringLiteral("password"), QJsonValue()}, {QStringLiteral("quoteURL"), QJsonValue()},
                  {QStringLiteral("historyURL"), QJsonValue()}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    EXPECT_EQ(result.value(QStringLiteral("refused")).toString().toStdString(), shown.toStdString());
    EXPECT_EQ(result.value(QStringLiteral("toProcess")).toInt(-1), 0) << "the probe asked for quotes";
    EXPECT_TRUE(result.value(QStringLiteral("alert")).isNull());
}

// On a computer west of Greenwich the summary pane shows the rent due on
// the 1st of a month on the last day of the month before (the known state
// was made in UTC); doc.summary on that computer shows the same.
TEST(WalkDownloadsTest, TheSummaryPaneAndDocSummaryShowTheSameFiguresInTheComputersZone)
{
    qputenv("TZ", "Pacific/Honolulu");
    tzset();
    Walk walk(QStringLiteral("summary-zone"));
    QString probeCopy;
    QMainWindow *window = openKnownStateBesideAProbeCopy(walk, &probeCopy);
    ASSERT_TRUE(window);
    QLabel *line = nullptr;
    QLabel *sum = nullptr;
    ASSERT_TRUE(waitFor([&] {
        line = window->findChild<QLabel *>(QStringLiteral("scheduledTranTextField1"));
        sum = window->findChild<QLabel *>(QStringLiteral("sumTotalField"));
        // The pane's run has ended: the known state's rent schedule shows.
        return line && sum && line->text().contains(QStringLiteral("Rent"));
    }));
    walk.shot(QStringLiteral("summary"), window);

    // The probe runs on the same computer: the zone is its environment's.
    const QJsonObject answer = walk::askProbe({{QStringLiteral("op"), QStringLiteral("doc.summary")},
                                              {QStringLiteral("path"), probeCopy},
                                              {QStringLiteral("password"), QJsonValue()}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    const QJsonArray lines = result.value(QStringLiteral("lines")).toArray();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().toString().toStdString(), line->text().toStdString());
    QString shownSum = sum->text();
    const bool negative = shownSum.contains(QLatin1Char('-'));
    shownSum.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    EXPECT_EQ(result.value(QStringLiteral("sumTotal")).toString().toStdString(),
              ((negative ? QStringLiteral("-") : QString()) + shownSum).toStdString());
}

TEST(WalkReportsTest, AReportsRowsSlicesAndBarsOpenTheirDetailsByKeys)
{
    walkTheReportsDetailsByKeys(QStringLiteral("report-details-by-keys"));
}

TEST(WalkReportsTest, DISABLED_AReportsDetailsByKeysInGerman)
{
    walkTheReportsDetailsByKeys(QStringLiteral("report-details-by-keys-de"));
}

TEST(WalkReportsTest, AReportsRowsSlicesAndBarsOpenTheirDetailsByKeysInGerman)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkReportsTest.DISABLED_AReportsDetailsByKeysInGerman"), germanSession()));
}

TEST(WalkReportsTest, AForecastsLineChartOpensADetailByKeys)
{
    walkTheForecastsDetailByKeys(QStringLiteral("forecast-by-keys"));
}

TEST(WalkReportsTest, DISABLED_AForecastsDetailByKeysInGerman)
{
    walkTheForecastsDetailByKeys(QStringLiteral("forecast-by-keys-de"));
}

TEST(WalkReportsTest, AForecastsLineChartOpensADetailByKeysInGerman)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkReportsTest.DISABLED_AForecastsDetailByKeysInGerman"), germanSession()));
}
