/*
 * Drives the list of transaction templates and its row editor as a person would, and checks the
 * outcome in the widgets, in painted pixels and in the template objects. A shared fixture builds
 * one saved document with three templates, and tests open a view on it in one of three list
 * styles. What is typed into the row editor goes into a copy and reaches the template on save, so
 * many checks compare the two sides around that step. Positions come from the table and header
 * themselves, which is why open() has to run before the helpers that click, render or look up
 * rows. Modal questions are answered by a timer queued beforehand or by a replaced callback, and
 * delayed work is waited for through the event loop.
 */
#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableHeaderView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateTableCell.h"
#include "QVTTransactionTemplateView.h"
#include "QVTTransactionTemplateViewController.h"
#include "QVTTransactionTemplateRowTexts.h"

#include "QVTContentViewControllers.h"
#include "QVTMainSourceListModel.h"
#include "NewCategoryController.h"

#include "TemplateCoreTestSupport.h"

#include "completion/QVTAutoCompleteTextView.h"
#include "controls/QVTMElidingComboBox.h"
#include "defaults/UserDefaults.h"
#include "locale/Locale.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "primary/QVTTransactionType.h"
#include "primary/QVTAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTranslator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The rows, header and editor of a real document's templates in a shown view.
class TemplateViewTest : public TemplateCoreTest
{
protected:
    // The base set-up comes first because the helpers below work on the document it provides. The
    // preferences are then pointed into a temporary directory before any view exists, so the
    // defaults that tests switch on and off start out fresh and stay out of the person's own.
    void SetUp() override
    {
        TemplateCoreTest::SetUp();
        mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(m_prefs.filePath(QStringLiteral("prefs.plist")));
        checking = account(QStringLiteral("Checking"));
        food = category(QStringLiteral("Food"));
        category(QStringLiteral("Auto"));
        subcategory(QStringLiteral("Auto:Fuel"));
        subcategory(QStringLiteral("Auto:Insurance"));

        // The three templates differ on purpose. Rent is a withdrawal due on 1 March 2026,
        // Groceries has two splits and no date, and Salary is a deposit due on 1 February 2026
        // with an import rule. So the list of everything has 3 rows, the scheduled one 2 and the
        // import rules 1, and sorting by date gives Groceries, Salary, Rent.
        rent = memorize(QStringLiteral("Rent"), "-1200");
        giveLines(rent, {{checking, "-1200"}});
        schedule(rent, checking, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        groceries = memorize(QStringLiteral("Groceries"), "-50");
        giveLines(groceries, {{food, "30"}, {checking, "20"}});
        salary = memorize(QStringLiteral("Salary"), "3000");
        rule(salary, QStringLiteral("ACME"));
        schedule(salary, checking, QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
        mirvo::Error error;
        // Saving here gives the tests a clean starting point: a later check that the context has
        // no changes then speaks about what the test did, not about this set-up.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }
    // The view was given a bare pointer to the package, so it has to go before the base class
    // takes the document down.
    void TearDown() override
    {
        view.reset();
        TemplateCoreTest::TearDown();
    }

    // Style 0 lists every template, 1 the scheduled ones and 2 those with import rules. The fixed
    // size makes the column frames the same from run to run, and waiting for exposure makes sure
    // the window is up before it is clicked or rendered. A second call replaces the view, so
    // references taken from the earlier one end there.
    QVTTransactionTemplateView &open(qint32 style)
    {
        view = std::make_unique<QVTTransactionTemplateView>(package.get(), style);
        view->resize(700, 420);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    // Goes through the view without a check, so it must not be called before open() or after
    // view.reset(). The helpers below that use table() share this condition.
    QVTTransactionTemplateTableView &table() { return view->table(); }
    QVTTransactionTemplateEditorController &editor() { return table().editor(); }
    QStringList shownTitles() { return titlesOf(table().rows().arrangedTemplates()); }
    // Gives -1 for a template that the current filter or search leaves out. A test that goes on to
    // click or measure the row needs the template to be listed.
    qsizetype rowOf(const QVTTransactionTemplate *t) { return table().rows().arrangedTemplates().indexOf(t); }
    // The row's rectangle is in the coordinates of the table's body, which is why the click goes
    // to the body and not to the view. Passing the control modifier adds the row to the selection,
    // while a plain click selects it alone.
    void clickRow(qsizetype row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(table().body(), Qt::LeftButton, modifiers, table().rowRect(row).center().toPoint() + QPoint(0, 0));
    }
    // Asks the header cell for the field's frame within the header's present rectangle, so the
    // click follows the layout and not fixed pixels. A hidden field has an empty frame, whose
    // centre is no use as a click position.
    void clickHeaderField(int field)
    {
        QVTTransactionTemplateTableHeaderView &header = table().header();
        const QRectF frame = header.headerCell().frameForField(field, QRectF(header.rect()));
        QTest::mouseClick(&header, Qt::LeftButton, Qt::NoModifier, frame.center().toPoint());
    }
    // The image starts out red, a colour the rows are not expected to paint at the probed spots,
    // so a place that nobody painted can be told from one painted white.
    QImage renderBody()
    {
        QImage image(table().body()->size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        table().body()->render(&image);
        return image;
    }
    static int inkIn(const QImage &image, const QRect &rect)
    {
        int dark = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    }
    // Typed and left as Tab leaves it (Return would save); offscreen the
    // window may not have the keys, so the leave is sent as Tab sends it.
    void typeInto(QLineEdit *field, const QString &text)
    {
        // With the old text selected, the first key typed replaces it. Without that the new text
        // would be joined to the old one.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        leave(field);
    }
    // Sent directly, the event is handled before this returns, so the field's commit can be
    // checked on the next line. sendEvent does not take the event over, which is why it may live
    // on the stack.
    static void leave(QLineEdit *field)
    {
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &left);
    }

    // Holds the preferences file and is removed together with the fixture object, after TearDown
    // has already released the view.
    QTemporaryDir m_prefs;
    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTTransactionTemplate *rent = nullptr;
    QVTTransactionTemplate *groceries = nullptr;
    QVTTransactionTemplate *salary = nullptr;
    std::unique_ptr<QVTTransactionTemplateView> view;
};

// Checks painting by geometry and not by a stored picture: the layout helper says where a column
// lies, and the pixels there must or must not carry ink.
TEST_F(TemplateViewTest, RowsArePaintedFromTheCellGeometry)
{
    open(0);
    ASSERT_EQ(shownTitles(), (QStringList{"Groceries", "Rent", "Salary"}));  // payees by title
    const QImage image = renderBody();
    // A helper of the test's own, given the same width as the rendered body, should arrive at the
    // same column frames as the rows. The width has to be set before frames are asked for, as the
    // columns are laid out within it.
    QVTTransactionTemplateEditorLayoutHelper rowHelper = QVTTransactionTemplateEditorLayoutHelper::withoutUserDefaults();
    rowHelper.setEditorWidth(image.width());
    for (qsizetype row = 0; row < 3; ++row) {
        const QRectF frame = table().rowRect(row);
        EXPECT_EQ(frame.height(), 48);
        // The bottom rule across the whole row in the darker grey.
        const QRgb bottom = image.pixel(image.width() / 2, int(frame.bottom()) - 1);
        // The right and bottom edges of a QRectF lie just past its last pixel. A row from 0 with
        // height 48 has its bottom at 48, so its rule is read at y = 47. The expected grey is 0.65
        // * 255 = 165.75, rounded to 166.
        EXPECT_EQ(qGray(bottom), qRound(0.65 * 255)) << row;
        // Nothing outside the rows' paint: no red left.
        EXPECT_NE(image.pixel(5, int(frame.top()) + 10), qRgb(255, 0, 0));
    }
    // A deposit inks only the deposit column, a withdrawal only the withdrawal column.
    const auto column = [&](const QRectF &f, qsizetype row) {
        // The helper's frames start at the top of a row, so they are moved down to the row in
        // question. The inset of 2 and 3 pixels keeps the borders and the neighbouring columns out
        // of the count.
        return f.translated(0, table().rowRect(row).top()).adjusted(2, 3, -2, -3).toRect();
    };
    // Salary is +3000 and Rent is -1200, so the sign of the amount alone decides which of the two
    // columns is filled. The zero checks matter as much as the others: they catch an amount drawn
    // on both sides.
    EXPECT_GT(inkIn(image, column(rowHelper.creditFrame(), rowOf(salary))), 0);
    EXPECT_EQ(inkIn(image, column(rowHelper.debitFrame(), rowOf(salary))), 0);
    EXPECT_GT(inkIn(image, column(rowHelper.debitFrame(), rowOf(rent))), 0);
    EXPECT_EQ(inkIn(image, column(rowHelper.creditFrame(), rowOf(rent))), 0);
}

// Compares single pixels at spots free of text. The same spot is read with the tint on, with the
// row selected, and with the setting off, so a change in the order of these three layers shows up.
TEST_F(TemplateViewTest, ACategorysColourTintsItsWholeRowLightlyButNotTheSelectedRow)
{
    food->setColor(QColor(0, 0, 255));
    QVTTransactionTemplate *lunch = memorize(QStringLiteral("Lunch"), "-12");
    giveLines(lunch, {{food, "12"}});
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    // Switched on before the view is opened, so the first rendering already has the tint. The
    // later switch-off is followed by a reload before the rows are rendered again.
    mirvo::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("drawCategoryBackgroundColors"));
    open(0);
    QVTTransactionTemplateEditorLayoutHelper rowHelper = QVTTransactionTemplateEditorLayoutHelper::withoutUserDefaults();
    rowHelper.setEditorWidth(table().body()->width());
    // Blank spots of the row: the end of the empty memo and of the short category.
    const auto spot = [&](const QRectF &field, qsizetype row) {
        // Six pixels in from the right end of the field, halfway down the row: far enough from the
        // border and behind the end of a short text.
        return QPoint(int(field.right()) - 6, int(field.center().y() + table().rowRect(row).top()));
    };
    // Three steps of tolerance per channel take up rounding in the blending. White keeps 85 % of
    // its red and green under the tint, 255 * 0.85 = 216.75, so 216 and 217 must both be accepted.
    const auto near = [](QRgb pixel, QColor expected) {
        return std::abs(qRed(pixel) - expected.red()) <= 3 && std::abs(qGreen(pixel) - expected.green()) <= 3
            && std::abs(qBlue(pixel) - expected.blue()) <= 3;
    };
    // 15 % blue over white.
    const QColor tinted(217, 217, 255);
    // Rendered before any row is clicked. With exactly one row selected the editor would lie over
    // it and the probe would read the editor's pixels.
    QImage image = renderBody();
    const qsizetype lunchRow = rowOf(lunch);
    EXPECT_TRUE(near(image.pixel(spot(rowHelper.memoFrame(), lunchRow)), tinted)) << "the memo's place is tinted too";
    EXPECT_TRUE(near(image.pixel(spot(rowHelper.categoryFrame(), lunchRow)), tinted)) << "the category field is no stronger";
    // Rent has no line in Food, so its row is the control: it shows that the tint comes from the
    // row's own category and is not spread over the table.
    EXPECT_TRUE(near(image.pixel(spot(rowHelper.memoFrame(), rowOf(rent))), QColor(Qt::white))) << "no colour, no tint";

    // Two rows selected: no editor covers them, both are drawn selected.
    clickRow(lunchRow);
    clickRow(rowOf(rent), Qt::ControlModifier);
    ASSERT_EQ(table().rows().selectedTemplates().size(), 2);
    image = renderBody();
    EXPECT_TRUE(near(image.pixel(spot(rowHelper.memoFrame(), lunchRow)), QColor(0xb5, 0xd5, 0xff)))
        << "a selected row keeps the selection's colour";

    // Off, no row is tinted.
    mirvo::UserDefaults::standardUserDefaults().setBool(false, QStringLiteral("drawCategoryBackgroundColors"));
    // Lunch is still selected at this point and would show the selection's colour whatever the
    // setting says. Clearing the selection first makes white the proof that the tint is gone.
    table().rows().setSelectedRows({});
    table().reloadData();
    image = renderBody();
    EXPECT_TRUE(near(image.pixel(spot(rowHelper.memoFrame(), lunchRow)), QColor(Qt::white)));
}

TEST_F(TemplateViewTest, ANextDateStillToComeIsOrangeAndAmountsTakeTheAmountColours)
{
    // Rent is due again next year; Salary's date has passed.
    const QDateTime ahead = QDateTime::currentDateTimeUtc().addDays(40);
    // Forty days counted from now stays in the future whenever the test runs, which a fixed date
    // would not. The change is made in memory on each of Rent's schedules and is not saved.
    for (QVTScheduleMatchTemplate *s : rent->orderedScheduleMatchTemplates())
        s->setNextDate(ahead);
    using Field = QVTTransactionTemplateCellField;
    const QColor orange = QColor::fromRgbF(1, 0.5, 0);
    // The colour is worked out from the template and the field alone, so these checks need no
    // view. The rendering further down then shows that the rows really use it.
    EXPECT_EQ(QVTTransactionTemplateTableCell::textColour(*rent, Field::Date), orange);
    EXPECT_EQ(QVTTransactionTemplateTableCell::textColour(*salary, Field::Date), QColor::fromRgbF(0, 0, 0));
    EXPECT_EQ(QVTTransactionTemplateTableCell::textColour(*salary, Field::Deposit), QColor::fromRgbF(0, 1, 0));
    EXPECT_EQ(QVTTransactionTemplateTableCell::textColour(*rent, Field::Withdrawal), QColor::fromRgbF(0, 0, 0));
    EXPECT_EQ(QVTTransactionTemplateTableCell::textColour(*rent, Field::Payee), QColor(Qt::black));

    open(1);
    const QImage image = renderBody();
    QVTTransactionTemplateEditorLayoutHelper rowHelper = QVTTransactionTemplateEditorLayoutHelper::withoutUserDefaults();
    rowHelper.setEditorWidth(image.width());
    // Like inkIn, but the caller says which colours count. The predicate is needed because orange
    // text on white has hardly any pixels dark enough for a plain grey limit.
    const auto countOf = [&](const QRectF &frame, qsizetype row, const std::function<bool(QColor)> &kind) {
        const QRect area = frame.translated(0, table().rowRect(row).top()).adjusted(2, 3, -2, -3).toRect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += kind(QColor(image.pixel(x, y))) ? 1 : 0;
        return count;
    };
    // The limits accept the core of a stroke and not its softened edge. Full orange (255, 128, 0)
    // passes, while a pixel halfway to white, about (255, 191, 128), fails on green and on blue.
    // Black text fails on red.
    const auto orangeInk = [](QColor c) { return c.red() > 200 && c.green() > 60 && c.green() < 190 && c.blue() < 90; };
    const auto greenInk = [](QColor c) { return c.green() > 150 && c.red() < 120 && c.blue() < 120; };
    // Checked before the counting: with -1 as the row the areas below would lie nowhere useful,
    // and a count of zero would then prove nothing.
    ASSERT_GE(rowOf(rent), 0);
    ASSERT_GE(rowOf(salary), 0);
    EXPECT_GT(countOf(rowHelper.dateFrame(), rowOf(rent), orangeInk), 0);
    EXPECT_EQ(countOf(rowHelper.dateFrame(), rowOf(salary), orangeInk), 0);
    EXPECT_GT(countOf(rowHelper.creditFrame(), rowOf(salary), greenInk), 0);
}

// The header's field numbers and the table's sort orders are two different numberings: field 2 is
// sort order 0 and field 3 is sort order 1.
TEST_F(TemplateViewTest, HeaderFieldsSortAndRefusePictureFields)
{
    open(0);
    auto &rows = table().rows();
    clickHeaderField(2);  // Date
    EXPECT_EQ(rows.sortOrder(), 0);
    EXPECT_TRUE(rows.sortAscending());
    EXPECT_EQ(shownTitles(), (QStringList{"Groceries", "Salary", "Rent"}));  // no date first, then by date
    clickHeaderField(2);
    // A second click on the same field turns the direction round. Groceries, which has no date and
    // came first, now has to come last.
    EXPECT_FALSE(rows.sortAscending());
    EXPECT_EQ(shownTitles().last(), QStringLiteral("Groceries"));
    clickHeaderField(3);  // Payee
    EXPECT_EQ(rows.sortOrder(), 1);
    EXPECT_TRUE(rows.sortAscending());
    // These fields have nothing to sort by. A click must leave both the order and the direction as
    // the payee click set them. Checking the direction too catches a click that is taken for a
    // second one on the sorted field.
    for (int field : {1, 6}) {
        clickHeaderField(field);
        EXPECT_EQ(rows.sortOrder(), 1) << field;
        EXPECT_TRUE(rows.sortAscending()) << field;
    }
    // The sort field is drawn highlighted: its label area is tinted, an unsorted one is not.
    QImage header(table().header().size(), QImage::Format_RGB32);
    table().header().render(&header);
    const QRectF payee = table().header().headerCell().frameForField(3, QRectF(table().header().rect()));
    const QRectF memo = table().header().headerCell().frameForField(9, QRectF(table().header().rect()));
    // Both pixels lie two in from the top left corner of their field, clear of the label. A tint
    // shows as more blue than red, while the plain header is a neutral grey with the two equal, so
    // the test does not depend on the exact shade.
    const QRgb sorted = header.pixel(int(payee.left()) + 2, int(payee.top()) + 2);
    const QRgb plain = header.pixel(int(memo.left()) + 2, int(memo.top()) + 2);
    EXPECT_GT(qBlue(sorted), qRed(sorted));
    EXPECT_EQ(qBlue(plain), qRed(plain));
}

// The editor is one widget that is moved onto the selected row. It is shown for a selection of
// exactly one and holds no template otherwise.
TEST_F(TemplateViewTest, EditorCoversExactlyOneSelectedRow)
{
    open(0);
    clickRow(1);
    QWidget *editorView = editor().view();
    ASSERT_TRUE(editorView->isVisible());
    EXPECT_EQ(editor().transactionTemplate(), table().rows().arrangedTemplates().at(1));
    const QRectF row = table().rowRect(1);
    // The editor begins one pixel above its row and is one pixel taller, so it also covers the
    // rule of the row before. With rows of 48, row 1 starts at 48: the editor then starts at 47,
    // is 49 high, and ends at 96 together with the row.
    EXPECT_EQ(editorView->geometry().top(), int(row.top()) - 1);
    EXPECT_EQ(editorView->geometry().height(), int(row.height()) + 1);
    EXPECT_EQ(editorView->geometry().height(), int(editor().view()->layoutHelper().editorHeight()));
    // The editor's frame is painted with its grey gradient over the row.
    const QImage image = renderBody();
    // Rendering a widget draws its children too, so the image of the body includes the editor
    // lying on it. The value has to fall between the white of a plain row and the darker grey of a
    // rule.
    const QRgb top = image.pixel(image.width() - 60, editorView->geometry().top() + 2);
    EXPECT_LT(qGray(top), 250);
    EXPECT_GT(qGray(top), 200);

    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(table().rows().selectedRows().size(), 2);
    EXPECT_FALSE(editorView->isVisible());
    EXPECT_EQ(editor().transactionTemplate(), nullptr);
    // A plain click replaces the two selected rows by one, which must bring the same editor view
    // back, now for another template.
    clickRow(0);
    EXPECT_TRUE(editorView->isVisible());
    EXPECT_EQ(editor().transactionTemplate(), table().rows().arrangedTemplates().at(0));
}

TEST_F(TemplateViewTest, HidingTheRegistersPicturesTakesThemFromRowsAndEditorAtOnce)
{
    open(0);
    // Row 1 is selected so that the editor is on show, while row 0 stays unselected and keeps the
    // grey behind its picture for the probe below.
    clickRow(1);
    // Renders afresh on each call. Nothing here asks the table to reload after the default is
    // changed, so the view itself has to follow the default for the checks to pass.
    const auto pictureShade = [this] {
        const QImage image = renderBody();
        return image.pixel(10, int(table().rowRect(0).top()) + 10);
    };
    EXPECT_EQ(pictureShade(), qRgb(0xf2, 0xf2, 0xf2));  // behind the picture of a row not selected
    EXPECT_EQ(editor().view()->payeeField->x(), 150);
    mirvo::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("RegisterImageColumnHidden"));
    EXPECT_EQ(pictureShade(), qRgb(255, 255, 255));
    EXPECT_FALSE(editor().view()->imageView->isVisible());
    EXPECT_EQ(editor().view()->scheduleButton->x(), 4);  // the date column moves to the edge
    // With the picture column hidden the header gives an empty rectangle for it, not one of zero
    // width at some position, and so it can be compared with a default QRectF.
    EXPECT_EQ(table().header().headerCell().frameForField(1, QRectF(table().header().rect())), QRectF());
    mirvo::UserDefaults::standardUserDefaults().setBool(false, QStringLiteral("RegisterImageColumnHidden"));
    EXPECT_EQ(pictureShade(), qRgb(0xf2, 0xf2, 0xf2));
}

// The question is a modal message box, so view->deleteTemplates() does not return until a button
// is clicked. The three deletions cover Cancel, Delete and the state after the question was turned
// off.
TEST_F(TemplateViewTest, DeletingAsksFirstAndItsBoxTurnsTheQuestionOff)
{
    open(0);
    const QString key = QStringLiteral("TransactionTemplateTableViewWarnBeforeDeletingLineItem");
    // Answers the question with the box ticked and the button given.
    const auto answer = [](const QString &button) {
        // Queued before the deletion is started and run by the message box's own event loop. The
        // button's text is captured by value because answer() has returned by the time the timer
        // fires. The box is ticked in both cases, so the two runs differ in nothing but the
        // button.
        QTimer::singleShot(0, [button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), QStringLiteral("Delete Transaction Template?"));
            box->checkBox()->setChecked(true);
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button)
                    b->click();
        });
    };
    clickRow(rowOf(rent));
    mirvo::Error error;
    answer(QStringLiteral("Cancel"));
    // Cancelling counts as success: the call gives true and the list still has its 3 rows. A
    // caller therefore cannot take true to mean that something was deleted.
    EXPECT_TRUE(view->deleteTemplates(&error));
    EXPECT_EQ(shownTitles().size(), 3);
    EXPECT_FALSE(mirvo::UserDefaults::standardUserDefaults().objectForKey(key).isValid());  // Cancel keeps the question

    answer(QStringLiteral("Delete"));
    ASSERT_TRUE(view->deleteTemplates(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(shownTitles(), (QStringList{"Groceries", "Salary"}));
    // The key says whether to warn, so the ticked box is stored as false.
    EXPECT_FALSE(mirvo::UserDefaults::standardUserDefaults().boolForKey(key));
    ASSERT_EQ(templates().orderedScheduledMatchTemplates().size(), 1);  // Rent's schedule went with it
    EXPECT_EQ(templates().orderedScheduledMatchTemplates().first()->transactionTemplate(), salary);

    // No question now: the next deletion goes at once.
    clickRow(rowOf(groceries));
    // No answer is queued this time. If the question did come up, the call would wait in its modal
    // loop, so simply getting past this line is part of the test.
    ASSERT_TRUE(view->deleteTemplates(&error));
    EXPECT_EQ(shownTitles(), QStringList{"Salary"});
}

// The height gained by dragging has to arrive in three places at once: the splits table, the
// editor around it and the table row underneath.
TEST_F(TemplateViewTest, DraggingTheStripUnderTheSplitsMakesTheEditorAndItsRowTaller)
{
    open(0);
    clickRow(rowOf(groceries));
    editor().setShowDetails(true);
    // Opening the splits is animated. The heights below are taken as the base for the sums, so
    // they must not be read while the editor is still growing.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor().view()->isAnimatingResize(); }));
    QTableWidget *splits = editor().view()->detailsFrameView;
    const int editorHeight = editor().view()->height();
    const int splitsHeight = splits->height();
    const double rowHeight = table().rowRect(rowOf(groceries)).height();
    QWidget *strip = editor().view()->adjustDetailsView;
    ASSERT_TRUE(strip->isVisible());
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(20, 4));
    // Built by hand so that the event says the left button is held during the move, which is what
    // makes it a drag. From y = 4 at the press to y = 34 here is 30 pixels, the amount the three
    // heights must grow by.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 34), strip->mapToGlobal(QPointF(20, 34)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(20, 34));
    EXPECT_EQ(editor().view()->height(), editorHeight + 30);
    EXPECT_EQ(splits->height(), splitsHeight + 30);
    EXPECT_EQ(table().rowRect(rowOf(groceries)).height(), rowHeight + 30);
    // Never shorter than its base height.
    editor().view()->dragSplitsArea(-500);
    // Dragging up by 500 would make the table's height negative if it were simply added. It stops
    // at 88 instead.
    EXPECT_EQ(splits->height(), 88);
}

TEST_F(TemplateViewTest, TheTypePopUpOffersTheDocumentsTypesAndEditsTheCopy)
{
    open(0);
    clickRow(rowOf(rent));
    QComboBox *types = editor().view()->transactionTypePopUp;
    ASSERT_GT(types->count(), 1);
    const QString before = rent->transactionTypeID();
    // Looks for the first type that differs from Rent's own, because picking the present type
    // again would be no edit. The loop's bound keeps it inside the list, and the check after it
    // rules out that nothing was found.
    int other = 0;
    while (other < types->count() && types->itemData(other).toString() == before)
        ++other;
    ASSERT_LT(other, types->count());
    const QString chosen = types->itemData(other).toString();
    types->setCurrentIndex(other);
    // Setting the index from code does not make a QComboBox send activated, which stands for a
    // choice by the person. The test therefore sends it itself, or the editor would not hear of
    // the change.
    emit types->activated(other);
    EXPECT_TRUE(editor().hasUnsavedEdits());
    // The template still has its old type here. The new one sits in the editor's copy until save()
    // is called on the next line.
    EXPECT_EQ(rent->transactionTypeID(), before);
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(rent->transactionTypeID(), chosen);
}

// The type pop-up is narrower than "Withdrawal" at its small font: a title
// that does not fit is cut with an ellipsis and shown whole as tool tip.
TEST_F(TemplateViewTest, TheTypePopUpCutsATitleThatDoesNotFitWithAnEllipsis)
{
    // One title that is too long for the pop-up and one that fits, so both branches below run and
    // the tool tip is shown to appear for the cut title but not for the other.
    const struct
    {
        const char *type;
        bool fits;
    } cases[] = {
        {"Withdrawal", false},
        {"ATM", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const QVTTransactionType *type = package->transactionTypeForIdentifier(QString::fromLatin1(c.type));
        ASSERT_TRUE(type);
        rent->setTransactionType(type);
        // The type is set straight on the template, behind the editor's back, so a new view is
        // opened for each case to have the editor read it again.
        open(0);
        clickRow(rowOf(rent));
        QVTMElidingComboBox *types = editor().view()->transactionTypePopUp;
        ASSERT_TRUE(types->isVisible());
        const QString title = type->localizedName();
        ASSERT_EQ(types->currentText(), title);
        const QString shown = types->shownText();
        if (c.fits) {
            EXPECT_EQ(shown, title);
            EXPECT_TRUE(types->toolTip().isEmpty());
        } else {
            // 0x2026 is the ellipsis character. With it chopped off, the rest has to be the
            // beginning of the full title, so "Withdr…" would be right and a text cut in the
            // middle would not.
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(title.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_EQ(types->toolTip(), title);
            QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
            EXPECT_TRUE(view->grab().save(
                QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(QStringLiteral("template-type-popup.png"))));
        }

        // What is painted is the shown text: the box looks like a plain one
        // holding that text.
        QComboBox plain;
        // The comparison box takes over font and size and holds the already cut text, so it has no
        // reason to cut anything itself. Any difference left in the pictures comes from how the
        // eliding box paints.
        plain.setFont(types->font());
        plain.addItem(shown);
        plain.resize(types->size());
        // This box is not shown, and it is showing that normally applies the style to a widget.
        // Doing it here makes the two boxes comparable.
        plain.ensurePolished();
        QImage painted(types->size(), QImage::Format_ARGB32);
        QImage expected(types->size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents. Without the same fill, pixels that neither box
        // paints could differ and fail the comparison.
        painted.fill(Qt::white);
        expected.fill(Qt::white);
        types->render(&painted);
        plain.render(&expected);
        EXPECT_EQ(painted, expected);
    }
}

// The rule window and the row editor are open side by side here. The window has to work on the
// template of the document, not on the editor's copy, and neither may disturb the other.
TEST_F(TemplateViewTest, TheImportRulesButtonOpensTheRuleEditorForTheDocumentsTemplate)
{
    open(2);
    clickRow(rowOf(salary));
    // Even while editing, the rule window works on the document's template.
    typeInto(editor().view()->payeeField, QStringLiteral("Salary (ACME)"));
    QTest::mouseClick(editor().view()->importRulesButton, Qt::LeftButton);
    // A QPointer turns null when the window is destroyed. A plain pointer could not be used for
    // the check of its release at the end.
    QPointer<QVTImportMatchTemplateEditorWindowController> window = editor().importMatchWindowController();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindowVisible());
    EXPECT_EQ(window->transactionTemplate(), salary);
    EXPECT_EQ(window->importMatchTemplates(), salary->orderedImportMatchTemplates());
    QTest::mouseClick(editor().view()->importRulesButton, Qt::LeftButton);
    // A second click on the button must find the window that is already open. Two windows on the
    // same template could overwrite each other's rules.
    EXPECT_EQ(editor().importMatchWindowController(), window.data());  // one at a time
    window->cancel();
    EXPECT_EQ(editor().importMatchWindowController(), nullptr);
    // The editor forgets the window as soon as it is cancelled, but the object lives on until the
    // event loop has run. The short wait gives it that chance.
    QTest::qWait(10);
    EXPECT_TRUE(window.isNull());  // released after its report
    EXPECT_TRUE(editor().hasUnsavedEdits());  // the copy is untouched by the window
}

TEST_F(TemplateViewTest, OpeningTheSplitsAnimatesTheEditorWithItsControlsInPlaceAtOnce)
{
    open(0);
    clickRow(rowOf(groceries));
    QVTTransactionTemplateEditorView *editorView = editor().view();
    // Read before the splits are opened, as the closed height is what the animation starts from.
    const int closedHeight = editorView->height();
    editor().setShowDetails(true);
    const int finalHeight = int(editorView->layoutHelper().editorHeight());
    ASSERT_GT(finalHeight, closedHeight);
    EXPECT_TRUE(editorView->isAnimatingResize());
    // Still lower than the target right after the call, so the height really is being animated and
    // was not set in one step.
    EXPECT_LT(editorView->height(), finalHeight);
    // The controls are at their final frames from the start.
    EXPECT_EQ(editorView->detailsFrameView->geometry(), editorView->layoutHelper().lineItemTableFrame().toAlignedRect());
    // The editor is one pixel taller than the row it covers, so the row is the final height less
    // one. The table makes room at once while the editor grows into it.
    EXPECT_EQ(table().rowRect(rowOf(groceries)).height(), finalHeight - 1);  // the row is final at once
    ASSERT_TRUE(QTest::qWaitFor([editorView] { return !editorView->isAnimatingResize(); }, 2000));
    EXPECT_EQ(editorView->height(), finalHeight);
    EXPECT_EQ(editorView->y(), int(table().rowRect(rowOf(groceries)).top()) - 1);
}

// Makes the same kind of edits twice, first thrown away and then kept. A revert that left
// something in the copy would show up in the second round, when it is saved.
TEST_F(TemplateViewTest, SaveCommitsAndRevertNeverChangesTheTemplate)
{
    open(0);
    clickRow(rowOf(groceries));
    editor().setShowDetails(true);
    QTableWidget *splits = editor().view()->detailsFrameView;
    ASSERT_TRUE(splits->isVisible());
    ASSERT_EQ(splits->rowCount(), 2);
    // A split memo, then the payee: both into the copy only.
    splits->item(0, 1)->setText(QStringLiteral("typed, then reverted"));
    // Setting an item's text from code makes the table widget report a changed item just as a
    // typed edit does, so this is enough for the editor to take the memo into its copy.
    EXPECT_TRUE(editor().hasUnsavedEdits());
    typeInto(editor().view()->payeeField, QStringLiteral("Market"));
    EXPECT_TRUE(editor().view()->saveButton->isVisible());
    EXPECT_EQ(groceries->title(), QStringLiteral("Groceries"));
    QTest::mouseClick(editor().view()->revertButton, Qt::LeftButton);
    EXPECT_FALSE(editor().hasUnsavedEdits());
    EXPECT_EQ(groceries->title(), QStringLiteral("Groceries"));
    // The reverted memo was put into the first split. Looking through both lines also catches one
    // that was written to the wrong line.
    for (const QVTLineItemTemplate *line : groceries->orderedLineItems())
        EXPECT_TRUE(line->memo().isEmpty());
    EXPECT_EQ(editor().view()->payeeField->text(), QStringLiteral("Groceries"));
    EXPECT_FALSE(editor().view()->saveButton->isVisible());

    typeInto(editor().view()->payeeField, QStringLiteral("Market"));
    // Used through the same table pointer as before the revert: the revert must refill the table
    // and not replace it.
    splits->item(1, 1)->setText(QStringLiteral("cash back"));
    QTest::mouseClick(editor().view()->saveButton, Qt::LeftButton);
    EXPECT_FALSE(editor().hasUnsavedEdits());
    EXPECT_EQ(groceries->title(), QStringLiteral("Market"));
    EXPECT_EQ(groceries->orderedLineItems().at(1)->memo(), QStringLiteral("cash back"));
    // Saving in the editor goes through to the document's store, so there is nothing left pending
    // in the context.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(TemplateViewTest, AnAmountTheSplitsCannotTakeIsRefusedOrBalanced)
{
    open(0);
    clickRow(rowOf(groceries));
    typeInto(editor().view()->debitAmountField, QStringLiteral("abc"));
    // Not a number: told, the text kept for the person to correct, nothing edited.
    ASSERT_TRUE(editor().refusalAlert());
    // The alert stays up until it is closed. Accepting it here leaves the way free for the
    // corrected amount.
    editor().refusalAlert()->accept();
    EXPECT_EQ(editor().view()->debitAmountField->text(), QStringLiteral("abc"));
    EXPECT_FALSE(editor().hasUnsavedEdits());
    // The withdrawal field takes a positive number and the template stores it negative: 80 typed
    // becomes -80. The splits carry the opposite sign, so together they have to make +80, where
    // they were 30 and 20 for the old amount of -50.
    typeInto(editor().view()->debitAmountField, QStringLiteral("80"));
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(groceries->amount(), D("-80"));
    mirvo::Decimal sum(0);
    // A line may have no amount at all. It counts as zero in the sum.
    for (const QVTLineItemTemplate *line : groceries->orderedLineItems())
        sum = sum + line->transactionAmount().value_or(mirvo::Decimal(0));
    EXPECT_EQ(sum, D("80"));  // the lines follow the amount
}

TEST_F(TemplateViewTest, ARefreshWhileEditingAsksBeforeDroppingTheCopy)
{
    open(0);
    clickRow(rowOf(rent));
    typeInto(editor().view()->payeeField, QStringLiteral("Rent (flat)"));
    ASSERT_TRUE(editor().hasUnsavedEdits());
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    // Replaces the modal question, so no timer is needed. The callback holds its variables by
    // reference: setting answer further down changes what the next question gets as its reply.
    editor().askToSave = [&] {
        ++asked;
        return answer;
    };
    QTest::keyClicks(view->searchField(), QStringLiteral("sal"));
    // The list waits for a pause in typing before it searches. Three letters must lead to one
    // search and so to one question, and the extra 150 milliseconds give the timer room.
    QTest::qWait(QVTTransactionTemplateListController::kSearchDelayMilliseconds + 150);
    EXPECT_EQ(asked, 1);  // once, after the pause
    EXPECT_EQ(shownTitles().size(), 3);  // kept, with the copy
    EXPECT_TRUE(editor().hasUnsavedEdits());
    EXPECT_EQ(editor().view()->payeeField->text(), QStringLiteral("Rent (flat)"));

    // Another row asks too, and keeps the selection on the edited one.
    clickRow(rowOf(salary));
    // Cancel has to undo the click as well. If Salary became selected, the editor would be left
    // with an edited copy of a row that is no longer the selected one.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(table().rows().selectedTemplates(), QList<QVTTransactionTemplate *>{rent});

    answer = QMessageBox::Discard;
    // One more letter starts a new search, and with it a new question, now answered by Discard.
    QTest::keyClicks(view->searchField(), QStringLiteral("a"));
    QTest::qWait(QVTTransactionTemplateListController::kSearchDelayMilliseconds + 150);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(shownTitles(), QStringList{"Salary"});
    // The list moved on and the copy with "Rent (flat)" was dropped, so the template must still
    // have the title it had before the typing.
    EXPECT_EQ(rent->title(), QStringLiteral("Rent"));
    EXPECT_FALSE(editor().view()->isVisible());  // its row is gone
}

TEST_F(TemplateViewTest, ScheduleFilterAndDeletingTakesSchedulesAndRules)
{
    open(1);
    EXPECT_EQ(view->windowTitleDisplayName(), QStringLiteral("Scheduled Transactions"));
    EXPECT_EQ(shownTitles(), (QStringList{"Salary", "Rent"}));  // scheduled only, by next date
    // Segment 0 limits the list to scheduled templates and segment 1 takes the limit away, which
    // brings Groceries back as the third row.
    QTest::mouseClick(view->filterSegment(1), Qt::LeftButton);
    EXPECT_EQ(shownTitles().size(), 3);
    QTest::mouseClick(view->filterSegment(0), Qt::LeftButton);
    EXPECT_EQ(shownTitles().size(), 2);

    // While editing, the filter asks first; Cancel keeps list, segment and copy.
    clickRow(rowOf(rent));
    typeInto(editor().view()->memoField, QStringLiteral("flat"));
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    editor().askToSave = [&] {
        ++asked;
        return answer;
    };
    QTest::mouseClick(view->filterSegment(1), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shownTitles().size(), 2);
    // The mouse click itself presses segment 1 in. After Cancel the first segment has to be the
    // checked one again, or the control would not match the list shown below it.
    EXPECT_TRUE(view->filterSegment(0)->isChecked());
    EXPECT_TRUE(editor().hasUnsavedEdits());
    answer = QMessageBox::Save;
    QTest::mouseClick(view->filterSegment(1), Qt::LeftButton);
    EXPECT_EQ(shownTitles().size(), 3);
    // Save answers the same question by writing the copy first and changing the filter after. What
    // the editor calls the memo is kept in the template's note.
    EXPECT_EQ(rent->note(), QStringLiteral("flat"));
    QTest::mouseClick(view->filterSegment(0), Qt::LeftButton);
    EXPECT_EQ(shownTitles().size(), 2);
    table().rows().setSelectedRows({});
    table().reloadData();

    // Turned off because nobody would answer the question here, and the deletion would wait for
    // it.
    view->setWarnBeforeDeleting(false);
    clickRow(rowOf(salary));
    mirvo::Error error;
    ASSERT_TRUE(view->deleteTemplates(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(shownTitles(), QStringList{"Rent"});
    // The one import rule belonged to Salary and goes with it, and so does Salary's schedule.
    // Rent's schedule is the one that has to survive.
    EXPECT_EQ(templates().orderedImportMatchTemplates().size(), 0);
    ASSERT_EQ(templates().orderedScheduledMatchTemplates().size(), 1);
    EXPECT_EQ(templates().orderedScheduledMatchTemplates().first()->transactionTemplate(), rent);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(TemplateViewTest, CategoryFieldCompletesFromTheDocument)
{
    open(0);
    clickRow(rowOf(rent));
    QVTAutoCompleteTextView *field = editor().view()->categoryField;
    ASSERT_FALSE(field->isReadOnly());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Au"));
    // Completion fills in the rest of the name, yet the person can go on typing as if it had not.
    // The next keys "to:F" give "Auto:Fuel" and not "Autoto:F", and the F decides between the two
    // subcategories of Auto.
    EXPECT_EQ(field->text(), QStringLiteral("Auto"));
    QTest::keyClicks(field, QStringLiteral("to:F"));
    EXPECT_EQ(field->text(), QStringLiteral("Auto:Fuel"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*rent), QStringLiteral("Auto:Fuel"));
    // Splits have no single category to type.
    clickRow(rowOf(groceries));
    // Groceries has two lines with different accounts, so one name could not stand for both. They
    // are edited in the splits table instead.
    EXPECT_TRUE(editor().view()->categoryField->isReadOnly());
}

// The splits table as a person edits it: a cell opened, typed into and
// closed with Return; the check box toggled with the space bar.
class TemplateSplitsTest : public TemplateViewTest
{
protected:
    QTableWidget *splits() { return editor().view()->detailsFrameView; }
    QWidget *openCell(int row, int column)
    {
        // The cell is made current and then opened. An editor closed earlier can still be waiting
        // for its deletion among the viewport's children, so the last one found, the newest, is
        // taken. Without any editor the result is null, which callers have to check.
        splits()->setFocus();
        splits()->setCurrentCell(row, column);
        splits()->editItem(splits()->item(row, column));
        // The cell's editor lives in the table's viewport.
        const QList<QLineEdit *> editors = splits()->viewport()->findChildren<QLineEdit *>();
        return editors.isEmpty() ? nullptr : editors.last();
    }
    // Returns nothing because ASSERT_TRUE needs a void function. When the cell does not open, the
    // failure is recorded and the typing is left out, but the calling test carries on.
    void typeCell(int row, int column, const QString &text)
    {
        auto *cell = qobject_cast<QLineEdit *>(openCell(row, column));
        ASSERT_TRUE(cell) << row << "," << column;
        cell->selectAll();
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents(); // the cell commits on the next pass
    }
    QString cellText(int row, int column) { return splits()->item(row, column)->text(); }
    // Keeps a missing amount as an empty optional, so comparing with a list of expected amounts
    // tells "no amount" from zero.
    QList<std::optional<mirvo::Decimal>> lineAmounts(const QVTTransactionTemplate *t)
    {
        QList<std::optional<mirvo::Decimal>> amounts;
        for (const QVTLineItemTemplate *line : t->orderedLineItems())
            amounts.append(line->transactionAmount());
        return amounts;
    }
    using View = QVTTransactionTemplateEditorView;
};

// Follows the splits from the table into the copy and, after each save, into the template. Amounts
// of the lines change at that last step as well, because saving balances them.
TEST_F(TemplateSplitsTest, WithdrawalDepositAndVariableColumnsEditTheCopyAndRemoveTakesEverySelectedSplit)
{
    open(0);
    clickRow(rowOf(groceries));
    editor().setShowDetails(true);
    ASSERT_EQ(splits()->rowCount(), 2);
    // Amounts as the template's currency writes them.
    const auto money = [this](const char *amount) {
        return QVTTransactionTemplateDisplay::currencyNumberFormatter(*groceries).stringFromNumber(D(amount));
    };
    // Food takes 30.00 in, checking 20.00: both show in the deposit column.
    EXPECT_EQ(cellText(0, View::SplitDebitColumn), QString());
    // Positive line amounts go to the deposit column and negative ones to the withdrawal column,
    // and the other column stays empty.
    EXPECT_EQ(cellText(0, View::SplitCreditColumn), money("30"));
    EXPECT_EQ(splits()->item(0, View::SplitVariableColumn)->checkState(), Qt::Unchecked);

    // A withdrawal typed is kept negative, and shows positive in its column.
    typeCell(1, View::SplitDebitColumn, QStringLiteral("12.50"));
    EXPECT_EQ(cellText(1, View::SplitDebitColumn), money("12.5"));
    EXPECT_EQ(cellText(1, View::SplitCreditColumn), QString());
    ASSERT_TRUE(editor().hasUnsavedEdits());
    // The copy already has -12.5 for this line while the template's line is still at 20.
    EXPECT_EQ(groceries->orderedLineItems().at(1)->transactionAmount(), D("20")) << "the document waits for Save";
    // Emptying the column that does not hold the amount changes nothing.
    typeCell(1, View::SplitCreditColumn, QString());
    // An empty text in a column normally means no amount. Here the amount sits in the other
    // column, so committing the empty deposit cell must not wipe out the withdrawal just typed.
    EXPECT_EQ(cellText(1, View::SplitDebitColumn), money("12.5"));

    splits()->setFocus();
    splits()->setCurrentCell(0, View::SplitVariableColumn);
    QTest::keyClick(splits()->viewport(), Qt::Key_Space);
    EXPECT_EQ(splits()->item(0, View::SplitVariableColumn)->checkState(), Qt::Checked);
    ASSERT_TRUE(editor().save());
    EXPECT_TRUE(groceries->orderedLineItems().at(0)->variableAmount());
    EXPECT_FALSE(groceries->orderedLineItems().at(1)->variableAmount());
    // Saving balances the lines against the amount of -50.00: a line without
    // account takes 50 - 30 + 12.50.
    EXPECT_EQ(lineAmounts(groceries), (QList<std::optional<mirvo::Decimal>>{D("30"), D("-12.5"), D("32.5")}));

    // Two selected splits go at once.
    editor().setShowDetails(true);
    // The third row is the balancing line that the save has added.
    ASSERT_EQ(splits()->rowCount(), 3);
    splits()->selectRow(1);
    // selectRow replaces the selection, so the second row has to be added through the selection
    // model. Rows 1 and 2 are the lines of -12.5 and 32.5, which leaves Food.
    splits()->selectionModel()->select(splits()->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(editor().view()->removeDetailButton, Qt::LeftButton);
    EXPECT_EQ(splits()->rowCount(), 1);
    EXPECT_EQ(cellText(0, View::SplitAccountColumn), QStringLiteral("Food"));
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(groceries->orderedLineItems().size(), 1);
    // The line was at 30. With the other two gone it alone has to match the template's -50.00, so
    // saving raises it to 50.
    EXPECT_EQ(groceries->orderedLineItems().first()->transactionAmount(), D("50")) << "the one line takes the amount";
}

TEST_F(TemplateSplitsTest, TheAccountCellCompletesCategoryNames)
{
    open(0);
    clickRow(rowOf(groceries));
    editor().setShowDetails(true);
    // Opening the account cell has to give the completing field, not the plain line edit that a
    // table cell gets by default. The cast yields null for the plain one.
    auto *cell = qobject_cast<QVTAutoCompleteTextView *>(openCell(0, View::SplitAccountColumn));
    ASSERT_TRUE(cell);
    cell->selectAll();
    QTest::keyClicks(cell, QStringLiteral("Au"));
    EXPECT_EQ(cell->text(), QStringLiteral("Auto"));
    QTest::keyClicks(cell, QStringLiteral("to:I"));
    EXPECT_EQ(cell->text(), QStringLiteral("Auto:Insurance"));
    QTest::keyClick(cell, Qt::Key_Return);
    QApplication::processEvents();
    // Read from the table item, not from the cell's editor, so this shows that the completed name
    // was committed when Return closed the cell.
    EXPECT_EQ(cellText(0, View::SplitAccountColumn), QStringLiteral("Auto:Insurance"));
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(QVTLineItemTemplateDisplay::fullyQualifiedAccountDisplayName(*groceries->orderedLineItems().first()),
              QStringLiteral("Auto:Insurance"));
}

// Here the question is the real message box, since askToSave is left as it is. Its texts are
// copied out while it is up and compared afterwards.
TEST_F(TemplateSplitsTest, LeavingAnEditedRowAsksToSaveTheMemorizedTransaction)
{
    open(0);
    clickRow(rowOf(rent));
    typeInto(editor().view()->payeeField, QStringLiteral("Rent (flat)"));
    ASSERT_TRUE(editor().hasUnsavedEdits());
    QString title, informative;
    QStringList buttons;
    // The question is modal: it is answered through its buttons once shown.
    QTimer::singleShot(0, [&] {
        // The timer runs inside the question's event loop. If no box came up, the strings would
        // stay empty and the comparisons below would fail.
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!question)
            return;
        title = question->text();
        informative = question->informativeText();
        for (QAbstractButton *button : question->buttons())
            buttons.append(button->text());
        // The button is found by its role and not by its text, so the click works whatever the
        // button is called. The texts themselves are collected just before.
        question->button(QMessageBox::Save)->click();
    });
    clickRow(rowOf(salary));
    EXPECT_EQ(title, QStringLiteral("Save Changes"));
    EXPECT_EQ(informative, QStringLiteral("Would you like to save the changes to this memorized transaction?"));
    EXPECT_EQ(buttons.size(), 3);
    EXPECT_EQ(rent->title(), QStringLiteral("Rent (flat)"));
    EXPECT_FALSE(editor().hasUnsavedEdits());
    // Saved, the row lets go: the next click moves on without a question.
    clickRow(rowOf(salary));
    EXPECT_EQ(table().rows().selectedTemplates(), QList<QVTTransactionTemplate *>{salary});
}

// A template just added has neither schedule nor rule, so the filters of these two lists would
// drop it at once. The test pins down that it stays listed until a search rules it out.
TEST_F(TemplateViewTest, AddingInTheSchedulesOrRulesOpensTheirWindowAndTheNewTemplateStaysListed)
{
    open(1);
    ASSERT_EQ(shownTitles().size(), 2);
    auto *add = view->findChild<QToolButton *>(QStringLiteral("addTemplateButton"));
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(templates().orderedTransactionTemplates().size(), 4);
    ASSERT_EQ(table().rows().selectedTemplates().size(), 1);
    QVTTransactionTemplate *made = table().rows().selectedTemplates().first();
    EXPECT_TRUE(made->orderedScheduleMatchTemplates().isEmpty());
    EXPECT_EQ(editor().transactionTemplate(), made);
    QPointer<QVTScheduleMatchTemplateEditorWindowController> schedules = editor().scheduleWindowController();
    ASSERT_TRUE(schedules) << "the schedule window opens for the new template";
    EXPECT_TRUE(schedules->isWindowVisible());
    // Cancelled without a schedule being made, so the template goes on failing the filter's
    // condition in the steps that follow.
    schedules->cancel();
    // Without a schedule yet, it stays in the scheduled list through refreshes.
    QTest::mouseClick(view->filterSegment(1), Qt::LeftButton);
    QTest::mouseClick(view->filterSegment(0), Qt::LeftButton);
    // Switching the segment there and back rebuilds the list twice. The three rows are Salary,
    // Rent and the new one, where the filter alone would give two.
    EXPECT_EQ(shownTitles().size(), 3);
    EXPECT_TRUE(table().rows().arrangedTemplates().contains(made));
    // A search that does not find it still hides it.
    QTest::keyClicks(view->searchField(), QStringLiteral("sal"));
    QTest::qWait(QVTTransactionTemplateListController::kSearchDelayMilliseconds + 150);
    EXPECT_EQ(shownTitles(), QStringList{"Salary"});

    // Destroys the first view before the second is built. open() by itself would make the new view
    // while the old one still exists.
    view.reset();
    open(2);
    // Salary has the one import rule of the document, so this list starts with a single row and
    // has two after the click on the add button.
    ASSERT_EQ(shownTitles(), QStringList{"Salary"});
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("addTemplateButton")), Qt::LeftButton);
    ASSERT_EQ(table().rows().selectedTemplates().size(), 1);
    QVTTransactionTemplate *rule = table().rows().selectedTemplates().first();
    QPointer<QVTImportMatchTemplateEditorWindowController> rules = editor().importMatchWindowController();
    ASSERT_TRUE(rules) << "the import-rule window opens for the new template";
    EXPECT_EQ(rules->transactionTemplate(), rule);
    rules->cancel();
    EXPECT_EQ(shownTitles().size(), 2);
}

TEST_F(TemplateViewTest, ScreenshotWithEditorAndSplitsOpen)
{
    open(0);
    clickRow(rowOf(groceries));
    editor().setShowDetails(true);
    typeInto(editor().view()->memoField, QStringLiteral("weekly"));
    // The grab and the height check need the final state. Taken during the animation, the editor
    // would be lower than its helper says.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor().view()->isAnimatingResize(); }));
    const QImage shot = view->grab().toImage();
    // Saving an image does not create missing directories, so the path is made first. It is no
    // error if it exists already.
    QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(QStringLiteral("template-view.png"))));
    // The splits table shows inside the editor and the editor is as tall as its helper says.
    EXPECT_TRUE(editor().view()->detailsFrameView->isVisible());
    EXPECT_TRUE(editor().view()->saveButton->isVisible());
    EXPECT_EQ(editor().view()->height(), int(editor().view()->layoutHelper().editorHeight()));
    EXPECT_EQ(editor().view()->detailsFrameView->geometry(),
              editor().view()->layoutHelper().lineItemTableFrame().toAlignedRect());
}

// Goes through the factory used for the source list and not through the view's constructor, so it
// also covers the step from the kind of a list item to the style of the view.
TEST_F(TemplateViewTest, TheMainWindowShowsTheTemplateListsForTheirRows)
{
    const struct {
        QVTSourceListItemKind kind;
        qint32 style;
        const char *title;
        qsizetype rows;
    } cases[] = {
        {QVTSourceListItemKind::TransactionTemplates, 0, "Transaction Templates", 3},
        {QVTSourceListItemKind::ScheduledTransactions, 1, "Scheduled Transactions", 2},
        {QVTSourceListItemKind::ImportRules, 2, "Import Rules", 1},
    };
    for (const auto &c : cases) {
        QVTSourceListItem item;
        item.kind = c.kind;
        item.title = QString::fromLatin1(c.title);
        // The factory gives the result as the base type. The cast below proves that it chose the
        // template controller for this kind.
        std::unique_ptr<QVTAccountsViewControllerBase> content = qvtMakeContentViewController(item);
        auto *templatesContent = dynamic_cast<QVTTransactionTemplateViewController *>(content.get());
        ASSERT_TRUE(templatesContent) << c.title;
        // The controller gets its document before its view is asked for, so the list has something
        // to show when it is built.
        content->setAccountsPackage(package);
        QWidget *shown = content->view();
        ASSERT_TRUE(templatesContent->templateView());
        EXPECT_EQ(content->windowTitleDisplayName(), QString::fromLatin1(c.title));
        EXPECT_EQ(content->childWindowContentId(), QString::number(c.style));
        EXPECT_EQ(titlesOf(templatesContent->templateView()->table().rows().arrangedTemplates()).size(), c.rows) << c.title;
        // A separate controller for a window of its own. It has to carry on with the same package,
        // not with a copy or with none.
        auto child = content->viewControllerForChildWindow();
        ASSERT_TRUE(dynamic_cast<QVTTransactionTemplateViewController *>(child.get()));
        EXPECT_EQ(child->accountsPackage(), package.get());
        // The window's search field reaches the list after the pause.
        ASSERT_TRUE(content->answersSearch());
        content->setSearchString(QStringLiteral("sal"));
        QTest::qWait(QVTTransactionTemplateListController::kSearchDelayMilliseconds + 150);
        // Salary is listed in all three styles, so the same search has to end with the same single
        // row in each.
        EXPECT_EQ(titlesOf(templatesContent->templateView()->table().rows().arrangedTemplates()), QStringList{"Salary"})
            << c.title;
        EXPECT_TRUE(content->commitEditing());
        content->releaseViews();
        Q_UNUSED(shown);
    }
}


// -- what a person types into the editor of a scheduled template

// The amounts as the register reads them: grouping separators, the
// currency's own symbol and sums; text that is no amount is told in one
// sentence and stays for the person to correct, the template untouched.
TEST_F(TemplateViewTest, AmountsReadAsTheRegisterReadsThemAndAnUnreadableOneIsToldNotEmptied)
{
    // An English locale, as the person's.
    const mirvo::Locale saved = mirvo::Locale::current();
    // Set before the view is opened, so the fields are filled and read with a comma for grouping
    // and a point for decimals. The locale is shared by the whole process, which is why the last
    // line puts the earlier one back.
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    open(1);  // the Scheduled Transactions list
    // The cases run one after another on the same template, each starting from what the one before
    // has saved. The first turns Rent from -1200 into 2500 and the second makes it a withdrawal
    // again, so changes of side are covered as well.
    const struct {
        const char *typed;
        bool debit;
        const char *stored;  // the template's signed amount after Save
        const char *shown;   // what the field shows again, grouping included
    } cases[] = {
        {"2,500.00", false, "2500", "2,500.00"},
        {"1,200.00", true, "-1200", "1,200.00"},
        {"$1,234.56", true, "-1234.56", "1,234.56"},
        {"12,345,678.9", false, "12345678.9", "12,345,678.90"},
        {"950", true, "-950", "950.00"},
        {"1,000+15", true, "-1015", "1,015.00"},
        {"0.01", false, "0.01", "0.01"},
    };
    for (const auto &c : cases) {
        clickRow(rowOf(rent));
        // The side is chosen by the field, not by a sign in the text: "1,000+15" in the withdrawal
        // field is summed to 1015 and stored as -1015.
        QLineEdit *field = c.debit ? editor().view()->debitAmountField : editor().view()->creditAmountField;
        typeInto(field, QString::fromLatin1(c.typed));
        EXPECT_FALSE(editor().refusalAlert()) << c.typed;
        EXPECT_TRUE(editor().hasUnsavedEdits()) << c.typed;
        ASSERT_TRUE(editor().save()) << c.typed;
        EXPECT_EQ(rent->amount(), D(c.stored)) << c.typed;
        const QString shown = field->text();
        // The formatter may add a currency symbol, so the test looks for the number inside the
        // text and does not compare the whole.
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.shown))) << c.typed << " shows " << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('-'))) << "the field's side is the sign";
    }
    clickRow(rowOf(salary));
    typeInto(editor().view()->creditAmountField, QStringLiteral("2,500.00"));
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(salary->amount(), D("2500"));
    EXPECT_TRUE(editor().view()->creditAmountField->text().contains(QStringLiteral("2,500.00")))
        << editor().view()->creditAmountField->text().toStdString();

    for (const char *unreadable : {"12 apples", "1,2,3.4.5", "abc"}) {
        clickRow(rowOf(rent));
        // The first loop ended with a deposit of 0.01, so that is the amount that has to survive
        // the three unreadable texts.
        const std::optional<mirvo::Decimal> before = rent->amount();
        typeInto(editor().view()->debitAmountField, QString::fromLatin1(unreadable));
        ASSERT_TRUE(editor().refusalAlert()) << unreadable;
        EXPECT_FALSE(editor().refusalAlert()->text().isEmpty()) << unreadable;
        EXPECT_EQ(editor().view()->debitAmountField->text(), QString::fromLatin1(unreadable)) << "kept, not emptied";
        editor().refusalAlert()->accept();
        // Gives the event loop a turn after the alert was closed, so that the alert checked
        // further down is one raised by save().
        QTest::qWait(20);
        // Saving with the text still shown refuses it again rather than saving without it.
        typeInto(editor().view()->payeeField, QStringLiteral("Rent due"));
        // The payee is a valid edit, but it is held back together with the amount: save() either
        // writes the whole copy or nothing. The title is checked below for that reason.
        EXPECT_FALSE(editor().save()) << unreadable;
        ASSERT_TRUE(editor().refusalAlert()) << unreadable;
        editor().refusalAlert()->accept();
        QTest::qWait(20);
        EXPECT_EQ(rent->amount(), before) << unreadable;
        EXPECT_EQ(rent->title(), QStringLiteral("Rent")) << unreadable;
        // Drops the payee and the unreadable text, so that the next word meets an editor without
        // unsaved edits.
        editor().revert();
    }
    mirvo::Locale::setCurrent(saved);
}

// An empty amount field left, in the locale the tests run in, is no
// amount and no refusal.
TEST_F(TemplateViewTest, AnEmptyAmountFieldLeftIsNoRefusal)
{
    open(1);
    clickRow(rowOf(rent));
    // Rent is a withdrawal, so its deposit field is the empty one.
    QLineEdit *deposit = editor().view()->creditAmountField;
    ASSERT_TRUE(deposit->text().isEmpty());
    deposit->setFocus();
    QTest::keyClick(deposit, Qt::Key_Return);
    // The text after << is evaluated when the check fails, and then there is an alert. On success
    // the null pointer is not followed.
    EXPECT_FALSE(editor().refusalAlert()) << editor().refusalAlert()->text().toStdString();
    EXPECT_EQ(rent->amount(), D("-1200"));
}

// A category the document lacks opens the sheet that makes it, with the text
// typed; Cancel keeps the text and asks nothing more by itself; OK makes the
// category and the template takes it.
TEST_F(TemplateViewTest, ACategoryTheDocumentLacksIsOfferedForCreationAndNeverEmptied)
{
    // The document now has a Rent below Home, but no top-level one. Typing plain "Rent" must not
    // be taken to mean "Home:Rent".
    category(QStringLiteral("Home"));
    subcategory(QStringLiteral("Home:Rent"));
    open(1);
    clickRow(rowOf(salary));
    QVTAutoCompleteTextView *field = editor().view()->categoryField;
    ASSERT_FALSE(field->isReadOnly());
    const QString before = QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*salary);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Rent"));
    // Completion may have put a longer name in the field while the keys were typed. Setting the
    // text makes sure that exactly "Rent" is committed.
    field->setText(QStringLiteral("Rent"));  // what completion offered aside, the person's text
    QTest::keyClick(field, Qt::Key_Return);
    NewCategoryController *sheet = editor().newCategorySheet();
    ASSERT_TRUE(sheet) << "the sheet that makes the category";
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Rent"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    // Lets the event loop finish closing the sheet. The check after it also shows that no second
    // sheet opens during the wait.
    QTest::qWait(20);
    EXPECT_FALSE(editor().newCategorySheet()) << "asked once per attempt, never again by itself";
    EXPECT_EQ(field->text(), QStringLiteral("Rent"));
    EXPECT_EQ(QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*salary), before);
    EXPECT_FALSE(package->accountForFullyQualifiedDisplayName(QStringLiteral("Rent")));

    // Leaving the field again, its text unchanged, asks again (offscreen
    // the sheet's window keeps the focus, so the leave is sent as Tab sends it).
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &leave);
    sheet = editor().newCategorySheet();
    ASSERT_TRUE(sheet) << "each attempt to leave the field asks";
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QTest::qWait(20);
    // Save while the field still names nothing: asked, nothing saved.
    EXPECT_FALSE(editor().save());
    ASSERT_TRUE(editor().newCategorySheet()) << "Save asks rather than dropping the text";
    QTest::mouseClick(editor().newCategorySheet()->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*salary), before);
    EXPECT_EQ(field->text(), QStringLiteral("Rent"));

    // OK makes it.
    field->setFocus();
    // The space at the end must not become part of the name: the sheet shows "Rent", and so does
    // the field afterwards.
    field->setText(QStringLiteral("Rent "));
    QTest::keyClick(field, Qt::Key_Return);
    sheet = editor().newCategorySheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Rent"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_FALSE(editor().newCategorySheet());
    EXPECT_FALSE(editor().refusalAlert());
    EXPECT_EQ(field->text(), QStringLiteral("Rent"));
    QVTAccount *made = package->accountForFullyQualifiedDisplayName(QStringLiteral("Rent"));
    ASSERT_TRUE(made);
    // Two categories may share their last part. The new one has to be a separate account, and the
    // template's line has to point to it.
    EXPECT_NE(made, package->accountForFullyQualifiedDisplayName(QStringLiteral("Home:Rent")));
    ASSERT_TRUE(editor().save());
    ASSERT_EQ(salary->orderedLineItems().size(), 1);
    EXPECT_EQ(salary->orderedLineItems().first()->account(), made);
    EXPECT_EQ(QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*salary), QStringLiteral("Rent"));

    // A name that exists is taken as it stands, no sheet.
    clickRow(rowOf(rent));
    // Typed as a full path, the name is found directly and the field can be left without a sheet.
    typeInto(editor().view()->categoryField, QStringLiteral("Home:Rent"));
    EXPECT_FALSE(editor().newCategorySheet());
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*rent), QStringLiteral("Home:Rent"));
}

// The type pop-up offers what a bank account can take, in the package's
// order; a security type cannot reach a template by any road.
TEST_F(TemplateViewTest, TheTypePopUpOffersTheCashTypesOnlyAndASecurityTypeIsRefused)
{
    open(1);
    clickRow(rowOf(rent));
    QComboBox *types = editor().view()->transactionTypePopUp;
    QStringList offered;
    // Compares the identifiers behind the items and not the titles shown, so the result does not
    // depend on the language.
    for (int i = 0; i < types->count(); ++i)
        offered.append(types->itemData(i).toString());
    QStringList cash;
    // Types without a name to show are left out of the expected list, since they could not be
    // offered as readable items. The order counts too, because two lists are compared.
    for (const QVTTransactionType *type : package->orderedCashTransactionTypes())
        if (!type->localizedName().isEmpty())
            cash.append(type->identifier());
    ASSERT_FALSE(cash.isEmpty());
    EXPECT_EQ(offered, cash);
    QStringList securityTypes;
    // Goes through the known identifiers and picks those the package has and whose
    // securityRelated() is above 1. An identifier the package lacks gives null and is skipped.
    for (const QString &identifier : QVTTransactionType::knownIdentifiers())
        if (const QVTTransactionType *type = package->transactionTypeForIdentifier(identifier); type && type->securityRelated() > 1)
            securityTypes.append(identifier);
    ASSERT_FALSE(securityTypes.isEmpty());
    for (const QString &identifier : securityTypes)
        EXPECT_FALSE(offered.contains(identifier)) << identifier.toStdString();

    // The edit session behind the pop-up refuses one too.
    const QString before = rent->transactionTypeID();
    mirvo::Error error;
    // Speaks to the edit session directly, past the pop-up, so that leaving the types out of the
    // list is not the one barrier. The refusal has to fill in the error.
    EXPECT_FALSE(editor().session().setTransactionType(securityTypes.first(), &error));
    EXPECT_FALSE(error.isNull());
    // A refused type must not spoil the session: saving still works and writes the type that was
    // there before.
    ASSERT_TRUE(editor().save());
    EXPECT_EQ(rent->transactionTypeID(), before);
}

// In German: the type pop-up names every cash type in German, the template
// keeps the id of the type chosen by keys, its row shows the German name,
// and a template with splits reads as the register does ("Aufteilungen…").
TEST_F(TemplateViewTest, InGermanEachTypeShowsItsGermanNameAndTheTemplateKeepsItsId)
{
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/mirvo_de.qm")));
    // Installed before the view is opened so that its texts are made in German from the start. It
    // is taken out again on the last line, before this local translator goes away.
    QCoreApplication::installTranslator(&german);
    // Asks the translator itself for the expected word, so the test holds no German of its own. A
    // text without an entry comes back empty, and the check in the loop relies on that.
    const auto germanOf = [&german](const QString &english) {
        return german.translate("Localizable", english.toUtf8().constData());
    };
    open(0);
    // Groceries has two lines and no single category, so its row shows the word for splits
    // followed by an ellipsis character.
    EXPECT_EQ(QVTTransactionTemplateRowTexts::forTemplate(*groceries, nullptr).category,
              germanOf(QStringLiteral("splits")) + QChar(0x2026));
    for (const QVTTransactionType *type : package->orderedCashTransactionTypes()) {
        const QString id = type->identifier();
        SCOPED_TRACE(id.toStdString());
        const QString shown = id == QLatin1String("Online") ? id : germanOf(id);
        ASSERT_FALSE(shown.isEmpty()) << "the type has its German";
        clickRow(rowOf(rent));
        QComboBox *types = editor().view()->transactionTypePopUp;
        // findText gives -1 when no item has the title, and the check after it stops before that
        // is used as a position.
        const int item = types->findText(shown);
        ASSERT_GE(item, 0) << shown.toStdString();
        EXPECT_EQ(types->itemData(item).toString(), id);
        types->setFocus();
        // Home goes to the first item and each Down one further, so for item 3 it takes three
        // steps. Chosen by keys, the type arrives as a person's choice, and no signal has to be
        // sent by hand.
        QTest::keyClick(types, Qt::Key_Home);
        for (int step = 0; step < item; ++step)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentText(), shown);
        ASSERT_TRUE(editor().save());
        // What is stored is the identifier, not the German title. A template saved under one
        // language therefore finds its type again under another.
        EXPECT_EQ(rent->transactionTypeID(), id);
        EXPECT_EQ(rent->transactionType(), type);
        EXPECT_EQ(QVTTransactionTemplateRowTexts::forTemplate(*rent, nullptr).type, shown);
    }
    QCoreApplication::removeTranslator(&german);
}

} // namespace
