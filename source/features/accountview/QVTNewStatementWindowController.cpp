/*
 * Runs a dialog over a set of statement attributes that hold the real values; the controls only
 * show them and are read back on OK. The constructor fills the attributes first, then builds the
 * controls and shows the values in them. OK goes through takeFieldValues, createStatement and
 * endSheet, while Cancel goes straight to endSheet, the one place that closes the dialog and calls
 * the callback. Days and instants are converted in the attributes' calendar, and amounts are shown
 * and read with the same currency formatter.
 */
#include "QVTNewStatementWindowController.h"

#include "QVTUserInteraction.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "windows/QVTWindowTitleRoom.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using mirvo::CalendarUnit;
using mirvo::Decimal;

namespace {

// The package's calendar decides which day an instant falls on; without an account or a package
// the current calendar stands in.
mirvo::Calendar calendarOf(QVTPrimaryAccount *account)
{
    QVTAccountsPackage *package = account ? account->accountsPackage() : nullptr;
    return package ? package->packageCalendar() : mirvo::Calendar::current();
}

} // namespace

QVTNewStatementWindowController::QVTNewStatementWindowController(QVTPrimaryAccount *account, const QDateTime &now)
    : m_attributes(account, calendarOf(account), now)
{
    setObjectName(QStringLiteral("newStatementSheet"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("New Statement")));
    // Comes after m_attributes is made, as loadWindow ends by showing its values.
    loadWindow();
    // Narrow as its fields are, the frame shows the title whole ("Neuer Kontoauszug").
    QVTWindowTitleRoom::keep(this);
}

QVTNewStatementWindowController::~QVTNewStatementWindowController() = default;

void QVTNewStatementWindowController::loadWindow()
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(qvtLocalizedString(QStringLiteral("Enter the period and the balances of the statement.")), this);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto *form = new QFormLayout;
    auto makeDateControl = [this](const char *name) {
        auto *control = new QDateEdit(this);
        control->setObjectName(QString::fromLatin1(name));
        control->setCalendarPopup(true);
        // The locale decides only how a day is written; which day it is comes from dayOf.
        control->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        return control;
    };
    auto makeBalanceField = [this](const char *name) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setAlignment(Qt::AlignRight);
        return field;
    };
    m_startDateControl = makeDateControl("startDateControl");
    m_endDateControl = makeDateControl("endDateControl");
    m_startBalanceField = makeBalanceField("startBalanceField");
    m_endBalanceField = makeBalanceField("endBalanceField");
    form->addRow(qvtLocalizedString(QStringLiteral("Start Date:")), m_startDateControl);
    form->addRow(qvtLocalizedString(QStringLiteral("End Date:")), m_endDateControl);
    form->addRow(qvtLocalizedString(QStringLiteral("Opening Balance:")), m_startBalanceField);
    form->addRow(qvtLocalizedString(QStringLiteral("Closing Balance:")), m_endBalanceField);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(qvtLocalizedString(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    m_okButton = buttons->addButton(qvtLocalizedString(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    // Wired to ok() rather than to accept(), so that a refused field can leave the dialog open.
    connect(m_okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    layout->addWidget(buttons);
    // Must stay last: it writes to all four controls, which have to exist by then.
    showValues();
}

// Null without an account or a currency; both showValues and takeFieldValues then fall back to
// Decimal's own text form. They must keep using the same formatter, or a balance shown would not
// read back.
const QVTFNumberFormatter *QVTNewStatementWindowController::currencyFormatter() const
{
    const QVTPrimaryAccount *account = primaryAccount();
    const QVTCurrency *currency = account ? account->currency() : nullptr;
    return currency ? &currency->currencyFormatter() : nullptr;
}

QDate QVTNewStatementWindowController::dayOf(const QDateTime &date) const
{
    // The null day returned here equals no date a control can hold, so takeFieldValues then stores
    // the control's date.
    if (!date.isValid())
        return {};
    // The calendar splits the instant, not QDateTime::date(), which would use the time zone of the
    // QDateTime and could give the neighbouring day.
    const mirvo::DateComponents parts =
        m_attributes.calendar().components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, date);
    return QDate(int(parts.year.value_or(1)), int(parts.month.value_or(1)), int(parts.day.value_or(1)));
}

// The way back from dayOf: only year, month and day are set, so the time of day of an earlier
// instant is lost. takeFieldValues therefore calls it for changed days only.
QDateTime QVTNewStatementWindowController::midnightOf(const QDate &day) const
{
    mirvo::DateComponents parts;
    parts.year = day.year();
    parts.month = day.month();
    parts.day = day.day();
    return m_attributes.calendar().dateFromComponents(parts);
}

// Writes all four controls from the attributes, replacing whatever was typed but not yet taken.
// Each public setter ends with it.
void QVTNewStatementWindowController::showValues()
{
    const QVTFNumberFormatter *formatter = currencyFormatter();
    auto text = [formatter](const std::optional<Decimal> &value) {
        // No balance shows as an empty field, not as zero, and takeFieldValues reads an empty
        // field back as no balance.
        if (!value)
            return QString();
        return formatter ? formatter->stringFromNumber(*value) : value->toString();
    };
    m_startDateControl->setDate(dayOf(startDate()));
    m_endDateControl->setDate(dayOf(endDate()));
    m_startBalanceField->setText(text(startBalance()));
    m_endBalanceField->setText(text(endBalance()));
}

void QVTNewStatementWindowController::setStartDate(const QDateTime &date)
{
    m_attributes.setStartDate(date);
    showValues();
}

void QVTNewStatementWindowController::setEndDate(const QDateTime &date)
{
    m_attributes.setEndDate(date);
    showValues();
}

void QVTNewStatementWindowController::setStartBalance(const std::optional<Decimal> &balance)
{
    m_attributes.setStartBalance(balance);
    showValues();
}

void QVTNewStatementWindowController::setEndBalance(const std::optional<Decimal> &balance)
{
    m_attributes.setEndBalance(balance);
    showValues();
}

// Reads both balances before it stores anything: when one is refused, the attributes stay as they
// were, the field gets the focus with its text selected, and the answer is false. With "100" and
// "abc" typed, the first is read but not stored either.
bool QVTNewStatementWindowController::takeFieldValues()
{
    const QVTFNumberFormatter *formatter = currencyFormatter();
    std::optional<Decimal> balances[2];
    QLineEdit *fields[2] = {m_startBalanceField, m_endBalanceField};
    for (int i = 0; i < 2; ++i) {
        const QString text = fields[i]->text().trimmed();
        if (text.isEmpty())
            continue; // an empty field is no balance
        bool read = false;
        if (formatter) {
            mirvo::Error error;
            read = formatter->getObjectValue(&balances[i], text, nullptr, &error);
        } else {
            // There is no success flag on this path; the test for a missing or NaN value below is
            // what refuses a text.
            balances[i] = Decimal::fromString(text);
            read = true;
        }
        if (!read || !balances[i] || balances[i]->isNaN()) {
            fields[i]->setFocus();
            fields[i]->selectAll();
            return false;
        }
    }
    // A day the user did not change keeps its stored instant.
    if (m_startDateControl->date() != dayOf(startDate()))
        m_attributes.setStartDate(midnightOf(m_startDateControl->date()));
    // The attributes are set directly, as this class's own setStartDate would call showValues and
    // reset this control before its date is read. For the rule on unchanged days: an end stored as
    // 31 March 23:59:59 shows as 31 March, and if left alone stays at 23:59:59 instead of moving
    // to the start of that day.
    if (m_endDateControl->date() != dayOf(endDate()))
        m_attributes.setEndDate(midnightOf(m_endDateControl->date()));
    // Set after the dates, so that the balances in the fields have the last word.
    m_attributes.setStartBalance(balances[0]);
    m_attributes.setEndBalance(balances[1]);
    return true;
}

// Returns at once; the outcome comes through didEnd. A statement left from an earlier run is
// forgotten first, so it cannot be reported for this one.
void QVTNewStatementWindowController::beginSheetModalForWindow(QWidget *window, DidEnd didEnd)
{
    m_didEnd = std::move(didEnd);
    m_createdStatement = nullptr;
    // The flags are passed along because setParent without them resets the window flags, and the
    // dialog would become a plain child inside the window.
    if (window && parentWidget() != window)
        setParent(window, windowFlags() | Qt::Dialog);
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    open();
}

void QVTNewStatementWindowController::ok()
{
    // Nothing has been stored at this point, so the user can correct the field and press OK again.
    if (!takeFieldValues()) {
        QVTUserInteraction::current().beep();
        return;
    }
    createStatement();
    endSheet(QDialog::Accepted);
}

void QVTNewStatementWindowController::cancel()
{
    endSheet(QDialog::Rejected);
}

// QDialog calls this for Escape and for closing the window; going through cancel() makes sure the
// callback is told then too.
void QVTNewStatementWindowController::reject()
{
    cancel();
}

QVTStatement *QVTNewStatementWindowController::createStatement()
{
    // Uses the values in the attributes, not the text in the fields; ok() takes the fields first.
    // On failure the error is presented over this dialog and the result is null.
    mirvo::UserDefaults &defaults = m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(QVTNewStatementAttributes::kPopulateNewStatementOptionKey);
    // Unregistered, the option is the cleared line items, as registered.
    const qint64 option = defaults.objectForKey(key).isValid() ? defaults.integerForKey(key)
                                                               : qint64(QVTNewStatementAttributes::PopulateCleared);
    mirvo::Error error;
    m_createdStatement = m_attributes.createStatement(option, &error);
    if (!m_createdStatement && !error.isNull())
        QVTUserInteraction::current().presentError(error, this);
    return m_createdStatement;
}

void QVTNewStatementWindowController::endSheet(int returnCode)
{
    // Kept in a local, as the dialog and its members may be gone once the callback runs. For the
    // same reason the callback is moved out of m_didEnd before the call, and nothing touches a
    // member after it. A second call finds m_didEnd empty and tells nobody.
    QVTStatement *statement = returnCode == QDialog::Accepted ? m_createdStatement : nullptr;
    if (returnCode != QDialog::Accepted)
        m_createdStatement = nullptr;
    done(returnCode);
    hide();
    // Told once; the delegate may release the sheet in its answer.
    if (DidEnd didEnd = std::exchange(m_didEnd, nullptr))
        didEnd(this, statement);
}
