// Every window, sheet and pop-over the walk reaches fits a small laptop's
// screen, in German (whose texts run longest): its frame lies within the
// screen's available area, and every enabled input field in it can be
// reached there, shown on the screen or scrolled into view. The walk runs
// in a process of its own on an off-screen display of that size.

#include "WalkCommandTable.h"
#include "WalkHarness.h"

#include "popup/QVTMPopupWindow.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>

using namespace walk;

namespace walkscreenfit {

// The German a person sees for each English text of the shipped catalogue.
QHash<QString, QStringList> germanCatalogue()
{
    QHash<QString, QStringList> german;
    QFile file(QStringLiteral(MIRVO_TRANSLATIONS_DIR "/mirvo_de.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return german;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText().remove(QLatin1Char('&'));
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString text = xml.readElementText();
            if (!unfinished && !text.isEmpty())
                german[source].append(text);
        }
    }
    return german;
}

// A field a person types into or chooses in.
bool isInputField(QWidget *widget)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        // A spin box's or combo box's own line is checked as that control.
        QWidget *parent = line->parentWidget();
        return !line->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(parent) && !qobject_cast<QComboBox *>(parent);
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(widget))
        return !text->isReadOnly();
    return qobject_cast<QComboBox *>(widget) != nullptr;
}

QRect globalRect(QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Where a person can see the field: its own rectangle cut by every parent
// that shows it, or, inside a scrolled view, the view's part on the way up
// (scrolling brings the field there).
QRect reachableRect(QWidget *field, QWidget *window, bool *scrolled)
{
    QRect rect = globalRect(field);
    *scrolled = false;
    for (QWidget *child = field; child != window && child->parentWidget(); child = child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            *scrolled = true;
            rect = globalRect(parent);
        } else {
            rect &= globalRect(parent);
        }
    }
    return rect;
}

class ScreenFit
{
public:
    explicit ScreenFit(const QRect &screen) : m_screen(screen) {}

    // Checks the window and its fields where they stand now, and photographs it.
    void check(const QString &name, QWidget *window)
    {
        if (!window) {
            m_misfits.append(name + QStringLiteral(": the window did not show"));
            return;
        }
        pause(60);
        const QRect frame = window->frameGeometry();
        if (!m_screen.contains(frame))
            m_misfits.append(QStringLiteral("%1: frame %2,%3 %4×%5 leaves the screen %6×%7")
                                 .arg(name).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                 .arg(m_screen.width()).arg(m_screen.height()));
        int fields = 0;
        for (QWidget *each : window->findChildren<QWidget *>()) {
            if (each->window() != window || !each->isVisible() || !each->isEnabled() || !isInputField(each))
                continue;
            ++fields;
            bool scrolled = false;
            const QRect shown = reachableRect(each, window, &scrolled);
            const bool whole = scrolled || shown == globalRect(each);
            if (shown.isEmpty() || !m_screen.contains(shown) || !whole) {
                const QString field = each->objectName().isEmpty() ? QString::fromUtf8(each->metaObject()->className())
                                                                   : each->objectName();
                m_misfits.append(QStringLiteral("%1: field %2 at %3,%4 is not within the screen%5")
                                     .arg(name, field).arg(globalRect(each).x()).arg(globalRect(each).y())
                                     .arg(whole ? QString() : QStringLiteral(" (cut by its parent)")));
            }
        }
        m_checked.append(QStringLiteral("%1 (%2 fields)").arg(name).arg(fields));
        window->grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR))
                                .filePath(QStringLiteral("walk-%1x%2-%3.png")
                                              .arg(m_screen.width()).arg(m_screen.height() + m_screen.y())
                                              .arg(QString(name).replace(QLatin1Char('/'), QLatin1Char('-')))));
    }

    const QStringList &misfits() const { return m_misfits; }
    const QStringList &checked() const { return m_checked; }

private:
    QRect m_screen;
    QStringList m_misfits;
    QStringList m_checked;
};

// Closes a window as its Cancel button does, where it has one.
void cancel(QWidget *window)
{
    const QPointer<QWidget> alive(window);
    if (!clickButton(window, QStringLiteral("#cancelButton")) && alive)
        closeAsCancelled(window);
    waitFor([&] { return !alive || !alive->isVisible(); }, 2000);
    if (alive && alive->isVisible())
        closeAsCancelled(alive);
}

// Runs `open`, checks the window it shows (also one with an event loop of
// its own, after it has settled) and cancels it. False when none showed.
bool checkOpened(ScreenFit &fit, const QString &name, const std::function<bool()> &open,
                 const std::function<void(QWidget *)> &more = {})
{
    return lookAtTheWindowOpenedBy(open, [&](QWidget *window) {
        // A pop-up is checked once its opening animation, drawn in a frame
        // twice its size, is over.
        if (auto *popup = qobject_cast<QVTMPopupWindow *>(window))
            waitFor([&] { return !popup->isAnimating(); }, 3000);
        fit.check(name, window);
        if (more)
            more(window);
        cancel(window);
    });
}

// Windows another piece of work makes fit; left out here.
bool isLeftOut(const CommandRow &row)
{
    const QString where = QString::fromUtf8(row.where);
    return where.contains(QLatin1String("Tax Codes")) || where.contains(QLatin1String("Currencies"));
}

} // namespace walkscreenfit

using namespace walkscreenfit;

// Run by the cases below on a display of the size they give.
TEST(WalkScreenFitTest, DISABLED_EveryWindowOfTheWalkFitsTheScreenInGerman)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the case runs in a German locale";
    const QStringList size = qEnvironmentVariable("MIRVO_WALK_SCREEN").split(QLatin1Char('x'));
    ASSERT_EQ(size.size(), 2) << "the case runs with MIRVO_WALK_SCREEN=<width>x<height>";
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->geometry().size(), QSize(size[0].toInt(), size[1].toInt())) << "the display has the screen's size";
    const QRect area = screen->availableGeometry();
    ScreenFit fit(area);
    const QHash<QString, QStringList> catalogue = germanCatalogue();
    ASSERT_FALSE(catalogue.isEmpty());
    matchMenuItemsAlsoBy([&catalogue](const QString &english) { return catalogue.value(english); });
    const auto german = [&catalogue](const QString &english) { return catalogue.value(english).value(0, english); };

    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // The known state's first report row.
    const QString firstReport = QStringLiteral("Last Month to Date Expenses");

    Walk walk(QStringLiteral("screen-fit"));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    pause(300);
    // As it opens, then as a person on a small screen has it: filling the screen.
    fit.check(QStringLiteral("main-window-as-opened"), window);
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    window->setGeometry(area.marginsRemoved(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                                     outer.right() - inner.right(), outer.bottom() - inner.bottom())));
    pause(300);
    for (const char *row : {"Checking", "Brokerage", "Car Loan", "Last Month to Date Expenses"}) {
        if (!Walk::clickSourceListRow(window, QString::fromUtf8(row))) {
            ADD_FAILURE() << "no source-list row " << row;
            continue;
        }
        pause(300);
        fit.check(QStringLiteral("main-window-") + QString::fromUtf8(row).toLower().replace(QLatin1Char(' '), QLatin1Char('-')),
                  window);
    }

    // The register's editor for a new transaction, with its split lines.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    pause(200);
    lookAtANewTransactionAndItsSplits(window, [&](bool splits) {
        fit.check(QString::fromLatin1(splits ? "checking-editor-splits" : "checking-editor"), window);
    });

    // Preferences, pane by pane.
    ASSERT_TRUE(checkOpened(fit, QStringLiteral("preferences"), [&] { return Walk::chooseMenuItem(window, QString::fromUtf8("Edit/Preferences…")); },
                            [&](QWidget *preferences) {
                                auto *toolbar = preferences->findChild<QToolBar *>(QStringLiteral("PreferencesToolbar"));
                                if (!toolbar)
                                    return;
                                for (QAction *pane : toolbar->actions()) {
                                    if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(pane))) {
                                        QTest::mouseClick(button, Qt::LeftButton);
                                        pause(150);
                                        fit.check(QStringLiteral("preferences-%1").arg(toolbar->actions().indexOf(pane) + 1), preferences);
                                    }
                                }
                            }));

    // Every window, sheet and pop-over the command table opens.
    QSet<QString> seen;
    for (const CommandRow &row : commandTable()) {
        const QString where = QString::fromUtf8(row.where);
        if (row.effect != Effect::Window || row.today != Today::Passes || where.contains(QLatin1Char('*'))
            || where.startsWith(QLatin1String("toolbar/")) || isLeftOut(row))
            continue;
        // One of each alert and window, but the editors of each account kind.
        const QString what = QString::fromUtf8(row.what);
        if (!what.startsWith(QLatin1Char('#')) && seen.contains(what) && !where.endsWith(QLatin1String("Edit…")))
            continue;
        seen.insert(what);
        const QString state = QString::fromUtf8(row.state);
        const bool onRegister = state.endsWith(QLatin1String("register"));
        const QString account = onRegister ? (state.startsWith(QLatin1String("Brokerage")) ? QStringLiteral("Brokerage")
                                                                                            : QStringLiteral("Checking"))
                                           : state;
        if (!account.isEmpty() && !Walk::clickSourceListRow(window, account)) {
            ADD_FAILURE() << "no source-list row " << account.toStdString();
            continue;
        }
        pause(100);
        QTableView *table = shownRegister(window);
        if (onRegister || (table && where.startsWith(QLatin1String("register/")))) {
            if (!table || !table->model() || table->model()->rowCount() == 0) {
                ADD_FAILURE() << "no register rows for " << row.where;
                continue;
            }
            const QModelIndex first = table->model()->index(0, 1);
            table->scrollTo(first);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
            pause(100);
        }
        bool shown = false;
        if (where.startsWith(QLatin1String("sourcelist/"))) {
            const QStringList parts = where.split(QLatin1Char('/'));
            QString rowShown = parts.value(1);
            if (Walk::clickSourceListRow(window, german(rowShown)))
                rowShown = german(rowShown);
            shown = checkOpened(fit, where, [&] {
                bool clicked = false;
                const bool menu = Walk::withSourceListContextMenu(window, rowShown, [&](QMenu *shownMenu) {
                    clicked = Walk::clickMenuItem(shownMenu, parts.value(2));
                });
                return menu && clicked;
            });
        } else if (where.startsWith(QLatin1String("register/"))) {
            const QString item = where.mid(int(std::strlen("register/")));
            shown = table && checkOpened(fit, where, [&] {
                bool clicked = false;
                const QPoint at = table->visualRect(table->model()->index(0, 1)).center();
                const bool menu = Walk::withContextMenuAt(table->viewport(), at, [&](QMenu *shownMenu) {
                    clicked = Walk::clickMenuItem(shownMenu, item);
                });
                return menu && clicked;
            });
        } else {
            shown = checkOpened(fit, where, [&] { return Walk::chooseMenuItem(window, where); });
        }
        if (!shown)
            ADD_FAILURE() << "no window showed for " << row.where;
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != window && other->isVisible() && qobject_cast<QMainWindow *>(other))
                other->close();
        window->activateWindow();
        pause(50);
    }

    // The report editor's pop-over, from the first report row's menu: where
    // the row stands, then with the sections above it collapsed by keys, so
    // that the row is near the top of the screen, and with both criteria by
    // rules (the editor at its tallest).
    const auto openReportEditor = [&](const QString &name, bool byRules) {
        EXPECT_TRUE(checkOpened(
            fit, name,
            [&] {
                bool clicked = false;
                const bool menu = Walk::withSourceListContextMenu(window, firstReport, [&](QMenu *shownMenu) {
                    clicked = Walk::clickMenuItem(shownMenu, QString::fromUtf8("Edit…"));
                });
                return menu && clicked;
            },
            [&](QWidget *popover) {
                if (!byRules)
                    return;
                for (const char *rules : {"Accounts matching rules", "Categories matching rules"}) {
                    for (QComboBox *criteria : popover->findChildren<QComboBox *>()) {
                        const int item = criteria->findText(german(QString::fromUtf8(rules)));
                        if (item < 0)
                            continue;
                        criteria->setFocus();
                        while (criteria->currentIndex() < item)
                            QTest::keyClick(criteria, Qt::Key_Down);
                    }
                }
                pause(300);
                fit.check(name + QStringLiteral("-by-rules"), popover);
            }))
            << name.toStdString() << " did not open";
    };
    openReportEditor(QStringLiteral("report-editor"), true);
    QTreeView *sources = Walk::sourceList(window);
    ASSERT_TRUE(sources);
    for (int section = 0; section < sources->model()->rowCount(); ++section) {
        const QModelIndex top = sources->model()->index(section, 0);
        bool holdsReport = false;
        for (int row = 0; row < sources->model()->rowCount(top); ++row)
            holdsReport |= sources->model()->index(row, 0, top).data().toString() == firstReport;
        if (holdsReport)
            break;
        QTest::mouseClick(sources->viewport(), Qt::LeftButton, {}, sources->visualRect(top).center());
        QTest::keyClick(sources, Qt::Key_Left);
        pause(50);
    }
    pause(200);
    openReportEditor(QStringLiteral("report-editor-near-the-top"), true);

    EXPECT_TRUE(fit.misfits().isEmpty()) << "off a " << area.width() << "×" << area.height() << " screen area:\n"
                                         << fit.misfits().join(QLatin1Char('\n')).toStdString();
    std::cout << "checked: " << fit.checked().join(QStringLiteral(", ")).toStdString() << std::endl;
}

namespace walkscreenfit {

// The disabled case on an off-screen display of `width` × `height`.
bool walkOnAScreenOf(int width, int height)
{
    const QString config = QDir(homePath()).filePath(QStringLiteral("screen-%1x%2.json").arg(width).arg(height));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("walk")}, {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 0}, {QStringLiteral("width"), width},
                             {QStringLiteral("height"), height}, {QStringLiteral("logicalDpi"), 96},
                             {QStringLiteral("logicalBaseDpi"), 96}, {QStringLiteral("dpr"), 1.0}};
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
    file.close();
    QProcessEnvironment environment = germanSession();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QStringLiteral("MIRVO_WALK_SCREEN"), QStringLiteral("%1x%2").arg(width).arg(height));
    return runCaseInAProcessOfItsOwn(QStringLiteral("WalkScreenFitTest.DISABLED_EveryWindowOfTheWalkFitsTheScreenInGerman"),
                                     environment);
}

} // namespace walkscreenfit

TEST(WalkScreenFitTest, EveryWindowOfTheWalkFitsA1280x800ScreenInGerman)
{
    EXPECT_TRUE(walkOnAScreenOf(1280, 800)) << "a window or a field of the walk leaves a 1280×800 screen (above)";
}

TEST(WalkScreenFitTest, EveryWindowOfTheWalkFitsA1024x768ScreenInGerman)
{
    EXPECT_TRUE(walkOnAScreenOf(1024, 768)) << "a window or a field of the walk leaves a 1024×768 screen (above)";
}
