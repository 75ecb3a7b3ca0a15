/*
 * Shows assets, liabilities and net worth with the next schedules below them. recalcValues needs
 * both a package and a base currency, so whichever is set last starts the first background run.
 * The run's end reaches summaryCalculationOperationDidFinish on the main thread, which stores the
 * totals and the rates they lack, reads the schedules anew and passes both to the two methods that
 * fill the widgets. These methods read stored members alone, so they can be called at any time and
 * do nothing until view has built the widgets.
 */
#include "QVTMainSummaryAuxiliaryViewController.h"

#include "QVTSummaryCalculationOperation.h"
#include "QVTUpcomingTransactions.h"

#include "base/QVTFNumberFormatter.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

using mirvo::Decimal;

QVTMainSummaryAuxiliaryViewController::QVTMainSummaryAuxiliaryViewController() = default;

QVTMainSummaryAuxiliaryViewController::~QVTMainSummaryAuxiliaryViewController()
{
    delete m_view;
}

QString QVTMainSummaryAuxiliaryViewController::topBarButtonTitleForMainAuxiliaryViewController() const
{
    return qvtLocalizedString(QStringLiteral("Summary"));
}

QWidget *QVTMainSummaryAuxiliaryViewController::view()
{
    if (m_view)
        return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("QVTMainSummaryAuxiliaryView"));
    auto *layout = new QGridLayout(m_view);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setVerticalSpacing(3);
    // The title goes in column 0 and the figure spans columns 1 and 2, so the figures reach as far
    // right as the schedule buttons in column 2. The title doubles as the key for the translation.
    const auto addTotal = [&](int row, const char *title, const char *name) {
        auto *label = new QLabel(qvtLocalizedString(QString::fromLatin1(title)), m_view);
        // A figure of many digits is cut rather than widening the pane;
        // one of a household's size (ten digits, sign and symbol) shows whole.
        auto *field = new QVTMElidingLabel(m_view);
        field->setWholeUpTo(13);
        field->setObjectName(QString::fromLatin1(name));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1, 1, 2);
        return field;
    };
    m_totalAssetsField = addTotal(0, "Total Assets:", "totalAssetsField");
    m_totalLiabilitiesField = addTotal(1, "Total Liabilities:", "totalLiabilitiesField");
    m_sumTotalField = addTotal(2, "Net Worth:", "sumTotalField");
    QFont bold = m_sumTotalField->font();
    bold.setBold(true);
    m_sumTotalField->setFont(bold);
    m_missingRatesNote = new QLabel(m_view);
    m_missingRatesNote->setObjectName(QStringLiteral("missingRatesNote"));
    m_missingRatesNote->setWordWrap(true);
    m_missingRatesNote->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_missingRatesNote, 3, 0, 1, 3);
    auto *upcoming = new QLabel(qvtLocalizedString(QStringLiteral("Upcoming")), m_view);
    upcoming->setFont(bold);
    layout->addWidget(upcoming, 4, 0, 1, 3);
    for (int line = 0; line < 3; ++line) {
        m_lines[std::size_t(line)] = new QLabel(m_view);
        m_lines[std::size_t(line)]->setObjectName(QStringLiteral("scheduledTranTextField%1").arg(line + 1));
        m_buttons[std::size_t(line)] = new QToolButton(m_view);
        m_buttons[std::size_t(line)]->setObjectName(QStringLiteral("scheduledTranButton%1").arg(line + 1));
        m_buttons[std::size_t(line)]->setArrowType(Qt::RightArrow);
        m_buttons[std::size_t(line)]->setAutoRaise(true);
        // The line is captured by value, since the loop variable is gone by the time the button is
        // clicked.
        connect(m_buttons[std::size_t(line)], &QToolButton::clicked, this, [this, line] { goToScheduledTran(line); });
        layout->addWidget(m_lines[std::size_t(line)], 5 + line, 0, 1, 2);
        layout->addWidget(m_buttons[std::size_t(line)], 5 + line, 2);
    }
    // Row 8 is empty and takes the spare height, which keeps the rows above it together at the
    // top.
    layout->setRowStretch(8, 1);
    layout->setColumnStretch(1, 1);
    refreshCurrencyFormatters();
    updateUpcomingTransactionFields();
    return m_view;
}

void QVTMainSummaryAuxiliaryViewController::setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package)
{
    if (package == m_accountsPackage)
        return;
    m_didSave = {};
    m_accountsPackage = package;
    // The list holds plain pointers found through the old package, so it must not outlast the
    // change.
    m_upcomingTransactions.clear();
    if (!package) {
        // Without a package the currency is dropped too. A later package therefore starts no run
        // until setBaseCurrency has been called again.
        m_baseCurrency = nullptr;
        return;
    }
    m_didSave = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), package.get(), this,
        [this](const mirvo::Notification &) { recalcValues(); });
    recalcValues();
}

void QVTMainSummaryAuxiliaryViewController::setBaseCurrency(QVTCurrency *currency)
{
    m_baseCurrency = currency;
    refreshCurrencyFormatters();
    recalcValues();
}

void QVTMainSummaryAuxiliaryViewController::refreshCurrencyFormatters()
{
    if (!m_totalAssetsField)
        return;
    // Net worth rests on both totals, so it lacks the rates that either lacks. If a rate is
    // missing for a liability alone, the liabilities and the net worth are marked and the assets
    // are not. The union is made on a copy, which leaves the two stored sets apart.
    QVTMissingExchangeRates either = m_missingInAssets;
    either.unite(m_missingInLiabilities);
    const QString note = either.note();
    // Each figure is marked for the rates it lacks.
    const auto show = [this](QVTMElidingLabel *field, const Decimal &amount, const QVTMissingExchangeRates &missing) {
        // Until a base currency is set there is no formatter, and the plain number is shown.
        field->setText(missing.markedFigure(
            m_baseCurrency ? m_baseCurrency->currencyFormatter().stringFromNumber(amount) : amount.toString()));
        field->setNote(missing.note());
    };
    show(m_totalAssetsField, m_totalAssets, m_missingInAssets);
    show(m_totalLiabilitiesField, m_totalLiabilities, m_missingInLiabilities);
    show(m_sumTotalField, m_sumTotal, either);
    m_missingRatesNote->setText(note);
    m_missingRatesNote->setVisible(!note.isEmpty());
}

void QVTMainSummaryAuxiliaryViewController::recalcValues()
{
    // mayStart comes first, as it also records the request while a run is under way; didFinish
    // then asks for one more run, however many requests came.
    if (!m_runs.mayStart() || !m_baseCurrency || !m_accountsPackage)
        return;
    // The operation is given the currency's ID rather than the pointer kept here.
    auto operation = std::make_shared<QVTSummaryCalculationOperation>(m_accountsPackage, m_baseCurrency->uniqueID());
    m_runs.start<QVTSummaryCalculationOperation>(
        QVTSummaryCalculationOperation::summaryQueue(), operation,
        [this](const std::shared_ptr<QVTSummaryCalculationOperation> &finished) {
            summaryCalculationOperationDidFinish(finished);
        });
}

void QVTMainSummaryAuxiliaryViewController::summaryCalculationOperationDidFinish(
    const std::shared_ptr<QVTSummaryCalculationOperation> &operation)
{
    // Only a complete run replaces the figures; a failed one keeps the last.
    if (operation->isComplete()) {
        m_totalAssets = operation->totalAssets();
        m_totalLiabilities = operation->totalLiabilities();
        // The net worth is optional in the result; when it has no value, the last one stays.
        m_sumTotal = operation->sumTotal().value_or(m_sumTotal);
        m_missingInAssets = operation->missingExchangeRatesOfAssets();
        m_missingInLiabilities = operation->missingExchangeRatesOfLiabilities();
        refreshCurrencyFormatters();
    }
    // The schedules are not part of the operation's result. They are read here after every run, so
    // a failed one still refreshes them.
    m_upcomingTransactions = QVTUpcomingTransactions::upcomingTransactions(m_accountsPackage.get());
    updateUpcomingTransactionFields();
    // didFinish lowers the count before the signal, so a listener that asks for outstanding runs
    // no longer finds this one.
    const bool again = m_runs.didFinish(operation.get());
    Q_EMIT calculationDidFinish();
    if (again)
        recalcValues();
}

QString QVTMainSummaryAuxiliaryViewController::summaryOfScheduledTransaction(QVTScheduleMatchTemplate *schedule)
{
    return QVTUpcomingTransactions::summaryOfScheduledTransaction(schedule);
}

void QVTMainSummaryAuxiliaryViewController::updateUpcomingTransactionFields()
{
    if (!m_lines[0])
        return;
    // All three lines are emptied first, so that a shorter list leaves no old text or button
    // behind.
    for (int line = 0; line < 3; ++line) {
        m_lines[std::size_t(line)]->clear();
        m_buttons[std::size_t(line)]->setVisible(false);
    }
    for (qsizetype line = 0; line < m_upcomingTransactions.size() && line < 3; ++line) {
        m_lines[std::size_t(line)]->setText(summaryOfScheduledTransaction(m_upcomingTransactions[line]));
        m_lines[std::size_t(line)]->setForegroundRole(QPalette::WindowText);
        m_buttons[std::size_t(line)]->setVisible(true);
    }
    // The heading never stands alone: without schedules it says so.
    if (m_upcomingTransactions.isEmpty()) {
        m_lines[0]->setText(qvtLocalizedString(QStringLiteral("No upcoming transactions")));
        m_lines[0]->setForegroundRole(QPalette::PlaceholderText);
    }
}

void QVTMainSummaryAuxiliaryViewController::goToScheduledTran(int line)
{
    // The list can be shorter than the three buttons, so its size is the limit. The displayer is
    // checked as well, because calling an empty std::function throws.
    if (line < 0 || line >= m_upcomingTransactions.size() || !m_displayer)
        return;
    m_displayer(m_upcomingTransactions[line]->transactionTemplate());
}
