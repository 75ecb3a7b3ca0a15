// The loan setup sheet as a window, offscreen: its fields filled from the
// loan, the preview table, a refused term keeping OK from closing it, the
// rate typed as a percentage, the rate adjustment, and Cancel.
#include "LoanTestSupport.h"

#include "QVTLoanSetupWindowController.h"
#include "QVTLoanArithmetic.h"
#include "ProbeClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Field = QVTLoanSetup::Field;

class LoanSetupSheet : public LoanTest
{
protected:
    void SetUp() override
    {
        LoanTest::SetUp();
        // A debt is a negative balance in the register; the sheet shows its size, 100000.00.
        owe("-100000.00");
        loan = terms();
        loan->setTotalNumberOfPayments(360);
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error));
        parent.resize(900, 600);
        parent.show();
        sheet = std::make_unique<QVTLoanSetupWindowController>(package.get());
        // A fixed day keeps the proposed payment date stable: from 20 May 2025 it is 1 June.
        sheet->setToday(local(2025, 5, 20));
        // The callback counts the endings and keeps the loan it was given, so tests can tell a
        // sheet that stayed open from one that ended. It captures the fixture, which therefore has
        // to outlive the sheet.
        ASSERT_TRUE(sheet->beginSheetForLoan(&parent, loan,
                                             [this](QVTLoanSetupWindowController *, QVTLoanDetails *t) {
                                                 ++ended;
                                                 endedWith = t;
                                             },
                                             &error));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The sheet was given a plain pointer to the package, so it goes before the base class
        // takes the document down.
        sheet.reset();
        LoanTest::TearDown();
    }

    // Selecting all makes the keys replace the old text. QLineEdit emits editingFinished on Return
    // or loss of focus, and neither happens here, so the signal is emitted by hand to have the
    // sheet take the value.
    void type(Field f, const QString &text)
    {
        QLineEdit *edit = sheet->field(f);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        emit edit->editingFinished();
        QApplication::processEvents();
    }
    void click(const char *name)
    {
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Chooses the entry as a click on it in the open list would.
    static void choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // Setting the index in code does not emit activated, which QComboBox keeps for a choice by
        // the user, so it is emitted separately.
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
    }
    // Unlike type(), ends with Return, so the field itself signals that editing is finished.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    QComboBox *payFrom() const { return sheet->findChild<QComboBox *>(QStringLiteral("payFromPopUp")); }
    // Column 0 of a row holds the account popup and column 1 the amount field. The result is null
    // when the row does not exist, so tests check the row count first. Widgets are looked up on
    // each call because rows come and go.
    QComboBox *paymentAccount(int row) const
    {
        return qobject_cast<QComboBox *>(sheet->additionalPaymentsTable()->cellWidget(row, 0));
    }
    QLineEdit *paymentAmount(int row) const
    {
        return qobject_cast<QLineEdit *>(sheet->additionalPaymentsTable()->cellWidget(row, 1));
    }
    // Saved as the main window saves after the sheet, then the sheet again.
    void reopen()
    {
        // Replaces the sheet even if it is still open, and widget pointers taken from the old one
        // become invalid. The new controller needs its day set again. The count of endings is not
        // reset and runs on across sheets.
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error));
        sheet = std::make_unique<QVTLoanSetupWindowController>(package.get());
        sheet->setToday(local(2025, 5, 20));
        ASSERT_TRUE(sheet->beginSheetForLoan(&parent, loan, [this](QVTLoanSetupWindowController *, QVTLoanDetails *t) {
            ++ended;
            endedWith = t;
        }, &error));
        QApplication::processEvents();
    }

    // Columns 0 to 3 are payment number, interest, principal and remaining balance, as displayed
    // text.
    QString cell(int row, int column) const
    {
        const QAbstractItemModel *model = sheet->payoffTable()->model();
        return model->data(model->index(row, column)).toString();
    }

    QMainWindow parent;
    // Declared after the parent window, so it is destroyed first.
    std::unique_ptr<QVTLoanSetupWindowController> sheet;
    QVTLoanDetails *loan = nullptr;
    int ended = 0;
    QVTLoanDetails *endedWith = nullptr;
};

TEST_F(LoanSetupSheet, OpensWindowModalWithTheLoanAndItsPreview)
{
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->field(Field::Lender)->text(), QStringLiteral("First Bank"));
    EXPECT_EQ(sheet->field(Field::Rate)->text(), QStringLiteral("6"));
    EXPECT_EQ(sheet->field(Field::Balance)->text(), QStringLiteral("100000.00"));
    EXPECT_TRUE(sheet->field(Field::Balance)->isReadOnly()); // the register's balance
    EXPECT_EQ(sheet->field(Field::Term)->text(), QStringLiteral("360"));
    EXPECT_EQ(sheet->nextPaymentLabel()->text(), QStringLiteral("Interest 500.00, principal 99.55"));
    const int rows = sheet->payoffTable()->model()->rowCount();
    // The payment is rounded to the cent, so the table need not end on exactly row 360; what has
    // to hold is that the last balance is 0.00.
    ASSERT_GE(rows, 360);
    EXPECT_EQ((QStringList{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3)}),
              (QStringList{QStringLiteral("1"), QStringLiteral("500.00"), QStringLiteral("99.55"), QStringLiteral("99900.45")}));
    // However many rows there are, the last one has to pay the loan off.
    EXPECT_EQ(cell(rows - 1, 3), QStringLiteral("0.00"));

    QTest::qWait(30);
    QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
    const QImage image = sheet->grab().toImage();
    EXPECT_TRUE(image.save(QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(QStringLiteral("loan-setup.png"))));
    // The preview's first rows carry text: dark pixels where the table is.
    const QRect table = sheet->payoffTable()->geometry().adjusted(4, 30, -4, 0);
    // Counts dark pixels in a band 60 pixels high, below the 30 left out at the top of the table.
    // The image bounds in both loops keep pixel() within range, and a table painted without text
    // would stay under the limit of 50.
    int dark = 0;
    for (int y = table.top(); y < table.top() + 60 && y < image.height(); ++y)
        for (int x = table.left(); x < table.right() && x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

TEST_F(LoanSetupSheet, ARefusedTermKeepsTheSheetOpenUntilPutRight)
{
    // A term of 0 is refused twice over: the field is marked at once, and OK neither closes the
    // sheet nor calls back nor touches the loan's 360.
    type(Field::Term, QStringLiteral("0"));
    EXPECT_FALSE(sheet->field(Field::Term)->styleSheet().isEmpty()); // marked
    click("okButton");
    EXPECT_TRUE(sheet->isSheetOpen());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(loan->totalNumberOfPayments(), 360);

    type(Field::Term, QStringLiteral("240"));
    EXPECT_TRUE(sheet->field(Field::Term)->styleSheet().isEmpty());
    // Typed 1 means one per cent: 100,000.00 * 0.01 / 12 = 83.33. The payment stays 599.55
    // although term and rate changed, which leaves 516.22 as principal.
    type(Field::Rate, QStringLiteral("1"));
    EXPECT_EQ(sheet->nextPaymentLabel()->text(), QStringLiteral("Interest 83.33, principal 516.22"));
    click("okButton");
    EXPECT_FALSE(sheet->isSheetOpen());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(endedWith, loan);
    EXPECT_EQ(loan->totalNumberOfPayments(), 240);
    EXPECT_EQ(loan->interestRate(), D("0.01")); // one per cent, not 100 %
}

TEST_F(LoanSetupSheet, TheRateAdjustmentProposesTheRateAndCommitsIt)
{
    click("adjustRateButton");
    QDialog *adjust = sheet->variableRateAdjustmentWindow();
    ASSERT_NE(adjust, nullptr);
    auto *rate = adjust->findChild<QLineEdit *>(QStringLiteral("variableRateField"));
    auto *payment = adjust->findChild<QLineEdit *>(QStringLiteral("variableRateMinPaymentField"));
    // The dialog starts from the rate and payment the sheet holds.
    EXPECT_EQ(rate->text(), QStringLiteral("6"));
    EXPECT_EQ(payment->text(), QStringLiteral("599.55"));
    // Only the rate changes: 100,000.00 * 0.045 / 12 = 375.00, and the unchanged payment of 599.55
    // leaves 224.55 principal.
    rate->setText(QStringLiteral("4.5"));
    auto *okButton = adjust->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(okButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(adjust->isVisible());
    EXPECT_EQ(sheet->field(Field::Rate)->text(), QStringLiteral("4.5"));
    EXPECT_EQ(sheet->nextPaymentLabel()->text(), QStringLiteral("Interest 375.00, principal 224.55"));
}

TEST_F(LoanSetupSheet, CancelLeavesTheDocumentAndStillTellsTheDelegate)
{
    type(Field::Lender, QStringLiteral("Other Bank"));
    click("cancelButton");
    EXPECT_FALSE(sheet->isSheetOpen());
    // Cancel calls back too, with the loan itself, so a caller cannot take the callback as a sign
    // that something was changed.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(endedWith, loan);
    EXPECT_EQ(loan->lenderName(), QStringLiteral("First Bank"));
}

TEST_F(LoanSetupSheet, ANewLoansTypedBalanceReachesTheDocumentOnOK)
{
    // The sheet opened by SetUp is for the mortgage, so it is dropped before another one starts on
    // the same parent window.
    sheet.reset();
    QVTPrimaryAccount *car = account(QStringLiteral("Car Loan"), 8);
    // Gives the account a first line item, the one whose amount the typed balance later replaces.
    book(car, dayAt(2025, 1, 2), "-10.00");
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    sheet = std::make_unique<QVTLoanSetupWindowController>(package.get());
    ASSERT_TRUE(sheet->beginSheetForNewLoan(&parent, car,
                                            [this](QVTLoanSetupWindowController *, QVTLoanDetails *t) {
                                                ++ended;
                                                endedWith = t;
                                            },
                                            &error));
    // For a new loan the balance can be edited; it starts from the size of what is booked, 10.00
    // for -10.00.
    EXPECT_FALSE(sheet->field(Field::Balance)->isReadOnly());
    EXPECT_EQ(sheet->field(Field::Balance)->text(), QStringLiteral("10.00"));
    type(Field::Balance, QStringLiteral("25000"));
    type(Field::Rate, QStringLiteral("6"));
    type(Field::Payment, QStringLiteral("599.55"));
    // The typed balance is already used here: 25,000 * 0.06 / 12 = 125.00, and 599.55 - 125.00 =
    // 474.55.
    EXPECT_EQ(sheet->nextPaymentLabel()->text(), QStringLiteral("Interest 125.00, principal 474.55"));
    click("okButton");
    EXPECT_FALSE(sheet->isSheetOpen());
    ASSERT_NE(endedWith, nullptr);
    EXPECT_EQ(QVTLoanDetails::loanForAccount(car), endedWith);
    // The balance is typed without a sign and stored as a debt. It replaces the -10.00 instead of
    // being added to it.
    EXPECT_EQ(car->orderedLineItems().first()->accountAmount(), D("-25000"));
}

TEST_F(LoanSetupSheet, TheNextPaymentDateAndAdditionalPaymentsMakeThePaymentTemplate)
{
    // A new schedule starts on the 1st of next month until a date is typed.
    EXPECT_EQ(sheet->nextPaymentDateField()->dateValue()->date(), QDate(2025, 6, 1));
    EXPECT_TRUE(sheet->nextPaymentDateField()->isEnabled());
    choose(payFrom(), QStringLiteral("Checking"));
    typeInto(sheet->nextPaymentDateField(), QStringLiteral("2025-07-15"));
    EXPECT_EQ(sheet->nextPaymentDateField()->dateValue()->date(), QDate(2025, 7, 15));
    EXPECT_EQ(sheet->totalPaymentLabel()->text(), QStringLiteral("599.55"));

    // Escrow of 100.00 rides along; a row left empty adds no line.
    click("addAdditionalPaymentButton");
    // The second row is there to be refused and then emptied, while the first carries the escrow
    // amount.
    click("addAdditionalPaymentButton");
    ASSERT_EQ(sheet->additionalPaymentsTable()->rowCount(), 2);
    choose(paymentAccount(0), QStringLiteral("Escrow"));
    typeInto(paymentAmount(0), QStringLiteral("100"));
    EXPECT_EQ(paymentAmount(0)->text(), QStringLiteral("100.00"));
    // 599.55 + 100.00. The additional payment comes on top of the loan payment and does not reduce
    // the principal.
    EXPECT_EQ(sheet->totalPaymentLabel()->text(), QStringLiteral("699.55"));
    typeInto(paymentAmount(1), QStringLiteral("-5"));
    EXPECT_FALSE(paymentAmount(1)->styleSheet().isEmpty()) << "a negative amount is refused";
    // A refused amount does not enter the total, which keeps its last value.
    EXPECT_EQ(sheet->totalPaymentLabel()->text(), QStringLiteral("699.55"));
    // Clearing in code does not finish an edit, so the signal is sent by hand. An empty amount is
    // accepted and takes the mark away, which lets OK close the sheet.
    paymentAmount(1)->clear();
    emit paymentAmount(1)->editingFinished();
    EXPECT_TRUE(paymentAmount(1)->styleSheet().isEmpty());
    click("okButton");
    ASSERT_FALSE(sheet->isSheetOpen());

    QVTTransactionTemplate *payment = loan->transactionTemplate();
    QVTScheduleMatchTemplate *schedule = loan->scheduleMatchTemplate();
    ASSERT_TRUE(payment && schedule);
    // The lines come as principal, interest, then additional payments. Their sum, 699.55, leaves
    // the paying account and so is negative as the template's amount.
    EXPECT_EQ(amounts(payment), (Amounts{D("99.55"), D("500.00"), D("100.00")}));
    EXPECT_EQ(payment->orderedLineItems().at(2)->accountID(), escrow->uniqueID());
    EXPECT_EQ(payment->amount(), D("-699.55"));
    EXPECT_EQ(schedule->account(), checking);
    EXPECT_EQ(schedule->nextDate(), local(2025, 7, 15));
    EXPECT_EQ(loan->nextPaymentDate(), local(2025, 7, 15));

    // Opened again, the escrow row is there; removing it leaves principal
    // and interest.
    reopen();
    // The row left empty was not stored, so one of the two comes back.
    ASSERT_EQ(sheet->additionalPaymentsTable()->rowCount(), 1);
    EXPECT_EQ(paymentAccount(0)->currentText(), QStringLiteral("Escrow"));
    EXPECT_EQ(paymentAmount(0)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(sheet->nextPaymentDateField()->dateValue()->date(), QDate(2025, 7, 15));
    // The remove button works on the selected row.
    sheet->additionalPaymentsTable()->selectRow(0);
    click("removeAdditionalPaymentButton");
    EXPECT_EQ(sheet->additionalPaymentsTable()->rowCount(), 0);
    EXPECT_EQ(sheet->totalPaymentLabel()->text(), QStringLiteral("599.55"));
    click("okButton");
    // This is the template taken before the sheet was reopened: a later OK updates the same
    // object.
    EXPECT_EQ(amounts(payment), (Amounts{D("99.55"), D("500.00")}));
    EXPECT_EQ(payment->amount(), D("-599.55"));
}

TEST_F(LoanSetupSheet, AnIntervalChangedBackAddsNoExtraPrincipalAndATypedExtraStays)
{
    // Twice a month, then monthly again: the split is the monthly one, and
    // the half-month principal left on the line is no extra principal.
    choose(payFrom(), QStringLiteral("Checking"));
    choose(sheet->intervalPopUp(), qvtLoanPaymentIntervalName(1));
    click("okButton");
    QVTTransactionTemplate *payment = loan->transactionTemplate();
    ASSERT_TRUE(payment);
    // Half a month's interest is 100,000.00 * 0.06 / 24 = 250.00. The payment itself stays 599.55,
    // so the principal line rises to 349.55.
    EXPECT_EQ(amounts(payment), (Amounts{D("349.55"), D("250.00")}));
    reopen();
    choose(sheet->intervalPopUp(), qvtLoanPaymentIntervalName(0));
    // If the stored 349.55 were read as the monthly 99.55 plus an extra 250.00, the total here
    // would be 849.55.
    EXPECT_EQ(sheet->totalPaymentLabel()->text(), QStringLiteral("599.55"));
    click("okButton");
    EXPECT_EQ(amounts(payment), (Amounts{D("99.55"), D("500.00")}));
    EXPECT_EQ(payment->amount(), D("-599.55"));

    // An extra principal typed in its field is kept and read back as typed.
    reopen();
    auto *extra = sheet->findChild<QLineEdit *>(QStringLiteral("additionalPrincipalField"));
    ASSERT_TRUE(extra);
    EXPECT_TRUE(extra->text().isEmpty());
    typeInto(extra, QStringLiteral("50"));
    EXPECT_EQ(sheet->totalPaymentLabel()->text(), QStringLiteral("649.55"));
    click("okButton");
    // The extra amount has no line of its own: 99.55 + 50.00 = 149.55 principal.
    EXPECT_EQ(amounts(payment), (Amounts{D("149.55"), D("500.00")}));
    reopen();
    // The field is looked up again because reopening replaced the sheet that owned the earlier
    // one.
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("additionalPrincipalField"))->text(), QStringLiteral("50.00"));
    EXPECT_EQ(sheet->totalPaymentLabel()->text(), QStringLiteral("649.55"));
}

TEST_F(LoanSetupSheet, TheProbesLoanApplyLeavesWhatTheSheetLeaves)
{
    // The same document before the payment is set: owed as the fixture has
    // it, then in credit after an overpayment (the sheet splits the balance's
    // size; a credit is no reason to pay nothing).
    struct Case
    {
        const char *name;
        const char *payment; // booked on the mortgage first, or null
    };
    // An overpayment of 100,500.00 turns the debt of 100,000.00 into a credit of 500.00. The
    // second case runs on the document the first one left, which is fair to both sides as they
    // start from the same state.
    const QList<Case> cases = {{"owed", nullptr}, {"in credit", "100500.00"}};
    QTemporaryDir copies;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.payment)
            book(mortgage, dayAt(2025, 1, 2), c.payment);
        // Saves the booking and opens a new sheet. The copy for the probe has to be taken after
        // this and before OK, so that both sides start from the same document.
        reopen();
        const QString probed = copies.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::copyFolder(documentPath(), probed));

        // The window: the payment drawn from checking, then OK, then saved.
        choose(payFrom(), QStringLiteral("Checking"));
        click("okButton");
        ASSERT_FALSE(sheet->isSheetOpen());
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error));
        // Read by the probe from a copy: the open document keeps its store to itself.
        const QString bySheetPath = copies.filePath(QStringLiteral("sheet ") + QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::copyFolder(documentPath(), bySheetPath));

        const auto loanOf = [](const QString &path) {
            return QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.loan")}, {QStringLiteral("path"), path},
                               {QStringLiteral("account"), QStringLiteral("Mortgage")}};
        };
        const auto paymentOf = [](const QString &path) {
            return QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.templates")}, {QStringLiteral("path"), path},
                               {QStringLiteral("payee"), QStringLiteral("First Bank")}, {QStringLiteral("whole"), true}};
        };
        // The probe applies the loan to its copy first and then describes both copies, with the
        // answers in the order of the requests. Its day has to match the one set on the sheet, or
        // the proposed dates would differ.
        const QList<QJsonObject> answers = testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {
            {{QStringLiteral("op"), QStringLiteral("doc.loanApply")}, {QStringLiteral("path"), probed},
             {QStringLiteral("account"), QStringLiteral("Mortgage")}, {QStringLiteral("payingAccount"), QStringLiteral("Checking")},
             {QStringLiteral("today"), QStringLiteral("2025-05-20")}},
            loanOf(probed), paymentOf(probed), loanOf(bySheetPath), paymentOf(bySheetPath),
        });
        // The answers are indexed below, so a short list has to stop the test here.
        ASSERT_EQ(answers.size(), 5);
        ASSERT_TRUE(answers[0].value(QStringLiteral("ok")).toBool())
            << QJsonDocument(answers[0]).toJson().toStdString();
        // The ids of each document's own objects, and the names it refers to them by, left out.
        const QStringList ownIDs = {QStringLiteral("template"), QStringLiteral("schedule")};
        const QJsonValue byProbe = testsupport::withoutKeys(
            QJsonArray{answers[1].value(QStringLiteral("result")), answers[2].value(QStringLiteral("result"))}, ownIDs);
        const QJsonValue bySheet = testsupport::withoutKeys(
            QJsonArray{answers[3].value(QStringLiteral("result")), answers[4].value(QStringLiteral("result"))}, ownIDs);
        // Two empty template lists would compare equal, so the sheet's list has to contain
        // something for the comparison to mean anything.
        EXPECT_FALSE(bySheet.toArray().at(1).toObject().value(QStringLiteral("templates")).toArray().isEmpty());
        EXPECT_EQ(byProbe, bySheet) << "doc.loanApply: " << QJsonDocument(byProbe.toArray()).toJson().toStdString()
                                    << "the sheet: " << QJsonDocument(bySheet.toArray()).toJson().toStdString();
    }
}

TEST_F(LoanSetupSheet, TwiceAMonthFixesTheDaysAndTheDateFieldFollows)
{
    choose(payFrom(), QStringLiteral("Checking"));
    typeInto(sheet->nextPaymentDateField(), QStringLiteral("2025-08-20"));
    choose(sheet->intervalPopUp(), qvtLoanPaymentIntervalName(1));
    EXPECT_FALSE(sheet->nextPaymentDateField()->isEnabled());
    // The typed 20 August gives way to the 1st of that month, and the field is locked while the
    // interval fixes the days.
    EXPECT_EQ(sheet->nextPaymentDateField()->dateValue()->date(), QDate(2025, 8, 1));
    choose(sheet->intervalPopUp(), qvtLoanPaymentIntervalName(0));
    EXPECT_TRUE(sheet->nextPaymentDateField()->isEnabled());
    // Steps by key reach the schedule as typing does.
    sheet->nextPaymentDateField()->setFocus();
    // The key moves the date on by one day, from 1 to 2 August: going back to monthly unlocked the
    // field but did not bring back the 20th. The setup is read directly, without Return or OK.
    QTest::keyClicks(sheet->nextPaymentDateField(), QStringLiteral("]"));
    EXPECT_EQ(sheet->setup().nextPaymentDate(), local(2025, 8, 2));
}

TEST_F(LoanSetupSheet, SemiAnnualCompoundingAndTheVariableRateFlagAreKept)
{
    // A click toggles the box, so the test depends on it starting unticked.
    ASSERT_FALSE(sheet->compoundSemiAnnuallyBox()->isChecked());
    QTest::mouseClick(sheet->compoundSemiAnnuallyBox(), Qt::LeftButton);
    // (1 + 0.06 / 2) ^ (2 / 12) - 1 a month on 100,000.00.
    EXPECT_EQ(sheet->nextPaymentLabel()->text(), QStringLiteral("Interest 493.86, principal 105.69"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("493.86"));
    QTest::mouseClick(sheet->variableRateLoanBox(), Qt::LeftButton);
    // The preview already uses the new compounding while the loan still has the old one.
    EXPECT_FALSE(loan->compoundSemiAnnually()) << "nothing reaches the document before OK";
    click("okButton");
    EXPECT_TRUE(loan->compoundSemiAnnually());
    EXPECT_TRUE(loan->variableRateLoan());

    reopen();
    EXPECT_TRUE(sheet->compoundSemiAnnuallyBox()->isChecked());
    EXPECT_TRUE(sheet->variableRateLoanBox()->isChecked());
    QTest::mouseClick(sheet->compoundSemiAnnuallyBox(), Qt::LeftButton);
    // Unticking brings back the plain monthly rate, 0.06 / 12, so the compounded figure was not
    // stored in place of the rate.
    EXPECT_EQ(sheet->nextPaymentLabel()->text(), QStringLiteral("Interest 500.00, principal 99.55"));
}

} // namespace
