#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace mirvo {
class UserDefaults;
}
class QVTAccountsPackage;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTScheduleMatchTemplate;

// The user default that keeps the sheet's filter: 1 lists only due schedules.
inline constexpr auto kScheduledTransactionsConfirmFilterKey = "ScheduledTransactionsConfirmFilter";

// What the confirmation sheet decides without a widget: the proposed rows,
// posted into a scratch pad of the document so the document changes only
// when the user posts or skips; editing, posting, skipping and the choice
// of what to print for the rows. Main thread only.
class QVTScheduledTransactionsConfirmation
{
public:
    // Copies a row's transaction onto the document's new one (the
    // accounts package's copy; tests put a failing one in its place).
    using CopyTransaction = std::function<bool(QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error)>;

    // Reads the filter default, or writes 1 when it is missing and follows
    // the value it wrote: the user asked for reminders, so the first sheet
    // shows what is due like every later one.
    QVTScheduledTransactionsConfirmation(std::shared_ptr<QVTAccountsPackage> package, mirvo::UserDefaults &defaults);
    ~QVTScheduledTransactionsConfirmation();
    QVTScheduledTransactionsConfirmation(const QVTScheduledTransactionsConfirmation &) = delete;
    QVTScheduledTransactionsConfirmation &operator=(const QVTScheduledTransactionsConfirmation &) = delete;

    QVTAccountsPackage *accountsPackage() const { return m_package.get(); }
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPad.get(); }

    bool onlyShowOverdue() const { return m_onlyShowOverdue; }
    // The filter control: changes the list, never the user default.
    void setOnlyShowOverdue(bool onlyShowOverdue) { m_onlyShowOverdue = onlyShowOverdue; }

    // A new scratch pad and its rows: for each schedule (due at `now`, or
    // every one) its next occurrence, then every further one up to `now`.
    void setupLineItems(const QDateTime &now);

    // What a save of the document that this confirmation did not make
    // means for the rows: each row shows its template as saved, so rows
    // proposed from a template or schedule that changed since (or is gone),
    // and schedules listed anew, are proposed again; a row the person
    // changed, or is changing, stays theirs.
    enum class Follow { Unchanged, RowsChanged, ProposeAll };
    // ProposeAll asks the caller for setupLineItems: nothing of the rows is
    // the person's, and a new scratch pad holds no proposal of the old.
    Follow followSavedDocument(bool rowBeingEdited);

    // The rows in the scratch pad, in the order shown.
    const QList<QVTLineItem *> &visibleLineItems() const { return m_rows; }
    // The document's schedule of a row (null when it is gone).
    QVTScheduleMatchTemplate *scheduleForLineItem(const QVTLineItem *row) const;
    // The date the schedule proposed for a row, whatever the user made of
    // the row's own date.
    QDateTime occurrenceDateForLineItem(const QVTLineItem *row) const;

    // The row's amount in its account, the other side balancing; only the
    // scratch pad changes.
    bool setAmountOfLineItem(QVTLineItem *row, const mirvo::Decimal &amount, mirvo::Error *error);

    struct Outcome {
        // The new transactions' line items in the document, one per posted row.
        QList<QVTLineItem *> posted;
        // One per row that could not be posted: it stays listed and its
        // schedule where it was.
        QList<mirvo::Error> rowErrors;
        mirvo::Error saveError;
        // The first calendar event that could not be saved, once for all rows.
        mirvo::Error calendarError;
    };
    // Posts the rows in the order given into the document, moves their
    // schedules on, drops the posted rows from the list and saves.
    Outcome postLineItems(const QList<QVTLineItem *> &rows);
    // Moves the rows' schedules on without posting, drops the rows, saves.
    Outcome skipLineItems(const QList<QVTLineItem *> &rows);

    // Printing checks for rows.
    struct CheckPrinting {
        enum class Kind { Nothing, MultipleAccounts, Print };
        Kind kind = Kind::Nothing;
        QString messageText;
        QString informativeText;
        QVTPrimaryAccount *account = nullptr; // of the scratch pad
        QList<QVTLineItem *> lineItems;       // the rows of the account, in order
    };
    static CheckPrinting checkPrintingForLineItems(const QList<QVTLineItem *> &rows);

    void setCopyTransaction(CopyTransaction copy) { m_copy = std::move(copy); }

private:
    struct RowSource {
        QString scheduleID;
        QDateTime occurrence;
        // The row as proposed: when it reads otherwise, the person changed it.
        QString proposed;
    };
    // What a posting reads of a schedule and its template, as text.
    static QString savedStateOf(const QVTScheduleMatchTemplate &schedule);
    static QString stateOfRow(const QVTLineItem &row);
    bool rowIsChangedByThePerson(const QVTLineItem *row) const;
    // The ids of the schedules the list would show now.
    QList<QString> listedScheduleIDs() const;
    // Moves the document's schedule on while its next date is at or before
    // the occurrence: an occurrence skipped over on the way counts as a
    // step, and one already behind the schedule leaves it where it is.
    void moveScheduleOn(QVTScheduleMatchTemplate *schedule, const QDateTime &occurrence, QVTLineItem *posted);
    QVTLineItem *postOne(QVTLineItem *row, mirvo::Error *error);
    // Posts the schedule's counterpart in the scratch pad: its next
    // occurrence, then every further one up to the build's time. The rows
    // are recorded as the schedule's, not yet listed.
    QList<QVTLineItem *> proposeRowsOfSchedule(QVTScheduleMatchTemplate *schedule);
    // The schedules of those ids that have no row left and that the list
    // shows get their rows again, from where each now stands.
    void proposeAgain(const QList<QString> &scheduleIDs);
    void dropRows(const QList<QVTLineItem *> &rows);

    std::shared_ptr<QVTAccountsPackage> m_package;
    std::shared_ptr<QVTAccountsPackage> m_scratchPad;
    bool m_onlyShowOverdue = true;
    // When the list was built: rows are proposed up to then.
    QDateTime m_builtAt;
    QList<QVTLineItem *> m_rows;
    // Each row's line item id → where it came from.
    QHash<QString, RowSource> m_sources;
    // Each schedule the list shows (rows or none) → its saved state as its
    // rows were proposed.
    QHash<QString, QString> m_proposedFrom;
    // Posting or skipping: the saves are this confirmation's own.
    bool m_acting = false;
    CopyTransaction m_copy;
};
