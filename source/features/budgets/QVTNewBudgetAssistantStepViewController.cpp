/*
 * Runs the pages of a sheet that leads through making a budget, with one controller for each step
 * and a single session shared by them. A controller takes its step from the session when
 * constructed, builds its widgets when the sheet asks for them, and writes what is entered into
 * the session. Continue moves the session on and pushes a controller for the step it reached; Go
 * Back moves the session back and pops. A controller acts on these buttons only while the session
 * stands at its own step, so session and pages must move together. qvtMakeNewBudget opens the
 * sheet and hands a finished budget to its caller.
 */
#include "QVTNewBudgetAssistantStepViewController.h"

#include "QVTAssistantWindowController.h"

#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

using mirvo::Decimal;
using Step = QVTNewBudgetAssistantSession::Step;

namespace {

// The size is scaled from the label's own font, so a 10 point font gives a 12 point heading.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

// The periods a budget and each of its planning rows may take.
constexpr std::array<std::pair<const char *, QVTFCalendarIntervalType>, 5> rowPeriodChoices()
{
    // The order here is the order in the pop-ups. The titles are keys that go through
    // QVTBudgetText::localized when a pop-up is filled.
    return {{{"Weekly", QVTFCalendarIntervalWeek}, {"Every Two Weeks", QVTFCalendarIntervalTwoWeeks},
             {"Monthly", QVTFCalendarIntervalMonth}, {"Quarterly", QVTFCalendarIntervalQuarter},
             {"Yearly", QVTFCalendarIntervalYear}}};
}

} // namespace

// The step is read through m_session because the parameter has been moved from by then, so
// m_session must be initialised before m_step. The step stays fixed for this controller's life,
// even when the session moves on.
QVTNewBudgetAssistantStepViewController::QVTNewBudgetAssistantStepViewController(
    std::shared_ptr<QVTNewBudgetAssistantSession> session, QVTAssistantWindowController &sheet)
    : m_session(std::move(session))
    , m_sheet(&sheet)
    , m_step(m_session->step())
{
}

QVTNewBudgetAssistantStepViewController::~QVTNewBudgetAssistantStepViewController()
{
    delete m_view;
    delete m_buttonBar;
}

// The view is built on the first request and kept until the sheet removes it.
QWidget *QVTNewBudgetAssistantStepViewController::mainViewForAssistantWindowController(QVTAssistantWindowController &)
{
    if (!m_view)
        m_view = makeView();
    return m_view;
}

// Clearing the pointer makes the next request build a new view, so a step returned to is filled
// again from the session. The button bar is not touched here and stays until the controller goes.
void QVTNewBudgetAssistantStepViewController::assistantWindowControllerWillRemoveView(QVTAssistantWindowController &)
{
    delete m_view;
    m_view = nullptr;
}

// At the last step the creation has already been tried, so there is nothing left to cancel; the
// button bar leaves out its Cancel button by the same test.
bool QVTNewBudgetAssistantStepViewController::viewCanCancelForAssistantWindowController(QVTAssistantWindowController &)
{
    return m_step != Step::Finished;
}

// The three steps without the icon are those that makeView builds as a table of categories. The
// account step also has a table but keeps the icon.
bool QVTNewBudgetAssistantStepViewController::viewWantsIconForAssistantWindowController(QVTAssistantWindowController &)
{
    return m_step != Step::Income && m_step != Step::Expense && m_step != Step::StartingCash;
}

QWidget *QVTNewBudgetAssistantStepViewController::bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &)
{
    if (m_buttonBar)
        return m_buttonBar;
    m_buttonBar = new QWidget;
    auto *layout = new QHBoxLayout(m_buttonBar);
    // The name step gets Cancel and Continue, the steps between get Cancel, Go Back and Continue,
    // and the last one gets Done alone. The stretch keeps Cancel on the left and the others on the
    // right.
    if (m_step != Step::Finished) {
        auto *cancel = new QPushButton(QVTBudgetText::localized("Cancel"), m_buttonBar);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        layout->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] {
            // The call is queued, so the sheet is cancelled from the event loop after the button's
            // click has been delivered, not while the button is still emitting it.
            if (m_sheet)
                QMetaObject::invokeMethod(m_sheet, [sheet = m_sheet] { if (sheet) sheet->cancel(); }, Qt::QueuedConnection);
        });
    }
    layout->addStretch();
    if (m_step != Step::Name && m_step != Step::Finished) {
        auto *back = new QPushButton(QVTBudgetText::localized("Go Back"), m_buttonBar);
        back->setObjectName(QStringLiteral("backButton"));
        layout->addWidget(back);
        connect(back, &QPushButton::clicked, this, &QVTNewBudgetAssistantStepViewController::goBack);
    }
    m_nextButton = new QPushButton(m_step == Step::Finished ? QVTBudgetText::localized("Done") : QVTBudgetText::localized("Continue"),
                                   m_buttonBar);
    m_nextButton->setObjectName(m_step == Step::Finished ? QStringLiteral("doneButton") : QStringLiteral("nextButton"));
    m_nextButton->setDefault(true);
    // This is the state when the bar is made; on the name step the text field's handler keeps it
    // up to date afterwards.
    m_nextButton->setEnabled(m_session->nextEnabled());
    layout->addWidget(m_nextButton);
    connect(m_nextButton, &QPushButton::clicked, this, [this] {
        // One button serves both cases: it moves on from every step but the last, where it ends
        // the sheet, queued for the same reason as Cancel.
        if (m_step != Step::Finished) {
            next();
        } else if (m_sheet) {
            QMetaObject::invokeMethod(m_sheet, [sheet = m_sheet] { if (sheet) sheet->done(); }, Qt::QueuedConnection);
        }
    });
    return m_buttonBar;
}

void QVTNewBudgetAssistantStepViewController::next()
{
    // A late click on a page the session has already left must not move the session a second time.
    if (!m_sheet || m_session->step() != m_step)
        return;
    // The name step alone sets m_commit; the other steps write each edit to the session's data as
    // it is made. It has to run before the session moves, since the session moves on with the
    // values it holds.
    if (m_commit)
        m_commit();
    mirvo::Error error;
    if (!m_session->next(&error)) {
        // A failure that leaves the session at this step is shown here and the page stays open. A
        // failure that still moved the session falls through, and the page pushed next reports it.
        if (m_session->step() == m_step) {
            QMessageBox::warning(m_sheet, QVTBudgetText::localized("The budget could not be made"), error.localizedDescription());
            return;
        }
    }
    // The last step shows what the creation gave, success or not.
    m_sheet->pushViewController(std::make_unique<QVTNewBudgetAssistantStepViewController>(m_session, *m_sheet));
}

void QVTNewBudgetAssistantStepViewController::goBack()
{
    if (!m_sheet || m_session->step() != m_step)
        return;
    // The session moves first, because the page uncovered by the pop ignores its buttons unless
    // the session is at its step. The pop comes last: the sheet was given this controller as a
    // unique_ptr and may destroy it there.
    m_session->goBack();
    m_sheet->popViewController();
}

QWidget *QVTNewBudgetAssistantStepViewController::makeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("budgetAssistantStep%1").arg(int(m_step)));
    auto *layout = new QVBoxLayout(view);
    // Some connections below capture this reference, so it must go on naming the same object while
    // the widgets exist; m_session keeps the session alive for that.
    QVTBudgetSetupInfo &setup = m_session->budgetSetupInfo();
    switch (m_step) {
    case Step::Name: {
        layout->addWidget(heading(QVTBudgetText::localized("Name Your Budget"), view));
        auto *form = new QFormLayout;
        auto *name = new QLineEdit(m_session->budgetName(), view);
        name->setObjectName(QStringLiteral("budgetName"));
        auto *currency = new QComboBox(view);
        currency->setObjectName(QStringLiteral("currency"));
        for (const QVTCurrencyInfo &info : QVTCurrencyInfo::commonCurrencyInfos())
            currency->addItem(QStringLiteral("%1 (%2)").arg(info.name, info.code), info.code);
        // A currency that is not among the common ones gives index -1, which leaves the pop-up
        // without a choice.
        currency->setCurrentIndex(currency->findData(m_session->currencyInfo().code));
        auto *period = new QComboBox(view);
        period->setObjectName(QStringLiteral("budgetPeriod"));
        // The type is stored as qint64 and looked up as qint64, so that findData compares values
        // of the same type.
        for (const auto &[title, type] : rowPeriodChoices())
            period->addItem(QVTBudgetText::localized(title), qint64(type));
        // The index is set before the handler is connected, so showing the stored period does not
        // count as choosing one.
        period->setCurrentIndex(period->findData(qint64(m_session->budgetPeriod())));
        form->addRow(QVTBudgetText::localized("Name:"), name);
        form->addRow(QVTBudgetText::localized("Currency:"), currency);
        form->addRow(QVTBudgetText::localized("Period:"), period);
        layout->addLayout(form);
        auto *start = new QLabel(m_session->startDescription(), view);
        start->setObjectName(QStringLiteral("startDescription"));
        start->setWordWrap(true);
        layout->addWidget(start);
        // The start follows the period chosen.
        connect(period, &QComboBox::currentIndexChanged, this, [this, period, start] {
            m_session->setBudgetPeriod(QVTFCalendarIntervalType(period->currentData().toLongLong()));
            start->setText(m_session->startDescription());
        });
        connect(name, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_session->setBudgetName(text);
            // The view can exist before the button bar has been asked for, and then there is no
            // button to update.
            if (m_nextButton)
                m_nextButton->setEnabled(m_session->nextEnabled());
        });
        // The closure points at this view's pop-ups, so it may run only while this view exists;
        // building the view again replaces it. The currency is written here and not when it is
        // chosen, and if no common currency matches the code, the session keeps the one it has.
        m_commit = [this, currency, period] {
            if (const QVTCurrencyInfo *info = QVTCurrencyInfo::commonCurrencyInfoForCode(currency->currentData().toString()))
                m_session->setCurrencyInfo(*info);
            m_session->setBudgetPeriod(QVTFCalendarIntervalType(period->currentData().toLongLong()));
        };
        break;
    }
    case Step::SourceAccounts: {
        layout->addWidget(heading(QVTBudgetText::localized("Choose the Accounts of Your Budget"), view));
        QVTAccountsPackage *pad = setup.scratchPadAccountsPackage();
        // Without a package the list is empty, and the table shows its titles with no rows.
        const QList<QVTPrimaryAccount *> accounts = pad ? pad->orderedActiveSourceAccounts() : QList<QVTPrimaryAccount *>();
        auto *table = new QTableWidget(int(accounts.size()), 2, view);
        table->setObjectName(QStringLiteral("sourceAccounts"));
        table->setHorizontalHeaderLabels({QVTBudgetText::localized("Account"), QVTBudgetText::localized("Balance")});
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int row = 0; row < accounts.size(); ++row) {
            QVTPrimaryAccount *account = accounts.at(row);
            auto *name = new QTableWidgetItem(account->name());
            name->setFlags((name->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
            // The ticks are set before itemChanged is connected below, so filling the table does
            // not write back to the setup.
            name->setCheckState(setup.budgetAccounts().contains(account) ? Qt::Checked : Qt::Unchecked);
            table->setItem(row, 0, name);
            // Each account's balance in its own currency.
            const QVTCurrency *currency = account->currency();
            // An account without a currency shows its balance as a plain number.
            auto *balance = new QTableWidgetItem(currency ? currency->currencyFormatter().stringFromNumber(account->totalBalance())
                                                          : account->totalBalance().toString());
            balance->setFlags(balance->flags() & ~Qt::ItemIsEditable);
            balance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, 1, balance);
        }
        // The captured list ties table row to account by position, so the table must keep the
        // order in which it was filled. Only the first column carries a tick; changes elsewhere
        // are ignored.
        connect(table, &QTableWidget::itemChanged, this, [&setup, accounts](QTableWidgetItem *item) {
            if (item->column() == 0 && item->row() >= 0 && item->row() < accounts.size())
                setup.setAccountIsBudgetAccount(accounts.at(item->row()), item->checkState() == Qt::Checked);
        });
        layout->addWidget(table, 1);
        break;
    }
    case Step::Income:
    case Step::Expense:
    case Step::StartingCash: {
        layout->addWidget(heading(m_session->title(), view));
        const bool cash = m_step == Step::StartingCash;
        if (!cash) {
            auto *estimate = new QLabel(m_session->estimateDescription(), view);
            estimate->setObjectName(QStringLiteral("estimateDescription"));
            estimate->setWordWrap(true);
            layout->addWidget(estimate);
        }
        // Table row n stands for rows[n] in all the handlers below, so the table must not be
        // sorted or given other rows. The handlers hold copies of the list, but edits go through
        // its elements to the rows themselves.
        const QList<QVTBudgetSetupInfo::Row> rows = cash ? m_session->budgetInfos() : m_session->categories();
        // Planning: category, amount, its period, and what that makes per
        // budget period. Starting cash: category, amount, starting cash.
        const int amountColumn = cash ? 2 : 1;
        // When planning, column 1 is editable, 2 holds the period pop-up and 3 is calculated. For
        // starting cash, column 1 is read-only and column 2 is editable.
        auto *table = new QTableWidget(int(rows.size()), cash ? 3 : 4, view);
        table->setObjectName(QStringLiteral("tableView"));
        const QString perPeriod = QVTBudgetText::format(QVTBudgetText::localized("Per %@"), {m_session->periodUnitName()});
        table->setHorizontalHeaderLabels(cash ? QStringList{QVTBudgetText::localized("Category"), QVTBudgetText::localized("Amount"),
                                                            QVTBudgetText::localized("Starting Cash")}
                                              : QStringList{QVTBudgetText::localized("Category"), QVTBudgetText::localized("Amount"),
                                                            QVTBudgetText::localized("Every"), perPeriod});
        // The category takes the room; amounts, pop-ups and their titles fit their longest value.
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // The call above sets the mode of all columns, so the exception for the category has to
        // come after it.
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table->verticalHeader()->hide();
        const auto readOnly = [](const QString &text) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        // The cells are filled before cellChanged is connected, so none of these amounts is taken
        // for an edit.
        for (int row = 0; row < rows.size(); ++row) {
            auto *name = new QTableWidgetItem(rows[row]->account() ? rows[row]->account()->fullName() : QString());
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            table->setItem(row, 0, name);
            auto *amount = new QTableWidgetItem(m_session->currencyText(cash ? rows[row]->startingAvailableCash() : rows[row]->amount()));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, amountColumn, amount);
            if (cash)
                table->setItem(row, 1, readOnly(m_session->currencyText(rows[row]->amount())));
            else
                table->setItem(row, 3, readOnly(m_session->currencyText(rows[row]->amountInBugetPeriod())));
        }
        layout->addWidget(table, 1);
        auto *unread = new QLabel(view);
        unread->setObjectName(QStringLiteral("amountError"));
        unread->setStyleSheet(QStringLiteral("color: #b00020"));
        unread->hide();
        layout->addWidget(unread);
        auto *total = new QLabel(m_session->totalDescription(), view);
        total->setObjectName(QStringLiteral("totalDescription"));
        auto *available = new QLabel(m_session->avalibleDescription(), view);
        available->setObjectName(QStringLiteral("avalibleDescription"));
        // The row's own cells and the totals after a change of its amount or period.
        const auto refreshRow = [this, rows, table, total, available, cash, amountColumn](int row) {
            // Setting the text would otherwise emit cellChanged, and the edit handler would read
            // the formatted amount back as if it had been typed.
            const QSignalBlocker quiet(table);
            table->item(row, amountColumn)->setText(m_session->currencyText(cash ? rows[row]->startingAvailableCash() : rows[row]->amount()));
            if (cash)
                return;
            table->item(row, 3)->setText(m_session->currencyText(rows[row]->amountInBugetPeriod()));
            // The totals have to be recalculated before their descriptions are read, or the labels
            // would show the sums from before the edit.
            m_session->budgetSetupInfo().recalculateTotals();
            total->setText(m_session->totalDescription());
            available->setText(m_session->avalibleDescription());
        };
        // Each planning row chooses its own period; "None" leaves the row
        // out of the budget and so clears its amount.
        for (int row = 0; !cash && row < rows.size(); ++row) {
            auto *period = new QComboBox(table);
            period->setObjectName(QStringLiteral("rowPeriod"));
            period->addItem(QVTBudgetText::localized("None"), qint64(-1));
            for (const auto &[title, type] : rowPeriodChoices())
                period->addItem(QVTBudgetText::localized(title), qint64(type));
            // The choices are None at 0, Weekly at 1, Every Two Weeks at 2, Monthly at 3 and so
            // on. A period not in the list gives -1 from findData, which max turns into 0, so the
            // row shows None. The handler is connected afterwards, so this does not change the
            // row.
            period->setCurrentIndex(std::max(0, period->findData(qint64(rows[row]->period()))));
            table->setCellWidget(row, 2, period);
            connect(period, &QComboBox::currentIndexChanged, this, [rows, row, period, refreshRow] {
                // The row takes the period first, since refreshRow then reads back both the amount
                // and the amount per budget period that follow from it.
                rows[row]->setPeriod(qint32(period->currentData().toLongLong()));
                refreshRow(row);
            });
        }
        if (cash) {
            auto *box = new QCheckBox(m_session->checkBoxTitle(), view);
            box->setObjectName(QStringLiteral("startingCashOptionsCheckBoxButton"));
            // Ticked: the transactions since the start reduce the envelopes (the flag off).
            box->setChecked(!setup.openBalancesBasedOnToday());
            connect(box, &QCheckBox::toggled, this, [&setup](bool on) { setup.setOpenBalancesBasedOnToday(!on); });
            layout->addWidget(box);
            // The two labels are made for this step too because refreshRow captures them. They are
            // children of the view but in no layout, so they must be hidden or they would appear
            // over the other widgets.
            total->hide();
            available->hide();
        } else {
            layout->addWidget(total);
            layout->addWidget(available);
        }
        connect(table, &QTableWidget::cellChanged, this,
                [this, rows, cash, table, unread, refreshRow, amountColumn](int row, int column) {
                    // The signal comes for a change in any cell, while only the amount column is
                    // typed into: column 2 for starting cash, column 1 when planning.
                    if (column != amountColumn || row < 0 || row >= rows.size())
                        return;
                    const QString text = table->item(row, column)->text();
                    std::optional<Decimal> amount;
                    // The result tells whether the text could be read, apart from the amount
                    // itself, which may still be empty and is passed to the row as it is.
                    if (!m_session->amountFromText(text, &amount)) {
                        // Unreadable text changes nothing and says so.
                        unread->setText(QVTBudgetText::format(QVTBudgetText::localized("“%@” is not an amount."), {text.trimmed()}));
                        unread->show();
                        // This puts the row's stored amount back in place of the text that could
                        // not be read; the message keeps the typed text in view.
                        refreshRow(row);
                        return;
                    }
                    unread->hide();
                    if (cash) {
                        rows[row]->setStartingAvailableCash(amount);
                    } else {
                        rows[row]->setAmount(amount);
                        // An amount given to an unplanned row takes the budget's period.
                        if (auto *period = qobject_cast<QComboBox *>(table->cellWidget(row, 2))) {
                            // The pop-up only follows the row here. Unblocked, its handler would
                            // set the period on the row again and refresh it an extra time.
                            const QSignalBlocker quiet(period);
                            period->setCurrentIndex(std::max(0, period->findData(qint64(rows[row]->period()))));
                        }
                    }
                    // The row is refreshed last, which also replaces the typed text with the
                    // amount in the session's format.
                    refreshRow(row);
                });
        break;
    }
    case Step::Finished: {
        // This page is reached after success and after failure; whether the session holds a budget
        // decides which texts are shown.
        const bool made = m_session->finishedBudget();
        layout->addWidget(heading(made ? QVTBudgetText::localized("Your Budget Is Ready")
                                       : QVTBudgetText::localized("The Budget Could Not Be Made"),
                                  view));
        auto *text = new QLabel(made ? QVTBudgetText::localized("Press Done to see it.") : m_session->finishError().localizedDescription(),
                                view);
        text->setObjectName(QStringLiteral("finishedText"));
        text->setWordWrap(true);
        layout->addWidget(text);
        layout->addStretch(1);
        break;
    }
    }
    return view;
}

// The assistant returned deletes itself when it closes, so a caller that keeps the pointer must
// not use it after that. The choice of budget comes back through select, not through the return
// value.
QVTAssistantWindowController *qvtMakeNewBudget(QWidget *window, QVTAccountsPackage &package, std::function<void(QVTBudget *)> select,
                                               QVTNewBudgetAssistantSession::Clock clock)
{
    // An empty function cannot be called, so a caller that gives no clock gets the current time.
    if (!clock)
        clock = [] { return QDateTime::currentDateTime(); };
    auto *assistant = new QVTAssistantWindowController(window);
    assistant->setAttribute(Qt::WA_DeleteOnClose);
    auto session = std::make_shared<QVTNewBudgetAssistantSession>(package, std::move(clock));
    assistant->setRepresentedObject(session);
    assistant->pushViewController(std::make_unique<QVTNewBudgetAssistantStepViewController>(session, *assistant));
    // The closure holds its own share of the session, so the result can still be read when the
    // sheet ends. An end with another code, or after a creation that failed and left no budget,
    // does not call select; select itself may be empty.
    assistant->beginSheetModalForWindow(window, [session, select = std::move(select)](QVTAssistantWindowController &, qint64 code) {
        if (code == 1 && session->finishedBudget() && select)
            select(session->finishedBudget());
    });
    return assistant;
}
