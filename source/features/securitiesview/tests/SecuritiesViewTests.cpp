/*
 * Drives the securities view in a real window over a document on disk: selecting, searching,
 * editing, pricing, deleting, downloading and looking up. SecuritiesViewTest builds the document
 * in SetUp; a test then calls showView() and acts through helpers such as click(), type() and
 * pressButton(). Edits stay apart from the stored objects until Save, so the tests look at the
 * controls, at the package in memory and at a second package read back by reopened(). Errors,
 * beeps and opened addresses are caught by small objects instead of reaching the desktop.
 * PortfolioTableTest adds purchases in two accounts, for the table of holdings.
 */
#include "LedgerTestSupport.h"
#include "UiKitTestSupport.h"

#include "QVTContentViewControllers.h"
#include "QVTHiLoCloseGraph.h"
#include "QVTHiLoCloseGraphScrollArea.h"
#include "QVTMainSourceListModel.h"
#include "QVTNewSecurityWindowController.h"
#include "QVTSecuritiesListModel.h"
#include "QVTSecuritiesViewController.h"
#include "QVTUserInteraction.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"
#include "QVTPortfolioTableModel.h"
#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "tables/PortfolioTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QMenu>
#include <QHeaderView>
#include <QTimeZone>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using mirvo::Decimal;

namespace {

const QColor kBandFill(242, 246, 247);
const QColor kBar(93, 135, 183);
const QColor kSelected(0, 0, 0);

// The errors and beeps of the view, instead of alerts and sounds.
class ViewInteraction : public QVTUserInteraction
{
public:
    // The current interaction is shared by the whole process. The destructor sets it to null and
    // doesn't restore an earlier one, so two of these objects must not overlap.
    ViewInteraction() { QVTUserInteraction::setCurrent(this); }
    ~ViewInteraction() override { QVTUserInteraction::setCurrent(nullptr); }
    void presentError(const mirvo::Error &error, QWidget *) override { errors.append(error); }
    void beep() override { ++beeps; }
    QList<mirvo::Error> errors;
    int beeps = 0;
};

// The addresses the desktop is asked to open.
class OpenedQuotePages : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices calls the method by its name, "open", which is why the class needs Q_OBJECT
    // and the method Q_INVOKABLE. It takes http addresses only. The handler is a plain pointer, so
    // the destructor has to take it back.
    OpenedQuotePages() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~OpenedQuotePages() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    Q_INVOKABLE void open(const QUrl &url) { urls.append(url); }
    QList<QUrl> urls;
};

// Counts exact matches: a pixel blended by antialiasing is left out, and alpha is ignored. The
// callers therefore ask for more than a small number, not for an exact count.
int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                ++count;
    return count;
}

// A saved document with three securities; Apple has 300 prices on the
// weekdays of 14 months, Microsoft two, the fund none.
class SecuritiesViewTest : public LedgerTest
{
protected:
    // The package, the currency and the context come from the base fixture, so its SetUp runs
    // first. Saving at the end lets reopened() find all of it.
    void SetUp() override
    {
        LedgerTest::SetUp();
        brokerage = account(QStringLiteral("Brokerage"), 4);
        apple = security("Apple Computer", "AAPL", 1);
        micro = security("Microsoft", "MSFT", 1);
        fund = security("Vanguard Total", "VTI", 4);
        QDate day(2011, 1, 3);
        // i counts prices and day counts calendar days, so a weekend moves the day on without
        // using up a price. From Monday 3 January 2011, 300 weekdays are 60 full weeks and end on
        // Friday 24 February 2012, which touches 14 months.
        for (int i = 0; i < 300; day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            // The closes swing between 30 and 50: i = 0 gives 40.00, and i = 5 gives 40 + 10 *
            // sin(0.333), that is 43.27. Going through a string with two places keeps binary
            // fractions out of the Decimal.
            const double wave = 40 + 10 * std::sin(i / 15.0);
            price(apple, day, Decimal::fromString(QString::number(wave, 'f', 2)), i);
            ++i;
        }
        // The loop steps the day once more after the last price, to Saturday 25 February, so one
        // day is taken off again.
        lastAppleDay = day.addDays(-1);
        price(micro, QDate(2012, 5, 2), Decimal::fromString(QStringLiteral("25.5")), 0);
        price(micro, QDate(2012, 5, 4), Decimal::fromString(QStringLiteral("26.25")), 0);
        save();
    }

    void TearDown() override
    {
        controller.reset();
        LedgerTest::TearDown();
    }

    QVTSecurity *security(const char *name, const char *symbol, qint32 type)
    {
        mirvo::Error error;
        QVTSecurity *made = package->insertNewSecurity(QString::fromLatin1(name), QString::fromLatin1(symbol), usd, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        made->setSecurityType(type);
        return made;
    }

    // Four in the afternoon in the document's own time zone. Tests that read a day back convert
    // with the same zone, otherwise the date could shift by one on a machine set to another zone.
    QDateTime at(const QDate &day) const { return QDateTime(day, QTime(16, 0), package->packageCalendar().timeZone()); }

    QVTSecurityPrice *price(QVTSecurity *of, const QDate &day, const Decimal &close, int i)
    {
        QVTSecurityPrice *made = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(of->uniqueID(), at(day), context);
        made->setClosingPrice(close);
        // The opening price lies 0, 1 or 2 below the close, which keeps it between the low and the
        // high. A close of 40 with i = 2 gives 38 open, 41 high and 38 low.
        made->setOpeningPrice(close - Decimal(i % 3));
        made->setHighPrice(close + Decimal(1));
        made->setLowPrice(close - Decimal(2));
        return made;
    }

    void save()
    {
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    void showView()
    {
        controller = std::make_unique<QVTSecuritiesViewController>();
        controller->setAccountsPackage(package);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(controller->view());
        layout->addWidget(controller->buttonBarView());
        window.resize(960, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Sends a real mouse click to the table's viewport, the widget that receives the mouse in an
    // item view. The row has to be in the list, not hidden by a search. The click doesn't promise
    // a selection: with edits pending the view stays where it was.
    void click(const QVTSecurity *security)
    {
        const int row = controller->securitiesListModel()->rowOf(security);
        ASSERT_GE(row, 0);
        QTableView *table = controller->securitiesTableView();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(controller->securitiesListModel()->index(row, 1)).center());
        QCoreApplication::processEvents();
    }

    void pressButton(QWidget *in, const char *name)
    {
        auto *button = in->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Events run first, because an alert may be opened from a queued event. The result is null
    // when the window has no such alert, which the beep test relies on.
    QMessageBox *alert(const char *name)
    {
        QCoreApplication::processEvents();
        return window.findChild<QMessageBox *>(QString::fromLatin1(name));
    }

    void answer(QMessageBox *box, const char *title)
    {
        for (QAbstractButton *button : box->buttons())
            if (button->text() == QString::fromUtf8(title)) {
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no button " << title;
    }

    // Selecting everything lets the first key replace the old text. The text goes in as key
    // presses because setText() emits no textEdited, so it would not look like a person's typing.
    void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }

    // Reads the file into a second package, so a value found there has really been written. A
    // caller that keeps pointers into it has to keep the returned shared_ptr as well; in a
    // one-line chain the temporary lives until the end of the statement.
    std::shared_ptr<QVTAccountsPackage> reopened()
    {
        auto again = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(again->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        return again;
    }

    // Declared before the window and the controller, so it is installed before they exist and
    // still there while they are destroyed.
    ViewInteraction interaction;
    QWidget window;
    std::unique_ptr<QVTSecuritiesViewController> controller;
    QVTPrimaryAccount *brokerage = nullptr;
    QVTSecurity *apple = nullptr;
    QVTSecurity *micro = nullptr;
    QVTSecurity *fund = nullptr;
    QDate lastAppleDay;
};

TEST_F(SecuritiesViewTest, ShowsTheSelectedSecurityWithItsLatestPriceInTheGraph)
{
    showView();
    EXPECT_EQ(controller->visibleSecurities(), (QList<QVTSecurity *>{apple, micro, fund}));
    click(apple);
    ASSERT_EQ(controller->selectedSecurity(), apple);
    EXPECT_EQ(controller->graphData().count(), 300);
    EXPECT_EQ(controller->graphData().sections().size(), 14);
    EXPECT_EQ(controller->graphData().sections().first().sectionTitle(), QStringLiteral("January 2011"));
    // The same price has two numbers: the graph's index runs from 0 to 299, the slider from 1 to
    // 300.
    EXPECT_EQ(controller->hiLoCloseGraph()->selectedIndex(), 299);
    EXPECT_EQ(controller->currentSecurityPrice(), apple->orderedSecurityPrices().last());
    EXPECT_EQ(controller->currentDate(), lastAppleDay);
    EXPECT_EQ(controller->nameField()->text(), QStringLiteral("Apple Computer"));
    EXPECT_EQ(controller->slider()->value(), 300);
    EXPECT_FALSE(controller->buttonView()->isVisible());
    ASSERT_TRUE(controller->firstHistoricalDate());
    EXPECT_EQ(controller->firstHistoricalDate()->date(), QDate(2011, 1, 3));
    QCoreApplication::processEvents();

    // The latest prices are scrolled into view: bands, bars and the black selected point.
    const QImage graph = controller->graphScrollArea()->viewport()->grab().toImage();
    EXPECT_GT(pixelsOf(graph, kBandFill), 100);
    EXPECT_GT(pixelsOf(graph, kBar), 100);
    EXPECT_GT(pixelsOf(graph, kSelected), 3);
    saveScreenshot(&window, QStringLiteral("securities-view"));

    // One price: no first and last dates.
    click(micro);
    EXPECT_EQ(controller->graphData().count(), 2);
    click(fund);
    EXPECT_EQ(controller->graphData().count(), 0);
    EXPECT_EQ(controller->hiLoCloseGraph()->selectedIndex(), -1);
    EXPECT_FALSE(controller->firstHistoricalDate());
    EXPECT_FALSE(controller->currentSecurityPrice());
}

TEST_F(SecuritiesViewTest, QuickKeystrokesFilterOnceAfterThePause)
{
    showView();
    QSignalSpy resets(controller->securitiesListModel(), &QAbstractItemModel::modelReset);
    for (const char *typed : {"m", "mi", "MIC"}) {
        controller->setSearchString(QString::fromLatin1(typed));
        // Has to stay well under kSearchDelayMs: a pause that outlasts it would let "m" or "mi"
        // filter on its own, and the count of resets below would not be 0.
        QTest::qWait(20);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(controller->visibleSecurities().size(), 3);
    // The extra 60 ms are room for a late timer. A single reset shows that the three strings led
    // to one filter run with the last of them, "MIC", which finds Microsoft whatever the case.
    QTest::qWait(QVTSecuritiesViewController::kSearchDelayMs + 60);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(controller->visibleSecurities(), (QList<QVTSecurity *>{micro}));
    EXPECT_EQ(controller->searchString(), QStringLiteral("MIC"));

    controller->setSearchString(QStringLiteral("vt")); // by symbol
    QTest::qWait(QVTSecuritiesViewController::kSearchDelayMs + 60);
    EXPECT_EQ(controller->visibleSecurities(), (QList<QVTSecurity *>{fund}));
    controller->setSearchString(QString());
    QTest::qWait(QVTSecuritiesViewController::kSearchDelayMs + 60);
    EXPECT_EQ(controller->visibleSecurities().size(), 3);
}

TEST_F(SecuritiesViewTest, ASecurityInUseIsNotDeletedAndNeitherAreTheOthers)
{
    QVTLineItem *buy = book(brokerage, at(QDate(2012, 1, 5)), "-100");
    buy->setSecurity(apple);
    save();
    showView();
    // Microsoft is unused and Apple is used. The selection is extended with Select but without
    // Clear, so Apple joins Microsoft instead of replacing it.
    controller->selectSecurity(micro);
    controller->securitiesTableView()->selectionModel()->select(
        controller->securitiesListModel()->index(controller->securitiesListModel()->rowOf(apple), 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    pressButton(controller->buttonBarView(), "deleteSecurityButton");
    QMessageBox *inUse = alert("securityInUseAlert");
    ASSERT_TRUE(inUse);
    EXPECT_EQ(inUse->text(), QStringLiteral("Security In Use"));
    EXPECT_EQ(inUse->informativeText(),
              QStringLiteral("Some of the securities are in use, they can't be deleted.  Delete any transactions "
                             "associated with them, then try deleting again."));
    EXPECT_EQ(inUse->buttons().size(), 1);
    answer(inUse, "OK");
    // All or nothing: the unused Microsoft stays too, since another security of the selection is
    // in use.
    EXPECT_EQ(package->orderedActiveSecurities().size(), 3);

    // An unused one goes after the question.
    controller->selectSecurity(micro);
    pressButton(controller->buttonBarView(), "deleteSecurityButton");
    QMessageBox *ask = alert("deleteSecurityAlert");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->informativeText(), QStringLiteral("This action won't delete any transactions."));
    answer(ask, "Delete");
    EXPECT_EQ(package->orderedActiveSecurities(), (QList<QVTSecurity *>{apple, fund}));
}

TEST_F(SecuritiesViewTest, DeletePricesBeepsWithNothingSelectedAndOtherwiseAsks)
{
    showView();
    // The view opens with a security selected, so the selection has to be cleared to reach the
    // case with none.
    controller->securitiesTableView()->selectionModel()->clearSelection();
    QCoreApplication::processEvents();
    ASSERT_FALSE(controller->selectedSecurity());
    pressButton(controller->buttonBarView(), "deletePricesButton");
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_FALSE(alert("deletePricesAlert"));

    click(micro);
    pressButton(controller->buttonBarView(), "deletePricesButton");
    QMessageBox *ask = alert("deletePricesAlert");
    ASSERT_TRUE(ask);
    answer(ask, "Delete Prices");
    EXPECT_TRUE(micro->orderedSecurityPrices().isEmpty());
    EXPECT_EQ(controller->graphData().count(), 0);
    EXPECT_TRUE(reopened()->securityWithSymbol(QStringLiteral("MSFT"))->orderedSecurityPrices().isEmpty());
}

TEST_F(SecuritiesViewTest, ADateWithAPriceSelectsItInTheGraph)
{
    showView();
    click(apple);
    const QList<QVTSecurityPrice *> prices = apple->orderedSecurityPrices();
    const QDate day = prices.at(10)->date().toTimeZone(package->packageCalendar().timeZone()).date();
    // Index 10 is Monday 17 January 2011. Noon is not the time of the stored price, which is
    // 16:00: the price is found by its day.
    controller->dateField()->setObjectValue(QDateTime(day, QTime(12, 0)));
    EXPECT_EQ(controller->hiLoCloseGraph()->selectedIndex(), 10);
    EXPECT_EQ(controller->currentSecurityPrice(), prices.at(10));
    EXPECT_EQ(controller->slider()->value(), 11);
    EXPECT_EQ(controller->closePriceTextField()->text().isEmpty(), false);

    // The slider counts from 1; outside the history it selects nothing.
    controller->sliderChanged(0);
    EXPECT_EQ(controller->currentSecurityPrice(), prices.at(10));
    controller->sliderChanged(301);
    EXPECT_EQ(controller->currentSecurityPrice(), prices.at(10));
    controller->sliderChanged(1);
    EXPECT_EQ(controller->currentSecurityPrice(), prices.first());
    EXPECT_EQ(controller->hiLoCloseGraph()->selectedIndex(), 0);
}

TEST_F(SecuritiesViewTest, ADayWithoutAPriceStartsOneThatSaveStoresAndCancelDrops)
{
    showView();
    click(micro);
    const QDate saturday(2012, 5, 5);
    // Cancel has to come first. After the round that saves, the Saturday has a stored price, and
    // choosing it would no longer start a new one.
    for (const bool keep : {false, true}) {
        controller->dateField()->setObjectValue(QDateTime(saturday, QTime(12, 0)));
        EXPECT_FALSE(controller->currentSecurityPrice());
        // Such a day has no current price but a scratch one, which isn't among the stored prices
        // until Save. The field stays empty and shows the close of 4 May, 26.25, as its
        // placeholder.
        ASSERT_TRUE(controller->scratchPadSecurityPrice());
        EXPECT_TRUE(controller->closePriceTextField()->text().isEmpty());
        EXPECT_EQ(controller->closePriceTextField()->placeholderText(), QStringLiteral("26.25"));
        type(controller->closePriceTextField(), QStringLiteral("27.5"));
        EXPECT_TRUE(controller->edited());
        EXPECT_TRUE(controller->buttonView()->isVisible());
        pressButton(controller->buttonBarView(), keep ? "saveButton" : "cancelButton");
        EXPECT_FALSE(controller->edited());
        const auto again = reopened();
        const QList<QVTSecurityPrice *> stored = again->securityWithSymbol(QStringLiteral("MSFT"))->orderedSecurityPrices();
        ASSERT_EQ(stored.size(), keep ? 3 : 2);
        if (keep) {
            EXPECT_EQ(stored.last()->date().toTimeZone(package->packageCalendar().timeZone()).date(), saturday);
            EXPECT_EQ(stored.last()->closingPrice(), Decimal::fromString(QStringLiteral("27.5")));
            EXPECT_EQ(controller->graphData().count(), 3);
            EXPECT_EQ(controller->currentSecurityPrice(), micro->orderedSecurityPrices().last());
        }
    }
}

TEST_F(SecuritiesViewTest, TypingAPriceForASecurityWithoutPricesStartsOneForTheShownDay)
{
    showView();
    click(fund);
    // Unlike choosing a date, selecting a security without prices starts no scratch price; the
    // first typed price does.
    ASSERT_FALSE(controller->scratchPadSecurityPrice());
    // The day shown stays from the security shown before.
    const QDate shown = controller->dateField()->dateValue().value_or(QDateTime()).date();
    // Apple was shown when the view opened, so this is 24 February 2012.
    EXPECT_EQ(shown, lastAppleDay);
    EXPECT_EQ(controller->currentDate(), shown);
    type(controller->closePriceTextField(), QStringLiteral("101.25"));
    ASSERT_TRUE(controller->scratchPadSecurityPrice());
    pressButton(controller->buttonBarView(), "saveButton");
    const auto again = reopened();
    const QList<QVTSecurityPrice *> stored = again->securityWithSymbol(QStringLiteral("VTI"))->orderedSecurityPrices();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->date().toTimeZone(package->packageCalendar().timeZone()).date(), shown);
    EXPECT_EQ(stored.first()->closingPrice(), Decimal::fromString(QStringLiteral("101.25")));
    // Only the close was typed. The opening price is stored without a value, not filled in from
    // the close.
    EXPECT_FALSE(stored.first()->openingPrice());
    // One price: one band, no first and last dates.
    EXPECT_EQ(controller->graphData().sections().size(), 1);
    EXPECT_FALSE(controller->firstHistoricalDate());
}

TEST_F(SecuritiesViewTest, TheGraphPicksTheDayUnlessEditsArePending)
{
    showView();
    click(apple);
    const QList<QVTSecurityPrice *> prices = apple->orderedSecurityPrices();
    QVTHiLoCloseGraph *graph = controller->hiLoCloseGraph();
    // Works like picking a point: the controller follows the graph and sets the current price, the
    // date, the slider and the price fields from index 5, Monday 10 January 2011.
    graph->setSelectedIndex(5);
    EXPECT_EQ(controller->currentSecurityPrice(), prices.at(5));
    EXPECT_EQ(controller->dateField()->dateValue().value_or(QDateTime()).date(), prices.at(5)->date().toTimeZone(package->packageCalendar().timeZone()).date());
    EXPECT_EQ(controller->slider()->value(), 6);
    // The field writes the number in its own locale, so the expected text is built with that
    // locale too. For index 5 it is 43.27 with the locale's decimal sign.
    EXPECT_EQ(controller->closePriceTextField()->text(), controller->closePriceTextField()->locale().toString(
                                                             prices.at(5)->closingPrice()->toDouble(), 'f', 2));

    // With an edited price the day stays and the question comes.
    type(controller->highPriceTextField(), QStringLiteral("99"));
    // The graph has to end at index 5 again. If it stayed at 8 while the fields still held the
    // edit of day 5, the marked point and the price to be saved would differ.
    graph->setSelectedIndex(8);
    QTest::qWait(10);
    EXPECT_EQ(controller->currentSecurityPrice(), prices.at(5));
    EXPECT_EQ(graph->selectedIndex(), 5);
    QMessageBox *ask = alert("saveChangesSheet");
    ASSERT_TRUE(ask);
    answer(ask, "Save");
    EXPECT_FALSE(controller->edited());
    EXPECT_EQ(prices.at(5)->highPrice(), Decimal(99));
    QTest::qWait(10); // the document's change reaches the list
    EXPECT_EQ(controller->currentSecurityPrice(), prices.at(5)) << "the saved day stays";
    EXPECT_EQ(graph->selectedIndex(), 5);
    graph->setSelectedIndex(8);
    EXPECT_EQ(controller->currentSecurityPrice(), prices.at(8));
}

TEST_F(SecuritiesViewTest, ADownloadShowsTheNewPricesUnlessEditsArePending)
{
    showView();
    click(micro);
    const QString name = QString::fromLatin1(QVTSecuritiesViewController::kDidDownloadQuotesNotification);
    // What a download stores, through the document's main context.
    price(micro, QDate(2012, 5, 7), Decimal::fromString(QStringLiteral("27")), 0);
    // The price was only added to the context. On the notification the view shows it as the third
    // price, selects it as the latest and leaves the context without pending changes.
    mirvo::NotificationCenter::defaultCenter().postNotificationName(name, this);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->graphData().count(), 3);
    EXPECT_EQ(controller->currentSecurityPrice(), micro->orderedSecurityPrices().last());
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "saved";

    // A pending edit, even of the note, holds the refresh back: the price of 8 May is already in
    // the context, but the graph keeps its 3 prices while the question is open.
    type(controller->noteField(), QStringLiteral("pending"));
    price(micro, QDate(2012, 5, 8), Decimal::fromString(QStringLiteral("28")), 0);
    mirvo::NotificationCenter::defaultCenter().postNotificationName(name, this);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->graphData().count(), 3);
    EXPECT_TRUE(controller->edited());
    ASSERT_TRUE(alert("saveChangesSheet"));
    answer(alert("saveChangesSheet"), "Cancel");
}

TEST_F(SecuritiesViewTest, RefreshingAsksForEverySecurityAlsoThoseTheSearchHides)
{
    showView();
    auto *refresh = controller->buttonBarView()->findChild<QAbstractButton *>(QStringLiteral("refreshButton"));
    ASSERT_TRUE(refresh);
    EXPECT_FALSE(refresh->isEnabled()) << "nothing downloads quotes yet";
    QList<QStringList> asked;
    // The button follows the downloader and is disabled without one. The lambda refers to a local
    // list, so no refresh may run after the test body ends.
    controller->setQuoteDownloader([&asked](const QStringList &ids) { asked.append(ids); });
    EXPECT_TRUE(refresh->isEnabled());
    controller->setSearchString(QStringLiteral("micro"));
    QTest::qWait(QVTSecuritiesViewController::kSearchDelayMs + 60);
    ASSERT_EQ(controller->visibleSecurities().size(), 1);
    pressButton(controller->buttonBarView(), "refreshButton");
    ASSERT_EQ(asked.size(), 1);
    // One call with all three ids: a refresh takes the document's securities, not the single row
    // the search left.
    EXPECT_EQ(asked.first(), (QStringList{apple->uniqueID(), micro->uniqueID(), fund->uniqueID()}));
}

TEST_F(SecuritiesViewTest, UnsavedEditsKeepTheSelectionAndAskToSave)
{
    showView();
    click(apple);
    type(controller->nameField(), QStringLiteral("Apple Inc."));
    ASSERT_TRUE(controller->edited());
    click(micro);
    EXPECT_EQ(controller->selectedSecurity(), apple);
    QMessageBox *ask = alert("saveChangesSheet");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), QStringLiteral("Save Changes"));
    EXPECT_EQ(ask->informativeText(), QStringLiteral("Would you like to save the changes to this security?"));
    EXPECT_EQ(QApplication::activeModalWidget(), ask);
    answer(ask, "Discard");
    EXPECT_FALSE(controller->edited());
    EXPECT_EQ(apple->name(), QStringLiteral("Apple Computer"));
    QTest::qWait(10);
    click(micro);
    EXPECT_EQ(controller->selectedSecurity(), micro);

    // Save stores the edit.
    type(controller->nameField(), QStringLiteral("Microsoft Corp."));
    // With edits pending, commitEditing() asks the same question as a change of selection. Save
    // there also writes the document, as the file read back shows.
    controller->commitEditing();
    answer(alert("saveChangesSheet"), "Save");
    EXPECT_EQ(reopened()->securityWithSymbol(QStringLiteral("MSFT"))->name(), QStringLiteral("Microsoft Corp."));
}

TEST_F(SecuritiesViewTest, ATakenSymbolIsRefusedAndTheDocumentStillSaves)
{
    showView();
    click(apple);
    // The blank and the small letters don't make it a different symbol: it clashes with
    // Microsoft's MSFT. The refusal must leave the text as typed and the edit open, so that it can
    // be corrected, while Apple itself keeps AAPL.
    type(controller->symbolField(), QStringLiteral(" msft"));
    pressButton(controller->buttonBarView(), "saveButton");
    ASSERT_EQ(interaction.errors.size(), 1);
    EXPECT_EQ(interaction.errors.first().localizedDescription(), QStringLiteral("Invalid security symbol"));
    EXPECT_TRUE(controller->edited());
    EXPECT_TRUE(controller->buttonView()->isVisible());
    EXPECT_EQ(controller->symbolField()->text(), QStringLiteral(" msft"));
    EXPECT_EQ(apple->symbol(), QStringLiteral("AAPL"));

    // Nothing of the refused edit is left to fail the document's next save.
    micro->setNote(QStringLiteral("later change"));
    mirvo::Error error;
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    const auto again = reopened();
    EXPECT_TRUE(again->securityWithSymbol(QStringLiteral("AAPL")));
    EXPECT_EQ(again->securityWithSymbol(QStringLiteral("MSFT"))->note(), QStringLiteral("later change"));

    // A free symbol then saves.
    type(controller->symbolField(), QStringLiteral("APPL2"));
    pressButton(controller->buttonBarView(), "saveButton");
    EXPECT_EQ(interaction.errors.size(), 1);
    EXPECT_FALSE(controller->edited());
    EXPECT_TRUE(reopened()->securityWithSymbol(QStringLiteral("APPL2")));
}

TEST_F(SecuritiesViewTest, TheNewSecuritySheetSavesAndSelectsWhatItMade)
{
    window.resize(960, 200);
    // The padding keeps the names in order, Zeta 00 to Zeta 29. The byte arrays behind constData()
    // are temporaries that live until the call ends, which is long enough because security() makes
    // QStrings of them.
    for (int i = 0; i < 30; ++i)
        security(QStringLiteral("Zeta %1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                 QStringLiteral("Z%1").arg(i).toLatin1().constData(), 1);
    save();
    showView();
    click(apple);
    pressButton(controller->buttonBarView(), "addSecurityButton");
    QVTNewSecurityWindowController *sheet = controller->newSecurityController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(QApplication::activeModalWidget(), sheet);
    EXPECT_EQ(sheet->securityType(), 1);
    EXPECT_EQ(sheet->securityRiskType(), 2);
    sheet->setSymbol(QStringLiteral("ZZZ"));
    // Gives the context something pending, so the check after Cancel means something: that way of
    // ending the sheet must leave no changes pending either.
    apple->setNote(QStringLiteral("unsaved"));
    sheet->cancel();
    QCoreApplication::processEvents();
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
    EXPECT_EQ(controller->selectedSecurity(), apple);

    pressButton(controller->buttonBarView(), "addSecurityButton");
    // This is the sheet object of the cancelled round, opened by the view a second time. The sheet
    // itself keeps values set before it opens, so the old symbol has to be cleared on the way or
    // it would show up again.
    EXPECT_TRUE(sheet->symbol().isEmpty());
    sheet->setSymbol(QStringLiteral("ZZZZ"));
    sheet->setName(QStringLiteral("Zzz Last"));
    sheet->ok();
    QCoreApplication::processEvents();
    QVTSecurity *made = package->securityWithSymbol(QStringLiteral("ZZZZ"));
    ASSERT_TRUE(made);
    EXPECT_EQ(controller->selectedSecurity(), made);
    EXPECT_EQ(controller->scratchPadSecurity()->symbol(), QStringLiteral("ZZZZ"));
    const QTableView *table = controller->securitiesTableView();
    // Name and symbol both sort behind the 33 others, so the new row is the last of 34 and the
    // view has to scroll to it. visualRect() is relative to the viewport, so touching the
    // viewport's rectangle means the row can be seen.
    const QRect row = table->visualRect(controller->securitiesListModel()->index(controller->securitiesListModel()->rowOf(made), 0));
    EXPECT_TRUE(table->viewport()->rect().intersects(row));
    EXPECT_TRUE(reopened()->securityWithSymbol(QStringLiteral("ZZZZ")));
}

TEST_F(SecuritiesViewTest, TheSymbolColumnWidensForALongerSymbolAddedLater)
{
    showView();
    pressButton(controller->buttonBarView(), "addSecurityButton");
    QVTNewSecurityWindowController *sheet = controller->newSecurityController();
    ASSERT_TRUE(sheet);
    sheet->setSymbol(QStringLiteral("QQQWWWMMM"));
    sheet->setName(QStringLiteral("Quarterly Wide Fund"));
    sheet->ok();
    QCoreApplication::processEvents();
    ASSERT_TRUE(package->securityWithSymbol(QStringLiteral("QQQWWWMMM")));

    // Every symbol with its picture fits its column at the table's font.
    const QTableView *table = controller->securitiesTableView();
    const QVTSecuritiesListModel *model = controller->securitiesListModel();
    // Filled by hand because sizeHint() measures with the font and picture size of the option it
    // is given. An icon size that was never set is invalid, and 16 by 16 is taken then.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    option.decorationSize = table->iconSize().isValid() ? table->iconSize() : QSize(16, 16);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, QVTSecuritiesListModel::SymbolColumn);
        SCOPED_TRACE(index.data().toString().toStdString());
        EXPECT_LE(table->itemDelegate()->sizeHint(option, index).width(),
                  table->columnWidth(QVTSecuritiesListModel::SymbolColumn));
    }
    saveScreenshot(&window, QStringLiteral("securities-view-long-symbol"));
}

TEST_F(SecuritiesViewTest, TheQuotePageNamesTheSecurityAsOneValue)
{
    mirvo::UserDefaults::standardUserDefaults().setString(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("QuotePageURL"));
    // Without a symbol the security's name goes into the address. This one holds & and =, the two
    // signs that would split a query if they weren't encoded.
    apple->setSymbol(QString());
    apple->setName(QStringLiteral("A&B=1"));
    save();
    showView();
    click(apple);
    OpenedQuotePages opened;
    pressButton(controller->buttonBarView(), "lookupButton");
    // Removed before the checks, because a failing ASSERT would leave the test with the setting
    // still in the shared defaults.
    mirvo::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("QuotePageURL"));
    ASSERT_EQ(opened.urls.size(), 1);
    const QUrl &url = opened.urls.first();
    // & becomes %26 and = becomes %3D, so the query still has one item, s, and decoding it gives
    // A&B=1 back.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QStringLiteral("http://127.0.0.1:9/q?s=A%26B%3D1"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{QStringLiteral("s"), QStringLiteral("A&B=1")}}));
}

// Out of the box neither the quote page nor a research site is set: the
// buttons say where they are set and open nothing; the chosen research
// site gets the security's symbol as its one value.
TEST_F(SecuritiesViewTest, TheQuotePageAndResearchSitesAreTheUsersToSet)
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    // A defaults file of this test's own: the shared one outlives the process
    // and is written by test programs running beside it.
    struct PrivateDefaults
    {
        // Remembers the old path and points the defaults at a file in its own folder. The
        // destructor puts the path back before the folder is deleted, and it runs also when an
        // ASSERT ends the test early.
        explicit PrivateDefaults(mirvo::UserDefaults &defaults) : defaults(defaults), before(defaults.persistentDomainPath())
        {
            defaults.setPersistentDomainPath(folder.filePath(QStringLiteral("defaults.ini")));
        }
        ~PrivateDefaults() { defaults.setPersistentDomainPath(before); }
        mirvo::UserDefaults &defaults;
        const QString before;
        QTemporaryDir folder;
    } privateDefaults(defaults);
    showView();
    click(apple);
    OpenedQuotePages opened;
    // Finds the visible alert among the top-level windows, closes it and tells whether its text
    // holds the part. Closing matters for the next press: the old alert is then no longer visible
    // and can't be taken for the new one.
    const auto alertSays = [](const QString &part) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget);
                box && box->isVisible() && box->objectName() == QStringLiteral("serviceAddressAlert")) {
                const bool says = box->text().contains(part);
                box->close();
                return says;
            }
        return false;
    };
    pressButton(controller->buttonBarView(), "lookupButton");
    EXPECT_TRUE(alertSays(QStringLiteral("address of the quote page on the Online page of Preferences")));
    pressButton(controller->buttonBarView(), "researchButton");
    EXPECT_TRUE(alertSays(QStringLiteral("research site")));
    EXPECT_TRUE(opened.urls.isEmpty());

    // The site is chosen by name: onlineResourceName holds Notes, which picks the entry of that
    // name in the onlineResources list and with it the researchURL.
    defaults.setObject(QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Notes")},
                                                {QStringLiteral("researchURL"), QStringLiteral("http://127.0.0.1:9/research")}}},
                       QStringLiteral("onlineResources"));
    defaults.setString(QStringLiteral("Notes"), QStringLiteral("onlineResourceName"));
    pressButton(controller->buttonBarView(), "researchButton");
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first().toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:9/research?s=") + QString::fromLatin1(QUrl::toPercentEncoding(apple->symbol())));
}

TEST_F(SecuritiesViewTest, TheMainWindowShowsItForTheSecuritiesRow)
{
    QVTSourceListItem item;
    item.kind = QVTSourceListItemKind::Securities;
    item.title = QStringLiteral("Securities");
    std::unique_ptr<QVTAccountsViewControllerBase> made = qvtMakeContentViewController(item);
    auto *view = dynamic_cast<QVTSecuritiesViewController *>(made.get());
    ASSERT_TRUE(view);
    view->setAccountsPackage(package);
    EXPECT_EQ(view->windowTitleDisplayName(), QStringLiteral("Securities"));
    EXPECT_EQ(view->childWindowContentId(), QStringLiteral("Securities"));
    EXPECT_TRUE(view->answersSearch());
    // A child window gets a controller of its own on the same package object, so both work on one
    // document.
    const std::unique_ptr<QVTAccountsViewControllerBase> copy = view->viewControllerForChildWindow();
    ASSERT_TRUE(dynamic_cast<QVTSecuritiesViewController *>(copy.get()));
    EXPECT_EQ(copy->accountsPackage(), package.get());
}

} // namespace

#include "SecuritiesViewTests.moc"

TEST_F(SecuritiesViewTest, TheBracketKeysInTheKitsDateFieldStepToTheDayBefore)
{
    showView();
    click(micro);
    QVTDateTextField *date = controller->dateField();
    ASSERT_TRUE(date->dateValue());
    EXPECT_EQ(date->dateValue()->date(), QDate(2012, 5, 4)) << "the latest price's day";
    // Each bracket goes back one calendar day, not one price: from 4 May over 3 May, which has no
    // price, to 2 May. There the stored price is found and becomes the current one.
    QTest::keyClicks(date, QStringLiteral("[["));
    EXPECT_EQ(date->dateValue()->date(), QDate(2012, 5, 2));
    ASSERT_NE(controller->currentSecurityPrice(), nullptr);
    EXPECT_EQ(controller->currentSecurityPrice(), micro->orderedSecurityPrices().first());
    EXPECT_TRUE(date->text().indexOf(QLatin1Char('[')) < 0) << "brackets step, they are never typed";
}

namespace {

class PortfolioTableTest : public SecuritiesViewTest
{
protected:
    void SetUp() override
    {
        SecuritiesViewTest::SetUp();
        // Column layouts are kept in the user defaults, so they get a file of the test's own, set
        // before a view is made. Otherwise an earlier run could decide which columns show.
        mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(m_prefs.filePath(QStringLiteral("prefs.plist")));
        roth = account(QStringLiteral("Roth"), 4);
        buy(brokerage, "10", "20");
        buy(roth, "4", "30");
        save();
    }
    // Dated 2 April 2012, before the first Microsoft price. The type, security, shares and price
    // are set between beginEditing() and endEditing(), and the caller saves.
    void buy(QVTPrimaryAccount *into, const char *shares, const char *price)
    {
        QVTLineItem *line = into->insertNewTransaction(at(QDate(2012, 4, 2)));
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Buy")));
        line->setSecurity(micro);
        line->setSecurityShares(Decimal::fromString(QString::fromLatin1(shares)));
        line->setSecurityPricePerShare(Decimal::fromString(QString::fromLatin1(price)));
        t->endEditing();
    }
    // Names of the shown columns in the order they are shown, so a test can check both which
    // columns there are and where they stand. It is empty when no column is shown.
    QStringList visibleIdentifiers() const
    {
        return controller->portfolioTable()->persistentColumns().currentColumns().isEmpty()
                   ? QStringList()
                   : [this] {
                         QStringList ids;
                         for (int column : controller->portfolioTable()->persistentColumns().currentColumns())
                             ids.append(controller->portfolioTable()->persistentColumns().identifier(column));
                         return ids;
                     }();
    }

    QTemporaryDir m_prefs;
    QVTPrimaryAccount *roth = nullptr;
};

} // namespace

TEST_F(PortfolioTableTest, TheSelectedSecuritysHoldingsShowTheirGainInRedOrGreen)
{
    showView();
    click(micro);
    QVTPortfolioTableModel *model = controller->portfolioModel();
    ASSERT_EQ(model->rowCount(), 2);
    const auto text = [model](int row, int column) { return model->index(row, column).data().toString(); };
    const auto colour = [model](int row, int column) { return model->index(row, column).data(Qt::ForegroundRole).value<QColor>(); };
    const auto money = [this](const char *amount) { return usd->currencyFormatter().stringFromNumber(Decimal::fromString(QString::fromLatin1(amount))); };
    using M = QVTPortfolioTableModel;
    // Brokerage: 10 at 20, now 26.25 — a gain; Roth: 4 at 30 — a loss.
    const int brokerageRow = text(0, M::AccountColumn) == QStringLiteral("Brokerage") ? 0 : 1;
    const int rothRow = 1 - brokerageRow;
    EXPECT_EQ(text(brokerageRow, M::SharesColumn), QStringLiteral("10"));
    EXPECT_EQ(text(brokerageRow, M::PriceColumn), money("26.25"));
    // 10 * 26.25 = 262.50 against a cost of 10 * 20 = 200: a gain of 62.50, and 62.50 / 200 is
    // 31.25 %. Roth has 4 * 26.25 = 105 against 120, so -15.
    EXPECT_EQ(text(brokerageRow, M::ValueColumn), money("262.50"));
    EXPECT_EQ(text(brokerageRow, M::CostBasisColumn), money("200"));
    EXPECT_EQ(text(brokerageRow, M::GainOrLossColumn), money("62.50"));
    EXPECT_EQ(text(brokerageRow, M::GainOrLossPercentageColumn), QStringLiteral("31.25 %"));
    EXPECT_EQ(colour(brokerageRow, M::GainOrLossColumn), QColor::fromRgbF(0.06, 0.47, 0.0));
    EXPECT_EQ(text(rothRow, M::GainOrLossColumn), money("-15"));
    EXPECT_EQ(text(rothRow, M::CostBasisPerShareColumn), money("30"));
    EXPECT_EQ(colour(rothRow, M::GainOrLossColumn), QColor::fromRgbF(1, 0, 0));
    EXPECT_FALSE(colour(rothRow, M::ValueColumn).isValid());

    // A security nobody holds has no rows.
    click(fund);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(PortfolioTableTest, ColumnsAreShownFromTheHeadersMenuAndKeptWithTheirOrderAndWidthsAcrossLaunches)
{
    showView();
    click(micro);
    // First use: the columns few people read are hidden.
    EXPECT_EQ(visibleIdentifiers(), (QStringList{"account", "numberOfShares", "price", "marketValue", "costBasis", "gainOrLoss"}));

    // The header's menu lists every column; checking one shows it.
    PortfolioTableView *table = controller->portfolioTable();
    QHeaderView *header = table->horizontalHeader();
    // The signal is emitted by hand in place of a right click. The menu opens without blocking, so
    // the test can go on and look at its items.
    emit header->customContextMenuRequested(QPoint(10, 5));
    QMenu *menu = table->persistentColumns().columnMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction *percentage = nullptr;
    for (QAction *item : menu->actions()) {
        if (item->text() == QStringLiteral("Gain/Loss %"))
            percentage = item;
        if (item->text() == QStringLiteral("Account"))
            EXPECT_TRUE(item->isChecked());
    }
    ASSERT_NE(percentage, nullptr);
    EXPECT_FALSE(percentage->isChecked());
    saveScreenshot(&window, QStringLiteral("portfolio-table-menu"));
    percentage->trigger();
    menu->hide();
    // A column shown this way comes in at the left end, not at the place it has in the model.
    EXPECT_EQ(visibleIdentifiers().first(), QStringLiteral("gainOrLossPercentage"));

    // Moved and widened by the person; kept once the drag settles.
    header->moveSection(header->visualIndex(QVTPortfolioTableModel::ValueColumn), 1);
    header->resizeSection(QVTPortfolioTableModel::AccountColumn, 177);
    // The new layout is stored with a delay after the last change, so the test waits it out, with
    // 100 ms to spare, before it drops the view.
    QTest::qWait(PersistentColumnsTableView::kColumnChangeSettleMs + 100);
    const QStringList kept = visibleIdentifiers();

    // The next launch shows the same columns in the same order and widths.
    controller.reset();
    showView();
    click(micro);
    EXPECT_EQ(visibleIdentifiers(), kept);
    EXPECT_EQ(controller->portfolioTable()->horizontalHeader()->sectionSize(QVTPortfolioTableModel::AccountColumn), 177);
    EXPECT_EQ(visibleIdentifiers().at(1), QStringLiteral("marketValue"));
}

namespace {

// The holdings take a price the moment it is stored: typed and saved in the
// view, on a new day or over the latest one, or saved by another window.
TEST_F(PortfolioTableTest, TheHoldingsShowANewPriceAsSoonAsItIsSaved)
{
    showView();
    click(micro);
    QVTPortfolioTableModel *model = controller->portfolioModel();
    ASSERT_EQ(model->rowCount(), 2);
    const auto money = [this](const char *amount) {
        return usd->currencyFormatter().stringFromNumber(Decimal::fromString(QString::fromLatin1(amount)));
    };
    // What the table draws for the Brokerage row (10 shares).
    const auto shown = [this, model](int column) {
        QTableView *table = controller->portfolioTable();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, QVTPortfolioTableModel::AccountColumn).data().toString() == QStringLiteral("Brokerage"))
                return table->model()->index(row, column).data().toString();
        return QStringLiteral("(no Brokerage row)");
    };
    using M = QVTPortfolioTableModel;
    ASSERT_EQ(shown(M::PriceColumn), money("26.25"));

    struct Case
    {
        const char *what;
        QDate day;
        const char *close;
        const char *value;
    };
    // The order counts, since each case leaves its price in the document. First 10 * 27.50 =
    // 275.00; then the price of 7 May is overwritten and 10 * 28.13 = 281.30; then 19.99 goes to 3
    // May, which isn't the latest day, so the value stays 281.30.
    for (const Case &c : {Case{"a later day", QDate(2012, 5, 7), "27.50", "275.00"},
                          Case{"the latest day again", QDate(2012, 5, 7), "28.13", "281.30"},
                          Case{"a day before the latest", QDate(2012, 5, 3), "19.99", "281.30"}}) {
        SCOPED_TRACE(c.what);
        // The day comes first, as it decides which price the typing goes to: a new one for the
        // first and third case, the stored one when 7 May is chosen again.
        controller->dateField()->setObjectValue(QDateTime(c.day, QTime(12, 0)));
        type(controller->closePriceTextField(), QString::fromLatin1(c.close));
        pressButton(controller->buttonBarView(), "saveButton");
        ASSERT_FALSE(controller->edited());
        // The latest price values the shares; an older one changes nothing.
        EXPECT_EQ(shown(M::ValueColumn), money(c.value));
    }
    EXPECT_EQ(shown(M::PriceColumn), money("28.13"));

    // A price stored elsewhere (a download, another window) and saved.
    price(micro, QDate(2012, 5, 8), Decimal::fromString(QStringLiteral("30")), 0);
    save();
    // Read right after the save without running events, so the table has to follow the save
    // itself. 10 shares at 30 are 300.
    EXPECT_EQ(shown(M::PriceColumn), money("30"));
    EXPECT_EQ(shown(M::ValueColumn), money("300"));
}

} // namespace
