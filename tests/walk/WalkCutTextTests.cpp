// Every text of the walk's windows fits its widget at a 1024 pixel wide
// window, or is shortened on purpose with its whole in a tool tip. First
// the measure itself, on widgets cut and fitting on purpose; then each
// window the walk reaches, laid out, measured and photographed.

#include "WalkCutTexts.h"
#include "WalkHarness.h"

#include "BudgetDragSupport.h"
#include "QVTBudgetViewController.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace walk;

namespace {

// --- the measure, on widgets cut and fitting on purpose ---------------------------

struct MeasureCase
{
    const char *name;
    // The expected verdict: true when the measure must report at least one cut text for the widget
    // that `make` builds.
    bool cut;
    // Puts the widget into the host, sized as the case wants it.
    std::function<void(QWidget *host)> make;
};

// Hands the widget to the host, which then owns and deletes it. It has to happen before the host
// is shown, because a child added to a visible parent stays hidden until shown itself. The size
// was worked out by the caller while the widget had no parent yet.
QWidget *placed(QWidget *host, QWidget *widget, QSize size)
{
    widget->setParent(host);
    widget->setGeometry(QRect(QPoint(10, 10), size));
    return widget;
}

// Changes the width alone and keeps the height the widget asks for, so that a reported cut comes
// from the width.
QSize widthOf(QWidget *widget, int width)
{
    return QSize(width, widget->sizeHint().height());
}

// The width of the bare text, without margins, frame or indicator. The cut cases build on it to
// make widgets that hold the text but not what surrounds it.
int advanceOf(QWidget *widget, const QString &text)
{
    return widget->fontMetrics().horizontalAdvance(text);
}

const QString kLong = QStringLiteral("Withdrawal from Household Checking");

// A table whose column shows `title`, sized `width` (its own size for the title when negative).
void headerCase(QWidget *host, const QString &title, int width, bool sorted, const QString &toolTip = {})
{
    // The host owns both model and table. The second column is there to take the stretch set
    // below; with a single column the stretch would override the width under test.
    auto *model = new QStandardItemModel(1, 2, host);
    model->setHorizontalHeaderLabels({title, QStringLiteral("Value")});
    if (!toolTip.isEmpty())
        model->setHeaderData(0, Qt::Horizontal, toolTip, Qt::ToolTipRole);
    auto *table = new QTableView(host);
    table->setModel(model);
    table->setGeometry(10, 10, 500, 120);
    table->horizontalHeader()->setStretchLastSection(true);
    // The sort indicator must be in place before the section is sized, since sectionSizeHint()
    // reserves room for it. Sized first, the sorted header "at its size" would come out too
    // narrow.
    table->setSortingEnabled(sorted);
    if (sorted)
        table->sortByColumn(0, Qt::AscendingOrder);
    // Shortening on purpose takes both parts: the header draws an ellipsis and the tool tip holds
    // the whole title.
    if (!toolTip.isEmpty())
        table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    table->horizontalHeader()->resizeSection(0, width < 0 ? table->horizontalHeader()->sectionSizeHint(0) : width);
}

// A table showing a long payee in its first column, `width` wide (sized to
// its contents when negative).
void cellCase(QWidget *host, int width, bool toolTip)
{
    // One long value is set among short ones, so in the cut case the first cell of the payee
    // column is the one at stake. With `toolTip` the same cell also carries its whole text in the
    // tool tip role, which the measure must accept as shortened on purpose.
    auto *model = new QStandardItemModel(2, 2, host);
    model->setHorizontalHeaderLabels({QStringLiteral("Payee"), QStringLiteral("Amount")});
    model->setData(model->index(0, 0), kLong);
    model->setData(model->index(1, 0), QStringLiteral("Corner Grocer"));
    model->setData(model->index(0, 1), QStringLiteral("$ 21.95"));
    if (toolTip)
        model->setData(model->index(0, 0), kLong, Qt::ToolTipRole);
    auto *table = new QTableView(host);
    table->setModel(model);
    table->setGeometry(10, 10, 600, 120);
    if (width < 0)
        table->resizeColumnToContents(0);
    else
        table->setColumnWidth(0, width);
}

// The cases come mostly as pairs of one widget that fits and one that does not, so that a measure
// which reports too much fails as surely as one that reports too little. The list stores functions
// rather than widgets; each case builds its widget fresh when the test calls it.
const QList<MeasureCase> &measureCases()
{
    static const QList<MeasureCase> cases = {
        {"label at its size", false, [](QWidget *host) { auto *l = new QLabel(kLong); placed(host, l, l->sizeHint()); }},
        {"label half as wide", true,
         [](QWidget *host) { auto *l = new QLabel(kLong); placed(host, l, widthOf(l, l->sizeHint().width() / 2)); }},
        {"label a few pixels short", true,
         [](QWidget *host) { auto *l = new QLabel(kLong); placed(host, l, widthOf(l, l->sizeHint().width() - 3)); }},
        // The text alone fits; with the label's margins it does not.
        {"label whose margins take the room", true,
         [](QWidget *host) {
             auto *l = new QLabel(kLong);
             l->setMargin(12);
             // A margin of 12 applies on both sides, 24 in all, and the width grants 12. If the
             // text were 200 pixels wide, the label would be 212 and leave 188 for it.
             placed(host, l, widthOf(l, advanceOf(l, kLong) + 12));
         }},
        {"label with margins at its size", false,
         [](QWidget *host) {
             auto *l = new QLabel(kLong);
             l->setMargin(12);
             placed(host, l, l->sizeHint());
         }},
        {"wrapping label as tall as it wraps", false,
         [](QWidget *host) {
             auto *l = new QLabel(kLong + QStringLiteral(" and Savings, every month of the year"));
             l->setWordWrap(true);
             // A wrapping label's height depends on its width, so the height is asked for at the
             // same 120 pixels the label is given.
             placed(host, l, QSize(120, l->heightForWidth(120)));
         }},
        {"wrapping label one line tall", true,
         [](QWidget *host) {
             auto *l = new QLabel(kLong + QStringLiteral(" and Savings, every month of the year"));
             l->setWordWrap(true);
             // The width is the same as in the fitting case, but there is one line of height for a
             // text that needs several. The cut here is vertical.
             placed(host, l, QSize(120, l->fontMetrics().height()));
         }},
        {"rich label at its size", false,
         [](QWidget *host) { auto *l = new QLabel(QStringLiteral("<b>Cost Basis</b> of the holdings")); placed(host, l, l->sizeHint()); }},
        {"rich label cut", true,
         [](QWidget *host) {
             // The markup is part of text() but not of what is drawn, so the label's own size hint
             // is the yardstick and not the width of the raw string.
             auto *l = new QLabel(QStringLiteral("<b>Cost Basis</b> of the holdings"));
             placed(host, l, widthOf(l, l->sizeHint().width() - 20));
         }},
        {"shortened label with its whole in the tool tip", false,
         [](QWidget *host) {
             auto *l = new QLabel;
             // The text is shortened to the same 90 pixels the label gets, so what is shown fits
             // and the tool tip supplies the rest. The measure must report nothing.
             l->setText(l->fontMetrics().elidedText(kLong, Qt::ElideRight, 90));
             l->setToolTip(kLong);
             placed(host, l, widthOf(l, 90));
         }},
        {"shortened label whose whole would fit", true,
         [](QWidget *host) {
             auto *l = new QLabel;
             l->setText(l->fontMetrics().elidedText(kLong, Qt::ElideMiddle, 90));
             l->setToolTip(kLong);
             // The ellipsis is in the text although the label has room for the whole and 10 pixels
             // more. Shortening without need counts as a cut, tool tip or not.
             placed(host, l, widthOf(l, advanceOf(l, kLong) + 10));
         }},
        {"button at its size", false,
         [](QWidget *host) { auto *b = new QPushButton(QStringLiteral("Move Cash To Envelope")); placed(host, b, b->sizeHint()); }},
        // The text is narrower than the button; the frame and margins are not.
        {"button as wide as its text", true,
         [](QWidget *host) {
             auto *b = new QPushButton(QStringLiteral("Move Cash To Envelope"));
             // Two pixels more than the text are not enough for a push button's frame and padding
             // on both sides.
             placed(host, b, widthOf(b, advanceOf(b, b->text()) + 2));
         }},
        {"button with a menu at its size", false,
         [](QWidget *host) {
             auto *b = new QPushButton(QStringLiteral("Move Cash To Envelope"));
             b->setMenu(new QMenu(b));
             placed(host, b, b->sizeHint());
         }},
        {"button with a menu short of its indicator", true,
         [](QWidget *host) {
             auto *b = new QPushButton(QStringLiteral("Move Cash To Envelope"));
             // The width is taken before the menu is attached. Afterwards the button also has to
             // draw its menu indicator, so the earlier width falls short by that much. Asking
             // after setMenu() would turn this into the fitting case.
             const int plain = b->sizeHint().width();
             b->setMenu(new QMenu(b));
             placed(host, b, widthOf(b, plain));
         }},
        {"check box at its size", false,
         [](QWidget *host) { auto *c = new QCheckBox(QStringLiteral("Include in Total")); placed(host, c, c->sizeHint()); }},
        {"check box without room for its box", true,
         [](QWidget *host) {
             auto *c = new QCheckBox(QStringLiteral("Include in Total"));
             // The four extra pixels cannot hold the box and the gap before the text, although the
             // text alone would fit.
             placed(host, c, widthOf(c, advanceOf(c, c->text()) + 4));
         }},
        {"radio button at its size", false,
         [](QWidget *host) { auto *r = new QRadioButton(QStringLiteral("Not at an institution")); placed(host, r, r->sizeHint()); }},
        {"radio button cut", true,
         [](QWidget *host) {
             auto *r = new QRadioButton(QStringLiteral("Not at an institution"));
             placed(host, r, widthOf(r, r->sizeHint().width() - 12));
         }},
        {"tool button at its size", false,
         [](QWidget *host) {
             auto *t = new QToolButton;
             t->setText(QStringLiteral("Fill Envelopes"));
             placed(host, t, t->sizeHint());
         }},
        {"tool button cut", true,
         [](QWidget *host) {
             auto *t = new QToolButton;
             t->setText(QStringLiteral("Fill Envelopes"));
             // Ten pixels less than the text itself, so the cut does not depend on how much
             // padding the style gives a tool button.
             placed(host, t, widthOf(t, advanceOf(t, t->text()) - 10));
         }},
        {"combo box sized to its items", false,
         [](QWidget *host) {
             auto *c = new QComboBox;
             c->addItems({QStringLiteral("Deposit"), QStringLiteral("Withdrawal"), kLong});
             // The longest item is made current, so the closed box shows the text that decides its
             // width under AdjustToContents.
             c->setCurrentIndex(2);
             c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
             placed(host, c, c->sizeHint());
         }},
        {"combo box whose text is cut", true,
         [](QWidget *host) {
             auto *c = new QComboBox;
             c->addItems({QStringLiteral("Deposit"), QStringLiteral("Withdrawal")});
             c->setCurrentIndex(1);
             // As wide as the word "Withdrawal" and no more; the frame and the arrow take their
             // share out of that.
             placed(host, c, widthOf(c, advanceOf(c, QStringLiteral("Withdrawal"))));
         }},
        // The text shown fits; an item of the list does not fit the list's width.
        {"combo box whose pop-up cuts an item", true,
         [](QWidget *host) {
             auto *c = new QComboBox;
             c->addItems({QStringLiteral("Deposit"), kLong});
             QFont big = c->font();
             // Enlarging the list's font alone leaves the closed box fitting while the list needs
             // more width. An item 200 pixels wide in the box's font takes about 320 in the list.
             // The factor works on pointSizeF(), so the font has to be sized in points.
             big.setPointSizeF(big.pointSizeF() * 1.6);
             c->view()->setFont(big);
             placed(host, c, c->sizeHint());
         }},
        {"combo box whose pop-up is as wide as its widest item", false,
         [](QWidget *host) {
             auto *c = new QComboBox;
             c->addItems({QStringLiteral("Deposit"), kLong});
             QFont big = c->font();
             big.setPointSizeF(big.pointSizeF() * 1.6);
             c->view()->setFont(big);
             // The same enlarged list, now given the item's width in the large font plus 60 pixels
             // for what the list draws around it.
             c->view()->setMinimumWidth(QFontMetrics(big).horizontalAdvance(kLong) + 60);
             placed(host, c, c->sizeHint());
         }},
        {"header section at its size", false, [](QWidget *host) { headerCase(host, QStringLiteral("Cost Basis"), -1, false); }},
        {"header section as wide as its text", true,
         [](QWidget *host) { headerCase(host, QStringLiteral("Cost Basis"), host->fontMetrics().horizontalAdvance(QStringLiteral("Cost Basis")) + 1, false); }},
        // Room for the text and the margins, not for the sort indicator.
        {"sorted header section without room for its indicator", true,
         [](QWidget *host) {
             // PM_HeaderMargin applies on either side, hence twice. With a margin of 4 the section
             // is the text plus 10 pixels, enough unsorted, but the sort indicator then has no
             // room of its own.
             const int margin = host->style()->pixelMetric(QStyle::PM_HeaderMargin);
             headerCase(host, QStringLiteral("Cost Basis"), host->fontMetrics().horizontalAdvance(QStringLiteral("Cost Basis")) + 2 * margin + 2, true);
         }},
        {"sorted header section at its size", false, [](QWidget *host) { headerCase(host, QStringLiteral("Cost Basis"), -1, true); }},
        {"shortened header section with a tool tip", false,
         [](QWidget *host) { headerCase(host, QStringLiteral("Cost Basis"), 30, false, QStringLiteral("Cost Basis")); }},
        {"column as wide as its longest value", false, [](QWidget *host) { cellCase(host, -1, false); }},
        {"column cutting a value", true, [](QWidget *host) { cellCase(host, 120, false); }},
        {"column shortening a value with its whole in a tool tip", false, [](QWidget *host) { cellCase(host, 120, true); }},
        {"read-only field at its value's size", false,
         [](QWidget *host) {
             auto *f = new QLineEdit(QStringLiteral("$ 119357.44"));
             f->setReadOnly(true);
             f->setAlignment(Qt::AlignRight);
             // A line edit's size hint does not follow its content, so the width is built from the
             // text plus 16 pixels for frame and inner margins.
             placed(host, f, QSize(advanceOf(f, f->text()) + 16, f->sizeHint().height()));
         }},
        {"read-only field cutting its value", true,
         [](QWidget *host) {
             auto *f = new QLineEdit(QStringLiteral("$ 119357.44"));
             f->setReadOnly(true);
             f->setAlignment(Qt::AlignRight);
             // The width equals the text exactly, so the frame and margins cut into the amount.
             placed(host, f, QSize(advanceOf(f, f->text()), f->sizeHint().height()));
         }},
        {"tabs at their size", false,
         [](QWidget *host) {
             auto *bar = new QTabBar;
             bar->addTab(QStringLiteral("Envelopes"));
             bar->addTab(QStringLiteral("Budget Report"));
             placed(host, bar, bar->sizeHint());
         }},
        {"tabs squeezed", true,
         [](QWidget *host) {
             auto *bar = new QTabBar;
             // With scroll buttons the bar would keep its tabs at full width and scroll them.
             // Turned off, the bar must squeeze the tabs into half the room, and eliding then
             // shortens their titles.
             bar->setElideMode(Qt::ElideRight);
             bar->setUsesScrollButtons(false);
             bar->addTab(QStringLiteral("Envelopes"));
             bar->addTab(QStringLiteral("Budget Report"));
             placed(host, bar, QSize(bar->sizeHint().width() / 2, bar->sizeHint().height()));
         }},
        {"group box at its size", false,
         [](QWidget *host) { auto *g = new QGroupBox(QStringLiteral("Scheduled Payment Settings")); placed(host, g, g->minimumSizeHint().expandedTo(QSize(0, 40))); }},
        {"group box title cut", true,
         [](QWidget *host) {
             auto *g = new QGroupBox(QStringLiteral("Scheduled Payment Settings"));
             // Half of the minimum width that the box asks for on account of its title; the height
             // of 40 is kept from the fitting case.
             placed(host, g, QSize(g->minimumSizeHint().width() / 2, 40));
         }},
    };
    return cases;
}

} // namespace

TEST(WalkCutTextTest, TheMeasureTellsCutTextsFromFittingOnes)
{
    for (const MeasureCase &measureCase : measureCases()) {
        // A fresh host for each case, destroyed at the end of the turn together with the widget,
        // model and menu it owns, so no case measures what another left behind.
        QWidget host;
        host.resize(640, 200);
        measureCase.make(&host);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        pause(20); // the views lay out their headers
        QStringList found;
        for (const CutText &cut : cutTexts(&host))
            found.append(cut.described());
        // Compares the mere presence of a finding with the expectation, so the number and wording
        // of the findings are free to change. The message names the case and, for a false alarm,
        // what was found.
        EXPECT_EQ(!found.isEmpty(), measureCase.cut)
            << measureCase.name << (measureCase.cut ? ": no cut found" : ": found ") << found.join(QStringLiteral("; ")).toStdString();
    }
}

namespace {

// --- the walk's windows at 1024 pixels wide -----------------------------------------

constexpr int kWidth = 1024;

// Measures window after window and collects the findings as text instead of asserting, so that a
// single run reports the cuts of all the windows it reached. A window that does not show is
// entered as a finding too and fails the test at the end.
class WindowsAtWidth
{
public:
    explicit WindowsAtWidth(Walk &walk) : m_walk(walk) {}

    // Lays `window` out at the walk's width (a dialog keeps its own when
    // narrower), measures and photographs it.
    void measure(const QString &name, QWidget *window)
    {
        if (!window) {
            m_cuts.append(name + QStringLiteral(": the window did not show"));
            return;
        }
        const bool dialog = qobject_cast<QDialog *>(window) != nullptr;
        // Only the width is set; the height stays as the window had it. A dialog 600 pixels wide
        // keeps its 600, one of 1300 is brought down to 1024, and a main window takes 1024 in
        // either case.
        if (!dialog || window->width() > kWidth)
            window->resize(kWidth, window->height());
        // The new width has to be laid out before measuring; otherwise the widgets would still
        // have their old sizes.
        pause(80);
        int texts = 0;
        // Besides returning the cuts, cutTexts() fills in how many texts it looked at. The count
        // goes into the printed summary, where a window with 0 texts shows that nothing was really
        // measured.
        for (const CutText &cut : cutTexts(window, &texts))
            m_cuts.append(name + QStringLiteral(" ") + cut.described());
        QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
        // A walk at a larger font keeps its own pictures.
        const QString points = qEnvironmentVariable("MIRVO_WALK_FONT_POINTS");
        // With the font variable set to 11, the picture of "checking" becomes
        // "walk-1024-checking-11pt.png" and does not overwrite "walk-1024-checking.png".
        const QString file = points.isEmpty() ? QStringLiteral("walk-1024-%1.png").arg(name)
                                              : QStringLiteral("walk-1024-%1-%2pt.png").arg(name, points);
        window->grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(file));
        m_measured.append(QStringLiteral("%1 (%2 texts)").arg(name).arg(texts));
    }

    // A window a command opens: measured as it shows (also inside its own
    // event loop), then closed.
    void measureOpened(const QString &name, const QString &title, const std::function<bool()> &open)
    {
        // The watch is started before open() is called, because a command that runs a modal dialog
        // does not return until that dialog is closed, and it is the watch that measures and
        // closes it. For a window without its own loop, open() returns first and the wait below
        // lets the timer run.
        bool done = false;
        // Watched as WindowWatch does, also for a window known by a widget
        // it holds ("@name").
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // "@name" finds a window by a visible widget inside it; other titles, "#name"
            // included, go to findWindow().
            QWidget *window = title.startsWith(QLatin1Char('@')) ? windowHolding(title.mid(1)) : findWindow(title);
            if (!window || done)
                return;
            // Stopped before the pauses here and in measure(), so that a further tick does not
            // start on the same window while it is being measured.
            watch.stop();
            pause(50);
            measure(name, window);
            // `done` is set after the closing, so measureOpened() does not go on to the next
            // command while this window is still up.
            closeAsCancelled(window);
            done = true;
        });
        watch.start();
        if (!open()) {
            // Recorded and left at once, without the wait for a window that cannot come. The timer
            // is a local and ends with the function.
            m_cuts.append(name + QStringLiteral(": the command could not be given"));
            return;
        }
        if (!waitFor([&] { return done; }, 8000))
            m_cuts.append(name + QStringLiteral(": no window “%1” showed").arg(title));
        pause(50);
    }

    static QWidget *windowHolding(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (QWidget *each : top->findChildren<QWidget *>(name)) {
                // A dialog with a parent is itself among the children findChildren() searches, so
                // the widget may be found while looking through the main window. Returning the
                // widget's own window() gives the dialog and not the window the search began at.
                if (each->isVisible())
                    return each->window();
            }
        }
        return nullptr;
    }

    const QStringList &cuts() const { return m_cuts; }
    const QStringList &measured() const { return m_measured; }

private:
    Walk &m_walk;
    // One line for each cut text, missing window or command that could not be given; the test
    // passes its last check when this is empty.
    QStringList m_cuts;
    QStringList m_measured;
};

// The visible widget of that object name in the window.
QTableView *editedRegister(QMainWindow *window)
{
    // The window can hold several tables of this name, so the first visible one is taken. Null
    // means that the current source-list row shows no such table, which callers use as a question
    // of its own.
    for (auto *table : window->findChildren<QTableView *>(QStringLiteral("lineItemTableView"))) {
        if (table->isVisible())
            return table;
    }
    return nullptr;
}

} // namespace

TEST(WalkCutTextTest, NoWindowOfTheWalkCutsATextAt1024PixelsWide)
{
    Walk walk(QStringLiteral("cut-texts"));
    // MIRVO_WALK_FONT_POINTS=11 walks at a person's larger desktop font.
    if (const double points = qEnvironmentVariable("MIRVO_WALK_FONT_POINTS").toDouble(); points > 0) {
        // Set before the application starts, so its windows are built with the larger font. An
        // unset or unreadable variable converts to 0 and leaves the desktop's font alone.
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // A report of each kind the source list shows: spending and the portfolio.
    const QJsonObject added = askProbeAll({
        QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.addReport")}, {QStringLiteral("path"), package},
                    {QStringLiteral("name"), QStringLiteral("Spending")}, {QStringLiteral("type"), 1},
                    {QStringLiteral("currency"), QStringLiteral("USD")}, {QStringLiteral("option"), 12}},
        QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.addReport")}, {QStringLiteral("path"), package},
                    {QStringLiteral("name"), QStringLiteral("Portfolio")}, {QStringLiteral("type"), 12},
                    {QStringLiteral("currency"), QStringLiteral("USD")}, {QStringLiteral("option"), 10}}});
    // The reports are added to the copied package before the application opens it, so they are in
    // the source list from the start. Without them the rows "Spending" and "Portfolio" further
    // down could not be clicked.
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    window->resize(kWidth, window->height());
    WindowsAtWidth windows(walk);

    // The main window with each kind of source-list row chosen.
    const struct
    {
        const char *name;
        const char *row;
    } rows[] = {{"checking", "Checking"},
                {"brokerage", "Brokerage"},
                {"car-loan", "Car Loan"},
                {"categories", "Categories"},
                {"securities", "Securities"},
                {"transaction-templates", "Transaction Templates"},
                {"scheduled-transactions", "Scheduled Transactions"},
                {"import-rules", "Import Rules"},
                {"report-spending", "Spending"},
                {"report-portfolio", "Portfolio"}};
    // A row that is missing fails the test but not the loop, so the other rows are still measured.
    for (const auto &row : rows) {
        if (!Walk::clickSourceListRow(window, QString::fromUtf8(row.row))) {
            ADD_FAILURE() << "no source-list row " << row.row;
            continue;
        }
        pause(250);
        windows.measure(QString::fromUtf8(row.name), window);
    }

    // The register's in-place editor, for a new transaction in each kind of register.
    for (const char *account : {"Checking", "Brokerage"}) {
        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromUtf8(account)));
        ASSERT_TRUE(waitFor([&] { return editedRegister(window) != nullptr; }));
        // Opens an empty transaction in the editor. It needs the register to be visible first,
        // hence the wait before it.
        ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
        pause(300);
        windows.measure(QStringLiteral("%1-editor").arg(QString::fromUtf8(account).toLower()), window);
        // And its split lines, opened with the disclosure button under the fields.
        for (auto *details : window->findChildren<QToolButton *>(QStringLiteral("detailsButton"))) {
            // Hidden disclosure buttons are skipped, and the loop ends after the first visible
            // one, so the split lines are opened once and not closed again by a second click.
            if (!details->isVisible())
                continue;
            QTest::mouseClick(details, Qt::LeftButton);
            pause(300);
            windows.measure(QStringLiteral("%1-editor-splits").arg(QString::fromUtf8(account).toLower()), window);
            break;
        }
        // Escape goes to the focused field to leave the editor, and only if that field is in this
        // window. An editor left open would be in the way of the next account's click.
        if (QWidget *focus = QApplication::focusWidget(); focus && window->isAncestorOf(focus))
            QTest::keyClick(focus, Qt::Key_Escape);
        pause(100);
    }

    // Preferences, each of its panes chosen from its toolbar.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Edit/Preferences…")));
    QWidget *preferences = waitForWindow(QStringLiteral("#Preferences"));
    ASSERT_TRUE(preferences);
    if (auto *toolbar = preferences->findChild<QToolBar *>(QStringLiteral("PreferencesToolbar"))) {
        for (QAction *pane : toolbar->actions()) {
            // Toolbar actions that are not drawn as a tool button, such as separators, have no
            // pane to choose and are skipped.
            auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(pane));
            if (!button)
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            pause(150);
            windows.measure(QStringLiteral("preferences-") + pane->text().remove(QLatin1Char('&')).toLower(), preferences);
        }
    } else {
        ADD_FAILURE() << "Preferences has no toolbar of panes";
    }
    closeAsCancelled(preferences);

    // The register's other views, from the buttons under it.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    // "Register" comes last on purpose of order: the steps below look for the register's table, so
    // that view has to be back in front when the loop ends.
    for (const char *aspect : {"Cover Flow", "Reconcile", "Overview", "Register"}) {
        if (!clickButtonWhenReady(window, QString::fromUtf8(aspect), 3000)) {
            ADD_FAILURE() << "no button " << aspect << " under the register";
            continue;
        }
        pause(250);
        windows.measure(QStringLiteral("checking-") + QString::fromUtf8(aspect).toLower().replace(QLatin1Char(' '), QLatin1Char('-')), window);
    }

    // The windows and sheets the menus open, from Checking.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    // `title` is part of the window's title, "#name" for an object name, or "@name" for a widget
    // inside the window. `row` is the source-list row chosen before the command; the loan editor
    // needs the loan account, the others run from Checking.
    const struct
    {
        const char *name;
        const char *command;
        const char *title;
        const char *row;
    } commands[] = {
        {"new-account-group", "Accounts/New Account Group…", "Group", "Checking"},
        {"new-smart-account", "Accounts/New Smart Account…", "Smart", "Checking"},
        {"edit-account", "Accounts/Edit Account…", "@QVTPrimaryAccountEditorWindow", "Checking"},
        {"account-manager", "Accounts/Account Manager…", "Account Manager", "Checking"},
        {"tax-codes", "Accounts/Tax Codes", "Tax", "Checking"},
        {"currencies", "Accounts/Currencies…", "Currencies", "Checking"},
        {"import-settings", "Accounts/Import Settings…", "Import", "Checking"},
        {"adjust-balance", "Accounts/Adjust Balance…", "Balance", "Checking"},
        {"check-printing-setup", "Accounts/Set Up Check Printing…", "Check", "Checking"},
        {"print-checks", "Accounts/Print Checks…", "Print", "Checking"},
        {"edit-loan", "Accounts/Edit Loan…", "Loan", "Car Loan"},
        {"new-statement", "Transactions/New Statement…", "Statement", "Checking"},
        {"confirm-scheduled", "Transactions/Confirm Scheduled Transactions…", "Scheduled", "Checking"},
        {"online-setup", "Online/Set Up Online Banking…", "Online", "Checking"},
        {"set-password", "File/Set Password…", "Password", "Checking"},
        {"export", "File/Export…", "Export", "Checking"},
        {"page-margins", "File/Page Margins…", "Margins", "Checking"},
        {"import-window", "File/Show Import Window", "Import", "Checking"},
        {"new-report", "Reports/New Report…", "#QVTAssistantWindow", "Checking"},
    };
    for (const auto &command : commands) {
        // Chosen anew for each command, because the one before may have moved the selection or the
        // focus.
        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromUtf8(command.row)));
        pause(50);
        if (QTableView *table = editedRegister(window)) {
            // The register's commands want a transaction selected, and the register the keys.
            const QModelIndex first = table->model()->index(0, 1);
            table->scrollTo(first);
            // A selected row is not clicked again, as that would open its in-place editor; it is
            // given the focus instead. A click is used when another row or more than one is
            // selected.
            if (table->selectionModel()->selectedRows().size() != 1 || !table->selectionModel()->isRowSelected(0, {}))
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
            else
                table->setFocus(Qt::MouseFocusReason);
        }
        // A command that cannot be given or opens nothing becomes a finding in `windows`, so the
        // remaining commands are still tried.
        windows.measureOpened(QString::fromUtf8(command.name), QString::fromUtf8(command.title),
                              [&] { return Walk::chooseMenuItem(window, QString::fromUtf8(command.command)); });
    }

    // A transaction template in its editor.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Transaction Templates")));
    pause(300);
    if (QWidget *rows = window->findChild<QWidget *>(QStringLiteral("transactionTemplateRows")); rows && rows->isVisible()) {
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(rows->width() / 2, 20));
        pause(300);
        windows.measure(QStringLiteral("transaction-template-editor"), window);
        // Leaves the template's editor before the next part, which clicks in the source list
        // again.
        if (QWidget *focus = QApplication::focusWidget(); focus && window->isAncestorOf(focus))
            QTest::keyClick(focus, Qt::Key_Escape);
    } else {
        ADD_FAILURE() << "the transaction templates show no rows";
    }

    // The new-account assistant's steps: name and type, the institution,
    // past it "Not at a Financial Institution", the balance; cancelled
    // there, before the account is made. (An investment account and a loan
    // without a balance take the same steps.)
    {
        ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
        ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
        QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
        ASSERT_TRUE(assistant);
        QWidget *field = nullptr;
        // The field is assigned inside the condition, so the pointer is set as soon as the wait
        // succeeds and needs no second lookup.
        ASSERT_TRUE(waitFor([&] { return (field = shownChild(assistant, QStringLiteral("accountName"))) != nullptr; }));
        QTest::keyClicks(field, QStringLiteral("Walk Savings"));
        // Measures three steps but moves on twice: the third turn breaks off after measuring,
        // which leaves the assistant open for the Cancel below and no account made.
        for (int step = 1; step <= 3; ++step) {
            pause(150);
            windows.measure(QStringLiteral("new-account-step-%1").arg(step), assistant);
            if (step == 3)
                break;
            // Where the continue button is there and enabled it leads on. Otherwise, as on the
            // institution step, the way past is the button for accounts held at no institution. If
            // neither can be clicked the test stops and names the step.
            auto *next = qobject_cast<QAbstractButton *>(shownChild(assistant, QStringLiteral("continueButton")));
            if (next && next->isEnabled())
                QTest::mouseClick(next, Qt::LeftButton);
            else
                ASSERT_TRUE(clickButton(assistant, QStringLiteral("Not at a Financial Institution"))) << "step " << step;
        }
        // The assistant may be deleted or merely hidden when cancelled; the guarded pointer lets
        // the wait accept both.
        const QPointer<QWidget> open(assistant);
        ASSERT_TRUE(clickButton(assistant, QStringLiteral("#cancelButton")));
        EXPECT_TRUE(waitFor([&] { return !open || !open->isVisible(); }, 3000)) << "the assistant stays open";
    }

    // A budget made with its assistant, each step measured, then the budget
    // itself on each of its tabs.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Reports/New Budget…")));
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(waitFor([&] { return shownChild(assistant, QStringLiteral("budgetName")) != nullptr; }));
    QTest::keyClicks(shownChild(assistant, QStringLiteral("budgetName")), QStringLiteral("Household"));
    for (int step = 1; step <= 8; ++step) {
        pause(200);
        windows.measure(QStringLiteral("new-budget-step-%1").arg(step), assistant);
        // The done button is tried first on each step. If it cannot be clicked yet, the next
        // button leads on, so the loop follows the assistant without knowing its number of steps.
        // Eight is the upper bound; if it is reached without a finish, the wait for the budget
        // view below fails.
        if (clickButton(assistant, QStringLiteral("#doneButton")))
            break;
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#nextButton"), 5000)) << "step " << step;
    }
    QWidget *budget = nullptr;
    ASSERT_TRUE(waitFor([&] { return (budget = shownChild(window, QStringLiteral("QVTBudgetView"))) != nullptr; }))
        << "the budget shows";
    auto *tabs = budget->findChild<QTabBar *>();
    ASSERT_TRUE(tabs);
    // The number of tabs is read from the bar, so an added tab is measured without a change here.
    // The pictures count from 1: tab 0 becomes "budget-tab-1".
    for (int tab = 0; tab < tabs->count(); ++tab) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        pause(250);
        windows.measure(QStringLiteral("budget-tab-%1").arg(tab + 1), window);
    }
    // The envelopes' sheets: the fill, and a move of cash dragged from one
    // envelope onto another.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    pause(100);
    windows.measureOpened(QStringLiteral("fill-envelopes"), QStringLiteral("#QVTBudgetCashFlowTransactionWindow"),
                          [&] { return clickButtonWhenReady(window, QStringLiteral("#fillEnvelopesButton"), 3000); });
    auto *budgetView = qobject_cast<QVTBudgetViewController *>(budget);
    ASSERT_TRUE(budgetView);
    // The move is dragged from expense row 0 onto row 1, so at least two expense envelopes have to
    // exist; checking first gives a clear failure instead of a drag onto nothing.
    ASSERT_GE(budgetView->session().arrangedObjects(QVTBudgetViewSession::Grid::Expense).size(), 2);
    windows.measureOpened(QStringLiteral("move-cash"), QStringLiteral("#QVTBudgetItemMoveCashWindow"), [&] {
        // The drag reports no success of its own, so the function answers true and a failed drag
        // shows as a window that did not appear. Run inside measureOpened(), the drag may open the
        // sheet while the watch is already looking for it.
        dragOnto(*budgetView, QVTBudgetViewSession::Grid::Expense, 0, QVTBudgetViewSession::Grid::Expense, 1);
        return true;
    });

    EXPECT_TRUE(windows.cuts().isEmpty()) << "texts cut at " << kWidth << " pixels wide:\n"
                                          << windows.cuts().join(QLatin1Char('\n')).toStdString();
    // Printed on success too, so the log tells which windows were reached and how many texts each
    // one held.
    std::cout << "measured: " << windows.measured().join(QStringLiteral(", ")).toStdString() << std::endl;
}
