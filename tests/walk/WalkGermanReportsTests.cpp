// Every kind of report in German: each type the New Report assistant offers
// is made in the known state as a German user makes it, and every text its
// pages draw is read back from the report exported as PDF through the File
// menu (page headers, titles, tables and their totals, the charts' titles
// and legends, the paragraphs), the drill-downs of its first pie and of a
// table row (a loan's payments, a security's detail, a category's
// transactions), and the report view's own buttons and tool tips.

#include "WalkGermanReader.h"
#include "WalkHarness.h"
#include "WalkReportPages.h"

#include "QVTReportCoordinator.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportNotFound.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartView.h"
#include "QVTReportTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <algorithm>
#include <iostream>
#include <optional>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace germanreports {

// A place of the pie that lies on a slice and in view.
std::optional<QPoint> pointOnASlice(QVTReportPieChartView *pie)
{
    const QRegion inView = pie->visibleRegion();
    for (int y = 2; y < pie->height(); y += 3)
        for (int x = 2; x < pie->width(); x += 3)
            if (inView.contains(QPoint(x, y)) && pie->chartGeometry().sliceIndexForPoint(QPointF(x, y)) != QVTReportNotFound)
                return QPoint(x, y);
    return std::nullopt;
}

// The first pie's slice clicked as a person clicks it: true once the
// drill-down shows.
bool drillIntoFirstPie(QMainWindow *window, QVTReportMultiPageView *pages)
{
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    if (!scroller)
        return false;
    for (QVTReportPieChartView *pie : pages->findChildren<QVTReportPieChartView *>()) {
        if (!pie->isVisible())
            continue;
        scroller->ensureWidgetVisible(pie, 0, 0);
        pause(100);
        const std::optional<QPoint> at = pointOnASlice(pie);
        if (!at)
            continue;
        QTest::mouseMove(pie, *at);
        QTest::mouseMove(pie, *at + QPoint(1, 0));
        QTest::mouseClick(pie, Qt::LeftButton, {}, *at + QPoint(1, 0));
        return waitFor([&] { return pages->reportCoordinator() && pages->reportCoordinator()->canGoBack(); }, 5000);
    }
    return false;
}

// A row of the report's tables clicked as a person clicks it, the pointer
// over it first, row by row from the top until one drills down (a loan's
// payments, a security's detail, a category's transactions): true once the
// drill-down shows. False when no row does, or a click left the report.
bool drillIntoATable(QMainWindow *window, QVTReportMultiPageView *pages)
{
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    if (!scroller)
        return false;
    const QPointer<QVTReportMultiPageView> shown(pages);
    const QList<QVTReportTableView *> tables = pages->findChildren<QVTReportTableView *>();
    for (const QPointer<QVTReportTableView> table : tables) {
        if (!table || !table->isVisible())
            continue;
        scroller->ensureWidgetVisible(table, 0, 0);
        pause(50);
        for (int y = 4; table && y < std::min(table->height(), 360); y += 7) {
            const QPoint at(table->width() / 5, y);
            if (!table->visibleRegion().contains(at))
                continue;
            QTest::mouseMove(table, at);
            QTest::mouseMove(table, at + QPoint(1, 0));
            QTest::mouseClick(table, Qt::LeftButton, {}, at + QPoint(1, 0));
            QCoreApplication::processEvents();
            if (!shown || !shown->isVisible() || !shown->reportCoordinator())
                return false;
            if (shown->reportCoordinator()->canGoBack())
                return true;
        }
    }
    return false;
}

// The report view's own controls: their texts and tool tips.
void readReportControls(GermanReader &reader, const QString &where, QMainWindow *window)
{
    reader.readWindow(where, window);
    QWidget *view = shownChild(window, QStringLiteral("QVTReportView"));
    if (!view)
        return;
    for (QAbstractButton *button : view->findChildren<QAbstractButton *>())
        if (button->isVisible())
            reader.read(where + QStringLiteral(" tool tip ") + button->objectName(), button->toolTip());
}

// The drill-down shown read as the report was, then Back.
void readDrillDown(GermanReader &reader, Walk &walk, QMainWindow *window, const QString &where, const QString &shot,
                   const QString &pdf)
{
    QVTReportMultiPageView *pages = laidOutPages(window);
    ASSERT_TRUE(pages) << where.toStdString() << " shows no pages";
    walk.shot(shot, window);
    readReportControls(reader, where, window);
    const QStringList lines = exportedLines(window, pdf);
    EXPECT_FALSE(lines.isEmpty()) << where.toStdString() << " exported as PDF holds no text";
    for (const QString &line : lines)
        reader.read(where + QStringLiteral(" page"), line);
    auto *back = qobject_cast<QAbstractButton *>(shownChild(window, QStringLiteral("navigationBack")));
    ASSERT_TRUE(back && back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    pause(200);
}

// The New Report assistant run from the Reports menu with the type pop-up's
// entry `type` chosen, every step taken with its proposals, then Done.
bool makeReport(QMainWindow *window, int type, QString *typeName, int *typeCount)
{
    if (!Walk::clickSourceListRow(window, QStringLiteral("Checking")) || !chooseCommand(window, QStringLiteral("makeNewReport:")))
        return false;
    // The assistant goes once it is done.
    const QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    if (!assistant)
        return false;
    pause(200);
    auto *types = assistant->findChild<QComboBox *>(QStringLiteral("typePopUpButton"));
    if (!types || type >= types->count())
        return false;
    *typeCount = types->count();
    // By keys, as the pop-up takes them: Home, then Down to the type.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int step = 0; step < type; ++step)
        QTest::keyClick(types, Qt::Key_Down);
    *typeName = types->currentText();
    if (types->currentIndex() != type)
        return false;
    for (int page = 1; page <= 8 && !clickButton(assistant, QStringLiteral("#doneButton")); ++page) {
        if (!clickButtonWhenReady(assistant, QStringLiteral("#nextButton"), 5000))
            return false;
        pause(150);
    }
    return waitFor([&] { return !assistant || !assistant->isVisible(); });
}

// Each report type from `first` to `last` (the assistant's pop-up entries;
// -1: to the last one it offers) made and read; the English found fails the case.
void readReportsInGerman(int first, int last)
{
    const QString recording = qEnvironmentVariable("MIRVO_RECORD_INTERFACE_KEYS");
    ASSERT_FALSE(recording.isEmpty()) << "the case runs with the translation tools' recorder on";
    QFile::remove(recording);
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the case runs in a German locale";
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    GermanReader reader(catalogue, ownWords());

    Walk walk(QStringLiteral("german-reports-%1").arg(first));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    pause(300);

    int read = 0;
    QStringList drilled;
    int count = first + 1;
    for (int type = first; type < (last < 0 ? count : last + 1); ++type) {
        QString name;
        ASSERT_TRUE(makeReport(window, type, &name, &count))
            << "the New Report assistant made no report of entry " << type;
        SCOPED_TRACE(name.toStdString());
        QVTReportMultiPageView *pages = laidOutPages(window);
        ASSERT_TRUE(pages) << name.toStdString() << " shows no pages";
        walk.shot(QStringLiteral("type-%1").arg(type), window);
        const QString where = QStringLiteral("report “%1”").arg(name);
        readReportControls(reader, where, window);
        const QString pdf = QDir(homePath()).filePath(QStringLiteral("report-%1.pdf").arg(type));
        const QStringList lines = exportedLines(window, pdf);
        EXPECT_FALSE(lines.isEmpty()) << name.toStdString() << " exported as PDF holds no text";
        for (const QString &line : lines)
            reader.read(where + QStringLiteral(" page"), line);
        read += int(lines.size());

        // A slice's drill-down, and a table row's, each followed by Back.
        if (drillIntoFirstPie(window, pages)) {
            readDrillDown(reader, walk, window, where + QStringLiteral(" pie drill-down"),
                          QStringLiteral("type-%1-pie").arg(type), pdf);
            drilled << name + QStringLiteral(" (pie)");
        }
        if ((pages = laidOutPages(window)) && drillIntoATable(window, pages)) {
            readDrillDown(reader, walk, window, where + QStringLiteral(" table drill-down"),
                          QStringLiteral("type-%1-table").arg(type), pdf);
            drilled << name + QStringLiteral(" (table)");
        }
    }
    std::cout << "drilled down: " << drilled.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_FALSE(drilled.isEmpty()) << "no report of these drilled down";
    EXPECT_GT(read, 10 * ((last < 0 ? count - 1 : last) - first + 1)) << "the reports' pages held too little to judge";
    const QStringList english = reader.foundLines();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " texts of the reports shown in English:\n"
                                   << english.join(QLatin1Char('\n')).toStdString();
    // Every text the reports looked up on the way has its German, also one
    // no page showed (a tool tip, a row the layout left out).
    const QStringList untranslated = lookedUpWithoutGerman(recording, catalogue);
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " looked-up texts without German:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

// A German user's session with the translation tools' recorder on.
QProcessEnvironment germanRecordedSession(const QString &name)
{
    QProcessEnvironment german = germanSession();
    german.insert(QStringLiteral("MIRVO_RECORD_INTERFACE_KEYS"), QDir(homePath()).filePath(name));
    return german;
}

} // namespace germanreports

using namespace germanreports;

// The assistant's first five types and the others (a type added later is
// read too), each half in a life of its own within the walk's time.
TEST(WalkGermanReportsTest, DISABLED_TheFirstReportTypesInGerman)
{
    readReportsInGerman(0, 4);
}

TEST(WalkGermanReportsTest, DISABLED_TheOtherReportTypesInGerman)
{
    readReportsInGerman(5, -1);
}

TEST(WalkGermanReportsTest, TheFirstReportTypesReadInGerman)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkGermanReportsTest.DISABLED_TheFirstReportTypesInGerman"),
                                          germanRecordedSession(QStringLiteral("first-reports-keys.tsv"))))
        << "the reports showed English (above)";
}

TEST(WalkGermanReportsTest, TheOtherReportTypesReadInGerman)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkGermanReportsTest.DISABLED_TheOtherReportTypesInGerman"),
                                          germanRecordedSession(QStringLiteral("other-reports-keys.tsv"))))
        << "the reports showed English (above)";
}
