/*
 * Tests the shared margin controller, which shows page margins as text in the user's unit and
 * turns them back into points for the print settings. Margins flow from the PrintInfo into four
 * fields, and on OK back through a conversion and a check into a new PrintInfo that is also handed
 * to the delegate. The same fields appear in two places, the margins sheet and the page set-up
 * dialog, and move between them. The controller and the stored unit outlive a single test, so the
 * fixture sets the delegate and print settings anew and detaches the delegate at the end.
 */
#include "DocumentTestSupport.h"

#include "MarginController.h"
#include "QVTMainAccountsWindowController.h"

#include "printing/QVTMPageLayoutDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

// Letter with a quarter-inch border the printer cannot mark.
PrintInfo marginTestLetter(const QMarginsF &margins = QMarginsF(36, 36, 36, 36))
{
    // Letter is 612 by 792 points, so the printable rectangle leaves 18 points, a quarter inch, on
    // each side (612 - 18 - 576 = 18). The default margins of 36 points are half an inch.
    return PrintInfo(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, margins, QPageLayout::Point),
                     QRectF(18, 18, 576, 756));
}

// Stands in for the window that owns the print settings and notes what the controller applies.
// With offersWindow false it plays a host that has no window to carry a sheet.
class RecordingMarginDelegate : public MarginControllerDelegate
{
public:
    explicit RecordingMarginDelegate(QWidget *window, bool offersWindow = true)
        : m_window(window), m_offersWindow(offersWindow)
    {
    }
    void setPrintInfo(const PrintInfo &printInfo) override { received.push_back(printInfo); }
    bool offersWindow() const override { return m_offersWindow; }
    QWidget *window() const override { return m_window; }

    // One entry for each time settings were applied, in order. Tests check the size as well as the
    // content, so an apply that should not happen, or happens twice, is caught.
    std::vector<PrintInfo> received;

private:
    // Not owned. It must be alive whenever the controller asks for it.
    QWidget *m_window;
    bool m_offersWindow;
};

// Left, top, right, bottom: the order QMarginsF uses too.
QStringList marginFieldTexts(const MarginController &controller)
{
    return {controller.leftMarginField()->text(), controller.topMarginField()->text(),
            controller.rightMarginField()->text(), controller.bottomMarginField()->text()};
}

void setMarginFields(MarginController &controller, const QString &all)
{
    for (QLineEdit *field : {controller.leftMarginField(), controller.topMarginField(),
                             controller.rightMarginField(), controller.bottomMarginField()})
        field->setText(all);
}

// The sheet must already contain a button box; the result of the search is used unchecked.
QPushButton *marginSheetButton(QDialog *sheet, QDialogButtonBox::StandardButton which)
{
    return sheet->findChild<QDialogButtonBox *>()->button(which);
}

// Collects the log lines written while it lives.
class LogCapture
{
public:
    // The target list is set before the handler is installed, and the destructor undoes the two in
    // reverse order, so the handler does not run without a list. Only one capture may live at a
    // time because they share the static pointer.
    LogCapture() { s_lines = &lines; m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); s_lines = nullptr; }
    QStringList lines;

private:
    // Lines are collected and not passed on to the previous handler, so they don't reach the usual
    // log while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    // Qt takes a plain function as message handler, with no object to go with it, so the list has
    // to be reached through a static.
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

class MarginControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(700, 500);
        window.show();
        controller.setDelegate(&delegate);
        controller.setPrintInfo(marginTestLetter());
    }
    // The controller is shared and outlives the fixture; without this it would keep a pointer to a
    // destroyed delegate.
    void TearDown() override { controller.setDelegate(nullptr); }

    TempHome home; // fresh user defaults: the unit default is absent
    ScriptedInteraction interaction;
    QWidget window;
    // Members are built in the order they are declared, so the window exists before the delegate
    // that points to it, and the fresh defaults are in place before the controller is fetched.
    RecordingMarginDelegate delegate{&window};
    MarginController &controller = MarginController::sharedInstance();
};

} // namespace

TEST_F(MarginControllerTest, IsSharedAndStartsInInchesWhenNoUnitIsStored)
{
    auto &defaults = mirvo::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(QString::fromLatin1(kQVTMarginUnitsKey));
    EXPECT_EQ(&MarginController::sharedInstance(), &controller);
    // The key was just removed, yet reading it gives 0: that is a registered default, not a stored
    // choice, and it shows up as inches.
    EXPECT_EQ(defaults.objectForKey(QString::fromLatin1(kQVTMarginUnitsKey)), QVariant(qint64(0)));
    controller.prepareMarginView();
    EXPECT_EQ(controller.marginUnitsChoice()->checkedId(), int(MarginController::Inches));
    // 36 points divided by 72 is 0.5, the same on the four sides.
    EXPECT_EQ(marginFieldTexts(controller), QStringList(4, QStringLiteral("0.5")));
}

// Each step converts what the fields show from the previous unit: 1 inch becomes 25.4 millimetres,
// that becomes 72 points, and that is 1 inch again. Ending where it began shows that the
// conversions don't drift.
TEST_F(MarginControllerTest, ChangingTheUnitRescalesTheFieldsAndIsRemembered)
{
    controller.prepareMarginView();
    setMarginFields(controller, QStringLiteral("1"));
    const struct
    {
        MarginController::MarginUnit unit;
        const char *shown;
    } steps[] = {
        {MarginController::Millimetres, "25.4"},
        {MarginController::Points, "72"},
        {MarginController::Inches, "1"},
    };
    for (const auto &step : steps) {
        // click() acts like the user's click and sends the button group's signals, which setting
        // the checked state would do only in part.
        controller.marginUnitsChoice()->button(step.unit)->click();
        EXPECT_EQ(marginFieldTexts(controller), QStringList(4, QString::fromLatin1(step.shown))) << step.shown;
        EXPECT_EQ(MarginController::marginUnits(), int(step.unit));
    }
    // The last step left the unit at inches, so 2 times 72 is 144.
    EXPECT_DOUBLE_EQ(controller.convertToPoints(2), 144);
    // Writes the default behind the radio buttons' back. The conversion must follow the stored
    // unit, not the button that happens to be checked.
    mirvo::UserDefaults::standardUserDefaults().setInteger(MarginController::Millimetres,
                                                          QString::fromLatin1(kQVTMarginUnitsKey));
    EXPECT_NEAR(controller.convertToPoints(25.4), 72, 1e-6);
    mirvo::UserDefaults::standardUserDefaults().setInteger(7, QString::fromLatin1(kQVTMarginUnitsKey));
    EXPECT_DOUBLE_EQ(controller.convertToPoints(25.4), 25.4); // an unknown code is points
}

// The minimum is the paper size less the printable size, halved: (612 - 576) / 2 = 18 points,
// which is 0.25 inch or 6.35 millimetres. In the off-centre case the left and right borders of 10
// and 26 still give 18 each, and a printable area as large as the paper gives 0.
TEST_F(MarginControllerTest, MinimumMarginsAreHalfTheUnmarkedBorderInTheCurrentUnit)
{
    const struct
    {
        MarginController::MarginUnit unit;
        PrintInfo printInfo;
        QStringList expected; // left, top, right, bottom
    } cases[] = {
        {MarginController::Inches, marginTestLetter(), QStringList(4, QStringLiteral("0.25"))},
        {MarginController::Millimetres, marginTestLetter(), QStringList(4, QStringLiteral("6.35"))},
        // Off centre (10 left, 26 right; 8 top, 28 bottom): still symmetric.
        {MarginController::Points,
         PrintInfo(marginTestLetter().pageLayout(), QRectF(10, 8, 576, 756)), QStringList(4, QStringLiteral("18"))},
        {MarginController::Points, PrintInfo(marginTestLetter().pageLayout(), QRectF(0, 0, 612, 792)),
         QStringList(4, QStringLiteral("0"))},
    };
    for (const auto &c : cases) {
        // The unit is stored before prepareMarginView, which sets the fields up for it.
        mirvo::UserDefaults::standardUserDefaults().setInteger(c.unit, QString::fromLatin1(kQVTMarginUnitsKey));
        controller.setPrintInfo(c.printInfo);
        controller.prepareMarginView();
        controller.useMinimumMargins();
        EXPECT_EQ(marginFieldTexts(controller), c.expected) << c.unit;
    }
}

TEST_F(MarginControllerTest, TheSheetAppliesTheFieldsOnlyForOK)
{
    controller.pageMargins();
    QDialog *sheet = controller.window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->objectName(), QStringLiteral("Margins"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Typed but then cancelled: the value must reach neither the print settings nor the fields at
    // the next opening.
    setMarginFields(controller, QStringLiteral("1"));
    saveScreenshot(sheet, QStringLiteral("page-margins-sheet"));

    // Tag 0 leaves the print settings and the delegate alone.
    QTest::mouseClick(marginSheetButton(sheet, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(delegate.received.empty());
    EXPECT_EQ(controller.printInfo(), marginTestLetter());

    controller.pageMargins();
    EXPECT_EQ(marginFieldTexts(controller), QStringList(4, QStringLiteral("0.5"))); // refilled from the settings
    // Four different values, so that sides mixed up on the way would show.
    controller.leftMarginField()->setText(QStringLiteral("1"));
    controller.topMarginField()->setText(QStringLiteral("0.75"));
    controller.rightMarginField()->setText(QStringLiteral("1.25"));
    controller.bottomMarginField()->setText(QStringLiteral("0"));
    QTest::mouseClick(marginSheetButton(sheet, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_EQ(delegate.received.size(), 1u);
    // In points: 1 × 72 = 72, 0.75 × 72 = 54, 1.25 × 72 = 90, and 0 is accepted as a margin.
    EXPECT_EQ(delegate.received.front().margins(), QMarginsF(72, 54, 90, 0));
    EXPECT_EQ(controller.printInfo(), delegate.received.front());
}

TEST_F(MarginControllerTest, FieldsWithoutRoomOrNumberBeepAndChangeNothing)
{
    // Fills the top and bottom fields with valid margins, so that the left and right values alone
    // cause the refusal.
    controller.prepareMarginView();
    const struct
    {
        const char *name;
        QString left, right;
    } cases[] = {
        {"not a number", QStringLiteral("abc"), QStringLiteral("1")},
        {"empty", QString(), QStringLiteral("1")},
        {"negative", QStringLiteral("-1"), QStringLiteral("1")},
        {"wider than the paper", QStringLiteral("5"), QStringLiteral("4")},
    };
    for (const auto &c : cases) {
        // The counter runs on through the loop, so one more than before means exactly one beep for
        // this case.
        const int beeps = interaction.beeps;
        controller.leftMarginField()->setText(c.left);
        controller.rightMarginField()->setText(c.right);
        EXPECT_FALSE(controller.setPageMargins()) << c.name;
        EXPECT_EQ(interaction.beeps, beeps + 1) << c.name;
        EXPECT_EQ(controller.printInfo(), marginTestLetter()) << c.name;
        EXPECT_TRUE(delegate.received.empty()) << c.name;
    }
}

TEST_F(MarginControllerTest, WithoutAHostWindowTheSheetIsNotShownAndPageSetUpRunsOnItsOwn)
{
    RecordingMarginDelegate windowless(nullptr, false);
    controller.setDelegate(&windowless);
    {
        // The block ends this capture before the next one starts; the two must not overlap.
        LogCapture log;
        controller.pageMargins();
        EXPECT_FALSE(controller.window()->isVisible());
        EXPECT_TRUE(log.lines.contains(
            QStringLiteral("Couldn't run margin window, delegate does not respond to selector 'window'")));
    }

    LogCapture log;
    bool wasModal = false;
    // With no window to attach to, doPageLayout doesn't return until the dialog is closed. The
    // user's part is therefore queued beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QVTMPageLayoutDialog *dialog = controller.pageLayoutDialog();
        if (!dialog)
            return;
        // Noted here because it can only be seen while the dialog is up; the test checks it after
        // the call has returned.
        wasModal = dialog->isModal() && dialog->accessoryView() == controller.marginView();
        dialog->paperSizeChoice()->setCurrentIndex(dialog->paperSizeChoice()->findText(QPageSize::name(QPageSize::A4)));
        controller.leftMarginField()->setText(QStringLiteral("0.25"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    controller.doPageLayout();
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Running page layout without a sheet")));
    ASSERT_EQ(windowless.received.size(), 1u);
    EXPECT_TRUE(windowless.received.front().pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    // 0.25 inch is 18 points. The paper chosen in the dialog and the margin typed in its accessory
    // arrive together in a single apply.
    EXPECT_EQ(windowless.received.front().margins().left(), 18);
    EXPECT_EQ(controller.marginView()->parentWidget(), controller.window()); // back in the margins window
}

TEST_F(MarginControllerTest, PageSetUpAsASheetCarriesTheFieldsAndAppliesBothOnOK)
{
    // Cancel runs first and must leave nothing behind, so the OK case starts from the same
    // untouched settings.
    const struct
    {
        const char *name;
        QDialogButtonBox::StandardButton press;
        bool applied;
    } cases[] = {
        {"cancel", QDialogButtonBox::Cancel, false},
        {"ok", QDialogButtonBox::Ok, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        controller.doPageLayout();
        // The dialog is deleted after it closes, so it is watched through a QPointer.
        QPointer<QVTMPageLayoutDialog> dialog = controller.pageLayoutDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &window);
        // The margin fields stay in the sheet while it is up.
        EXPECT_EQ(dialog->accessoryView(), controller.marginView());
        EXPECT_TRUE(controller.marginView()->isVisible());
        dialog->orientationChoice()->button(QPageLayout::Landscape)->click();
        setMarginFields(controller, QStringLiteral("0.75"));
        if (c.applied)
            saveScreenshot(dialog, QStringLiteral("page-layout-with-margins"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(c.press), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
        // The margin view must have moved out before the dialog went, since Qt deletes a widget's
        // children with it. The next round needs the same fields again.
        EXPECT_EQ(controller.marginView()->parentWidget(), controller.window());
        if (!c.applied) {
            EXPECT_TRUE(delegate.received.empty());
            EXPECT_EQ(controller.printInfo(), marginTestLetter());
            continue;
        }
        ASSERT_EQ(delegate.received.size(), 1u);
        const PrintInfo &applied = delegate.received.front();
        EXPECT_EQ(applied.pageLayout().orientation(), QPageLayout::Landscape);
        // Landscape turns the 612 by 792 sheet on its side, and 0.75 inch on each side is 54
        // points.
        EXPECT_EQ(applied.paperSize(), QSizeF(792, 612));
        EXPECT_EQ(applied.margins(), QMarginsF(54, 54, 54, 54));
        EXPECT_EQ(controller.printInfo(), applied);
    }
}

TEST(DocumentPageSetupTest, PageSetUpOnTheDocumentWindowEditsItsPrintSettings)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Margins.mirvo")));
    mirvo::Error error;
    QPointer<AccountsDocument> document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    auto *controller = document->mainAccountsWindowController();
    controller->setPrintInfo(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                         QPageLayout::Point));
    // Both commands must be enabled while the document window is there to carry their sheets.
    EXPECT_TRUE(controller->validateAction(QStringLiteral("runPageLayout:"), false));
    EXPECT_TRUE(controller->validateAction(QStringLiteral("pageMargins:"), false));

    MarginController &margins = MarginController::sharedInstance();
    controller->performAction(QStringLiteral("runPageLayout:"), nullptr);
    QPointer<QVTMPageLayoutDialog> dialog = margins.pageLayoutDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->parentWidget(), controller->window());
    EXPECT_EQ(margins.leftMarginField()->text(), QStringLiteral("0.5"));
    margins.leftMarginField()->setText(QStringLiteral("1"));
    dialog->orientationChoice()->button(QPageLayout::Landscape)->click();
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(controller->printInfo().orientation(), QPageLayout::Landscape);
    // The left margin typed as 1 inch is 72 points. The other three stay on their sides at 36 and
    // don't turn with the paper.
    EXPECT_EQ(controller->printInfo().margins(QPageLayout::Point), QMarginsF(72, 36, 36, 36));

    // The margins sheet on the same window; the document's going leaves no delegate behind.
    controller->performAction(QStringLiteral("pageMargins:"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return margins.window()->isVisible(); }));
    EXPECT_EQ(margins.leftMarginField()->text(), QStringLiteral("1"));
    // Tag 0 closes the sheet as Cancel does, without applying the fields.
    margins.dismissMarginSheet(0);
    // Shows that the delegate is still set after the sheet has closed, so that the null below is
    // the work of the closing document.
    EXPECT_NE(margins.delegate(), nullptr);
    document->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return document.isNull(); }));
    EXPECT_EQ(margins.delegate(), nullptr);
}

// The host is destroyed with a sheet still open on it. The controller must then be able to show
// the margins sheet on another window, with its fields back in place, and apply them.
TEST_F(MarginControllerTest, AHostWindowClosingUnderTheSheetsLeavesTheControllerUsable)
{
    for (bool pageSetUp : {true, false}) {
        SCOPED_TRACE(pageSetUp ? "page set-up" : "margins sheet");
        auto host = std::make_unique<QWidget>();
        host->show();
        RecordingMarginDelegate hosted(host.get());
        controller.setDelegate(&hosted);
        if (pageSetUp)
            controller.doPageLayout();
        else
            controller.pageMargins();
        host.reset();

        // The new delegate is set straight after the host has gone, because the old one still
        // points to the destroyed window.
        controller.setDelegate(&delegate);
        controller.pageMargins();
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.window() && controller.window()->isVisible(); }));
        EXPECT_EQ(controller.marginView()->parentWidget(), controller.window());
        setMarginFields(controller, QStringLiteral("0.25"));
        // Tag 1 applies the fields as OK does: 0.25 inch becomes 18 points.
        controller.dismissMarginSheet(1);
        ASSERT_EQ(delegate.received.size(), 1u);
        EXPECT_EQ(delegate.received.front().margins(), QMarginsF(18, 18, 18, 18));
        // The second round expects exactly one apply and half-inch margins to start from, so both
        // the record and the shared controller's settings are put back.
        delegate.received.clear();
        controller.setPrintInfo(marginTestLetter());
    }
}
