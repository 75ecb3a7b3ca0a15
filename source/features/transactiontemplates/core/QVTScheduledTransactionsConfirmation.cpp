// The confirmation sheet's rows: proposals made in a scratch pad, posted or
// skipped into the document on the user's word.
#include "QVTScheduledTransactionsConfirmation.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "primary/QVTUniqueBankID.h"
#include "primary/QVTUndoStepName.h"

#include "base/QVTFLogging.h"
#include "calendarstore/CalendarWriteBatch.h"
#include "defaults/UserDefaults.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <algorithm>
#include <QTimeZone>

using mirvo::Decimal;
using mirvo::Error;

namespace {

constexpr auto kConfirmationErrorDomain = "QVTScheduledTransactionsConfirmation";

// Codes in use: 1 for an amount that cannot be used, 2 for an account missing from the document, 3
// for a posting that failed without an error of its own, 4 for a schedule that was deleted.
Error confirmationError(int code, const QString &text)
{
    return Error(QString::fromLatin1(kConfirmationErrorDomain), code, text);
}

// The calendar's refusal in words; what the store said goes to the log.
Error calendarRefusedError(const Error &refused)
{
    QVariantMap info;
    info.insert(QString::fromLatin1(mirvo::kLocalizedDescriptionKey),
                QCoreApplication::translate("ScheduleConfirmation",
                                            "Your calendar did not take the events of the posted transactions."));
    info.insert(QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey),
                QCoreApplication::translate("ScheduleConfirmation",
                                            "The transactions are posted. Your calendar may still show them as they were before."));
    // Domain and code stay those of the store's error, so a caller can still tell the cause; only
    // the wording is replaced.
    return Error(refused.domain(), refused.code(), info);
}

// A pointer can outlive its schedule's place in the document, since posting may delete the
// schedule. Null, marked deleted and detached from its context all count as gone, and null is
// tested first because the others dereference.
bool confirmationScheduleIsGone(const QVTScheduleMatchTemplate *schedule)
{
    return !schedule || schedule->isDeleted() || !schedule->managedObjectContext();
}

QVTTransactionTemplateFeaturePackage *confirmationTemplatesOf(QVTAccountsPackage *package)
{
    return package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
}

// The rows a command posts or skips, their schedules' moves and their
// calendar events are one step of the document's undo: one Undo takes the
// payment back with the schedule's move, so posting again never pays twice.
class ConfirmationUndoStep
{
public:
    // Without a context or an undo manager the pointer is null and the whole object does nothing.
    explicit ConfirmationUndoStep(QVTAccountsPackage &package)
        : m_undo(package.managedObjectContext() ? package.managedObjectContext()->undoManager() : nullptr)
    {
        if (m_undo)
            m_undo->beginUndoGrouping();
    }
    // Closing in the destructor keeps the group balanced on every way out of the command.
    ~ConfirmationUndoStep()
    {
        if (m_undo)
            m_undo->endUndoGrouping();
    }
    // A copy would close the same group a second time.
    ConfirmationUndoStep(const ConfirmationUndoStep &) = delete;
    ConfirmationUndoStep &operator=(const ConfirmationUndoStep &) = delete;

private:
    // Not owned, and read once at construction. postOne() lends the context a temporary manager
    // only when it has none, and then this is null.
    mirvo::UndoManager *m_undo;
};

} // namespace

// Rows do not exist until setupLineItems() runs. m_copy starts as the package's own copy function,
// and postOne() calls through it.
QVTScheduledTransactionsConfirmation::QVTScheduledTransactionsConfirmation(std::shared_ptr<QVTAccountsPackage> package,
                                                                           mirvo::UserDefaults &defaults)
    : m_package(std::move(package)), m_copy(&QVTAccountsPackage::copyTransactionForLineItem)
{
    const QString key = QString::fromLatin1(kScheduledTransactionsConfirmFilterKey);
    if (defaults.objectForKey(key).isValid()) {
        // A stored 1 shows overdue schedules only; any other number shows all. When nothing is
        // stored, 1 is written so that the default is explicit from then on.
        m_onlyShowOverdue = defaults.integerForKey(key) == 1;
    } else {
        defaults.setInteger(1, key);
        m_onlyShowOverdue = true;
    }
    if (m_package)
        m_scratchPad = m_package->makeScratchPadAccountsPackage();
}

QVTScheduledTransactionsConfirmation::~QVTScheduledTransactionsConfirmation()
{
    // The rows point at objects of the scratch pad, so the lists are emptied before it is
    // released.
    m_rows.clear();
    m_sources.clear();
    m_scratchPad.reset();
}

void QVTScheduledTransactionsConfirmation::setupLineItems(const QDateTime &now)
{
    m_rows.clear();
    m_sources.clear();
    m_proposedFrom.clear();
    // A fresh scratch pad discards every earlier proposal, including amounts the person changed.
    // The row pointers into the old one were cleared just above.
    m_scratchPad.reset();
    if (!m_package)
        return;
    m_scratchPad = m_package->makeScratchPadAccountsPackage();
    QVTTransactionTemplateFeaturePackage *documentTemplates = confirmationTemplatesOf(m_package.get());
    QVTTransactionTemplateFeaturePackage *scratchTemplates = confirmationTemplatesOf(m_scratchPad.get());
    if (!documentTemplates || !scratchTemplates)
        return;

    // The cut-off for the whole list: later proposals and listedScheduleIDs() use this moment and
    // not the current time, so a schedule does not become overdue while the sheet stands open.
    m_builtAt = now;
    const QList<QVTScheduleMatchTemplate *> schedules = m_onlyShowOverdue
                                                            ? documentTemplates->orderedOverdueScheduledMatchTemplates(now)
                                                            : documentTemplates->orderedScheduledMatchTemplates();
    for (QVTScheduleMatchTemplate *schedule : schedules)
        m_rows.append(proposeRowsOfSchedule(schedule));
}

// Posts the scratch pad's copy again and again, each posting moving it to its next date, and
// collects the line items as rows. The document's schedule is only read. Nothing comes back when
// the copy is missing or gone.
QList<QVTLineItem *> QVTScheduledTransactionsConfirmation::proposeRowsOfSchedule(QVTScheduleMatchTemplate *schedule)
{
    QVTTransactionTemplateFeaturePackage *scratchTemplates = confirmationTemplatesOf(m_scratchPad.get());
    auto *proposal = scratchTemplates ? dynamic_cast<QVTScheduleMatchTemplate *>(m_scratchPad->objectForForeignObject(schedule))
                                      : nullptr;
    if (!proposal || confirmationScheduleIsGone(proposal))
        return {};
    // Read before posting: the scratch pad holds the document as saved.
    m_proposedFrom.insert(schedule->uniqueID(), savedStateOf(*proposal));
    static const QDateTime unixTimeZero = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    const QString scheduleID = schedule->uniqueID();
    QList<QVTLineItem *> rows;
    // The next occurrence even when it is not due, then every one up to now.
    for (;;) {
        // Read before the insertion, which moves the proposal on; afterwards the date this row
        // stands for could no longer be asked.
        const QDateTime occurrence = proposal->nextDate();
        QVTLineItem *row = scratchTemplates->insertLineItemFromTemplate(proposal);
        if (!row)
            break;
        rows.append(row);
        // The row's state is kept as proposed, so that rowIsChangedByThePerson() can later tell
        // the person's edits from the proposal.
        m_sources.insert(row->uniqueID(), RowSource{scheduleID, occurrence, stateOfRow(*row)});
        // A posting can use up the schedule, so it must be tested before its next date is read.
        if (confirmationScheduleIsGone(proposal))
            break;
        const QDateTime next = proposal->nextDate();
        // A date at or before 1970 would mean a row for every interval since then, so the proposal
        // ends here.
        if (next <= unixTimeZero) {
            qCWarning(qvtfLogCategory).noquote()
                << QStringLiteral("we have a scheduled tran from a long time ago %1").arg(next.toString(Qt::ISODate));
            break;
        }
        const QVTTransactionTemplate *proposed = proposal->transactionTemplate();
        // Weekly from 1 March with the list built on 16 March gives rows for the 1st, 8th and
        // 15th; the 22nd lies past the cut-off and ends the loop. A first date of 20 March still
        // gives its one row. A next date that does not advance also ends it, as the loop would
        // otherwise never finish.
        if (next > m_builtAt || next <= occurrence || !proposed || !proposed->defaultAccount())
            break;
    }
    return rows;
}

// Adds rows for the given schedules without touching those already listed. A schedule that still
// has a row, is gone, has no valid next date or falls outside the overdue filter is passed over.
void QVTScheduledTransactionsConfirmation::proposeAgain(const QList<QString> &scheduleIDs)
{
    for (const QString &scheduleID : scheduleIDs) {
        const bool listed = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const QVTLineItem *row) {
            return m_sources.value(row->uniqueID()).scheduleID == scheduleID;
        });
        auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(
            qvtManagedObjectWithID(m_package->managedObjectContext(), scheduleID, QStringLiteral("ScheduleMatchTemplate")));
        if (listed || confirmationScheduleIsGone(schedule) || !schedule->nextDate().isValid())
            continue;
        if (m_onlyShowOverdue && schedule->nextDate() > m_builtAt)
            continue;
        // The proposal starts where the document's schedule now stands.
        if (auto *proposal = dynamic_cast<QVTScheduleMatchTemplate *>(m_scratchPad->objectForForeignObject(schedule));
            proposal && !confirmationScheduleIsGone(proposal)) {
            // Earlier proposing has already moved the scratch pad's copy ahead, so without this
            // the new rows would start too late, and with the wrong number of postings left.
            proposal->setNextDate(schedule->nextDate());
            proposal->setNumberOfPosts(schedule->numberOfPosts());
        }
        const QList<QVTLineItem *> rows = proposeRowsOfSchedule(schedule);
        if (rows.isEmpty())
            continue;
        // Schedules stay in the order of their next dates.
        const QDateTime next = schedule->nextDate();
        qsizetype at = m_rows.size();
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const RowSource source = m_sources.value(m_rows[i]->uniqueID());
            const bool startsSchedule = i == 0 || m_sources.value(m_rows[i - 1]->uniqueID()).scheduleID != source.scheduleID;
            // Only the first row of a schedule is compared, so new rows never split another
            // schedule's. With rows A 3 March, A 10 March, B 12 March and a next date of 5 March,
            // the second A row is not considered and the new rows go in at index 2, before B.
            if (startsSchedule && source.occurrence > next) {
                at = i;
                break;
            }
        }
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_rows.insert(at + i, rows[i]);
    }
}

// Condenses what a proposal is made from into one comparable string. The next date, the interval
// and the number of postings are left out, so a schedule that merely moved on does not count as
// changed in followSavedDocument().
QString QVTScheduledTransactionsConfirmation::savedStateOf(const QVTScheduleMatchTemplate &schedule)
{
    const QVTTransactionTemplate *proposed = schedule.transactionTemplate();
    if (!proposed)
        return QString();
    // A missing amount gets its own mark, which keeps it distinct from an amount of zero.
    const auto decimal = [](const std::optional<Decimal> &amount) { return amount ? amount->toString() : QStringLiteral("-"); };
    QStringList parts{schedule.accountID(), proposed->title(), proposed->note(), decimal(proposed->amount()),
                      proposed->transactionTypeID()};
    for (const QVTLineItemTemplate *line : proposed->orderedLineItems())
        parts << line->accountID() << decimal(line->transactionAmount()) << line->memo()
              << QString::number(int(line->variableAmount()));
    // Joined with a control character rather than directly, so that "ab" and "c" do not read the
    // same as "a" and "bc".
    return parts.join(QChar(0x1f));
}

// Covers the date, title, note, type and every line of the transaction, since the person may edit
// any of them and not just the listed line.
QString QVTScheduledTransactionsConfirmation::stateOfRow(const QVTLineItem &row)
{
    const QVTTransaction *transaction = row.transaction();
    if (!transaction)
        return QString();
    const QVTTransactionType *type = transaction->transactionType();
    QStringList parts{QString::number(transaction->date().toMSecsSinceEpoch()), transaction->title(), transaction->note(),
                      type ? type->identifier() : QString()};
    for (const QVTLineItem *line : transaction->orderedLineItems())
        parts << (line->account() ? line->account()->uniqueID() : QString()) << line->transactionAmount().toString()
              << line->memo();
    return parts.join(QChar(0x1f));
}

// Compares content and keeps no flag: a title that is changed and then typed back counts as
// unchanged. A null row is never changed.
bool QVTScheduledTransactionsConfirmation::rowIsChangedByThePerson(const QVTLineItem *row) const
{
    return row && m_sources.value(row->uniqueID()).proposed != stateOfRow(*row);
}

QList<QString> QVTScheduledTransactionsConfirmation::listedScheduleIDs() const
{
    QVTTransactionTemplateFeaturePackage *documentTemplates = confirmationTemplatesOf(m_package.get());
    if (!documentTemplates)
        return {};
    QList<QString> ids;
    for (const QVTScheduleMatchTemplate *schedule : m_onlyShowOverdue ? documentTemplates->orderedOverdueScheduledMatchTemplates(m_builtAt)
                                                                      : documentTemplates->orderedScheduledMatchTemplates())
        ids.append(schedule->uniqueID());
    return ids;
}

QVTScheduledTransactionsConfirmation::Follow QVTScheduledTransactionsConfirmation::followSavedDocument(bool rowBeingEdited)
{
    // Posting and skipping save the document themselves. While they run, a call caused by that
    // save must not rebuild the rows they are working through.
    if (m_acting || !m_package || !m_scratchPad)
        return Follow::Unchanged;
    mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
    const auto documentSchedule = [context](const QString &id) {
        auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(
            qvtManagedObjectWithID(context, id, QStringLiteral("ScheduleMatchTemplate")));
        return confirmationScheduleIsGone(schedule) ? nullptr : schedule;
    };
    // Changed since proposed: gone, or its template or account other than saved then.
    QList<QString> changed;
    // Walks every schedule proposed so far, including those that gave no row.
    for (auto it = m_proposedFrom.cbegin(); it != m_proposedFrom.cend(); ++it) {
        const QVTScheduleMatchTemplate *schedule = documentSchedule(it.key());
        if (!schedule || savedStateOf(*schedule) != it.value())
            changed.append(it.key());
    }
    QList<QString> added;
    for (const QString &id : listedScheduleIDs())
        if (!m_proposedFrom.contains(id))
            added.append(id);
    if (changed.isEmpty() && added.isEmpty())
        return Follow::Unchanged;
    const bool anyChanged = std::any_of(m_rows.cbegin(), m_rows.cend(), [this](const QVTLineItem *row) {
        return rowIsChangedByThePerson(row);
    });
    // Nothing is altered on this path; the result leaves it to the caller to propose the whole
    // list afresh, as no edit would be lost.
    if (!rowBeingEdited && !anyChanged)
        return Follow::ProposeAll;

    // Some rows are the person's: the others follow, schedule by schedule.
    QList<QString> again = added;
    // Say A changed and has an edited row, B changed with untouched rows, and C was deleted. A
    // keeps its rows, B loses them and is proposed again, and C loses them for good, even edited
    // ones.
    for (const QString &id : std::as_const(changed)) {
        QList<QVTLineItem *> rows;
        for (QVTLineItem *row : std::as_const(m_rows))
            if (m_sources.value(row->uniqueID()).scheduleID == id)
                rows.append(row);
        const bool gone = !documentSchedule(id);
        if (!gone && std::any_of(rows.cbegin(), rows.cend(), [this](const QVTLineItem *row) { return rowIsChangedByThePerson(row); }))
            continue;
        dropRows(rows);
        // Forgotten so that proposing again records the new state. A schedule kept for its edited
        // rows holds on to the old state and is found changed again next time.
        m_proposedFrom.remove(id);
        if (!gone)
            again.append(id);
    }
    proposeAgain(again);
    // Listed now, with rows or without (a hook may refuse a posting).
    for (const QString &id : std::as_const(again))
        if (!m_proposedFrom.contains(id))
            if (const QVTScheduleMatchTemplate *schedule = documentSchedule(id))
                m_proposedFrom.insert(id, savedStateOf(*schedule));
    return Follow::RowsChanged;
}

// Goes through the stored id instead of a stored pointer, so a schedule deleted since the proposal
// gives null and not a dangling object.
QVTScheduleMatchTemplate *QVTScheduledTransactionsConfirmation::scheduleForLineItem(const QVTLineItem *row) const
{
    if (!row || !m_package)
        return nullptr;
    const auto found = m_sources.constFind(row->uniqueID());
    if (found == m_sources.constEnd())
        return nullptr;
    auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(qvtManagedObjectWithID(
        m_package->managedObjectContext(), found->scheduleID, QStringLiteral("ScheduleMatchTemplate")));
    return confirmationScheduleIsGone(schedule) ? nullptr : schedule;
}

// An unknown or null row gives an invalid date.
QDateTime QVTScheduledTransactionsConfirmation::occurrenceDateForLineItem(const QVTLineItem *row) const
{
    return row ? m_sources.value(row->uniqueID()).occurrence : QDateTime();
}

bool QVTScheduledTransactionsConfirmation::setAmountOfLineItem(QVTLineItem *row, const Decimal &amount, Error *error)
{
    // Membership is tested by pointer before the row is dereferenced, so a row that has already
    // been dropped is refused here.
    if (!row || !m_rows.contains(row) || amount.isNaN()) {
        if (error)
            *error = confirmationError(1, QCoreApplication::translate("ScheduleConfirmation", "The amount cannot be used."));
        return false;
    }
    QVTTransaction *transaction = row->transaction();
    // The amount changes inside an editing bracket, and the closing call is told which line was
    // touched.
    transaction->beginEditing();
    row->setTransactionAmount(amount);
    transaction->endEditingWithFixupLineItem(row);
    return true;
}

// Steps the document's schedule until its next date lies past the occurrence; earlier dates are
// passed without a posting. If it is already past, as when the row of 15 March was posted before
// that of 1 March, nothing moves. A null schedule is accepted and does nothing.
void QVTScheduledTransactionsConfirmation::moveScheduleOn(QVTScheduleMatchTemplate *schedule, const QDateTime &occurrence,
                                                          QVTLineItem *posted)
{
    QVTTransactionTemplateFeaturePackage *templates = confirmationTemplatesOf(m_package.get());
    if (!templates)
        return;
    // Each pass is one step; the occurrence's own step gets the posting.
    while (!confirmationScheduleIsGone(schedule) && schedule->nextDate().isValid() && schedule->nextDate() <= occurrence) {
        const QDateTime before = schedule->nextDate();
        // Weekly from 1 March with an occurrence on the 15th: the steps from the 1st and the 8th
        // get no posting, the one from the 15th does. If the occurrence is the 14th, which no step
        // lands on, the step from the 8th gets it because the 15th lies beyond.
        const bool last = before >= occurrence ||
                          QVTTransactionTemplateFeaturePackage::nextDateAfterStep(
                              m_package->packageCalendar(), before, schedule->repeatInterval(), schedule->repeatMultiplier()) >
                              occurrence;
        templates->scheduleMatchTemplateDidCreateLineItem(schedule, last ? posted : nullptr);
        // The step may have deleted the schedule or left its date where it was; going on would
        // then touch a dead object or loop for ever.
        if (confirmationScheduleIsGone(schedule) || schedule->nextDate() <= before)
            break;
    }
}

// Copies one scratch-pad row into the document's matching account and returns the new line, or
// null with the error filled. The error pointer must not be null, as it is written without a
// check.
QVTLineItem *QVTScheduledTransactionsConfirmation::postOne(QVTLineItem *row, Error *error)
{
    auto *scratchAccount = dynamic_cast<QVTPrimaryAccount *>(row->account());
    auto *account =
        scratchAccount ? dynamic_cast<QVTPrimaryAccount *>(m_package->objectForForeignObject(scratchAccount)) : nullptr;
    if (!account) {
        *error = confirmationError(2, QCoreApplication::translate("ScheduleConfirmation",
                                                                  "The account of \"%1\" is not in the document.")
                                          .arg(row->transaction()->title()));
        return nullptr;
    }
    mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
    // The insertion and the copy are one step, so that a copy failing half
    // way is taken back whole and leaves no half transaction behind.
    const bool borrowedUndo = !context->undoManager();
    // Taking back a failed copy needs an undo manager, so a context without one borrows it for
    // this posting.
    if (borrowedUndo)
        context->setUndoManager(std::make_unique<mirvo::UndoManager>());
    mirvo::UndoManager *undo = context->undoManager();
    // When the command already has a group open, this one nests inside it, so a failure reverts
    // this row alone and leaves rows posted before it.
    undo->beginUndoGrouping();
    QVTLineItem *line = account->insertNewTransaction(row->transaction()->date());
    Error copyError;
    const bool copied = line && m_copy(row, line, true, &copyError);
    if (copied)
        undo->endUndoGrouping();
    else
        undo->revertOpenGroup();
    // Returned only after the group is closed or reverted, since undo would otherwise point at a
    // destroyed manager.
    if (borrowedUndo)
        context->setUndoManager(nullptr);
    // If no line could be inserted, the copy never ran and its error is empty; the general message
    // is used then.
    if (!copied) {
        *error = copyError ? copyError
                           : confirmationError(3, QCoreApplication::translate("ScheduleConfirmation",
                                                                              "\"%1\" could not be posted.")
                                                      .arg(row->transaction()->title()));
        return nullptr;
    }
    return line;
}

// Posts row by row: a failing row adds its error and the rest go on. Save and calendar problems
// are reported apart from the row errors, because by then the transactions are already in the
// document's context.
QVTScheduledTransactionsConfirmation::Outcome QVTScheduledTransactionsConfirmation::postLineItems(const QList<QVTLineItem *> &rows)
{
    Outcome outcome;
    if (!m_package)
        return outcome;
    QVTTransactionTemplateFeaturePackage *templates = confirmationTemplatesOf(m_package.get());
    QList<QVTLineItem *> done;
    const QScopedValueRollback acting(m_acting, true);
    const ConfirmationUndoStep step(*m_package);
    // The calendar events of all the rows posted are made durable together.
    mirvo::CalendarWriteBatch events(QVTScheduleMatchTemplate::calendarStore().rootPath());
    for (QVTLineItem *row : rows) {
        // Posted rows stay in m_rows until the loop ends, so a row given twice is caught by the
        // list of finished ones and not paid twice.
        if (!row || !m_rows.contains(row) || done.contains(row))
            continue;
        // A row is its schedule's occurrence: without the schedule it is
        // no one's, and posting it would pay what no template says.
        QVTScheduleMatchTemplate *schedule = scheduleForLineItem(row);
        if (!schedule) {
            outcome.rowErrors.append(confirmationError(
                4, QCoreApplication::translate("ScheduleConfirmation", "The scheduled transaction \"%1\" was deleted, so it is not posted.")
                       .arg(row->transaction()->title())));
            continue;
        }
        Error error;
        QVTLineItem *posted = postOne(row, &error);
        if (!posted) {
            outcome.rowErrors.append(error);
            continue;
        }
        outcome.posted.append(posted);
        done.append(row);
        // Comes before moveScheduleOn(), because the schedule is asked for its template here and
        // may be deleted by that move.
        if (templates)
            templates->transactionTemplateDidInstantiate(schedule->transactionTemplate(), posted->transaction());
        moveScheduleOn(schedule, occurrenceDateForLineItem(row), posted);
    }
    // Left until after the loop since the occurrence dates are read from m_sources. Rows that
    // failed are not in this list and stay on the sheet for another try.
    dropRows(done);
    // With nothing posted there is no step to name and no reason to save.
    if (!done.isEmpty()) {
        qvtNameUndoStep(m_package->managedObjectContext(), done.size() == 1 ? "Enter Transaction" : "Enter Transactions");
        m_package->save(&outcome.saveError);
    }
    if (templates)
        outcome.calendarError = templates->takeCalendarFailure();
    // The events are put in place only now: a calendar that refuses them
    // here is said too, once, when no event of the rows was refused before.
    Error refused;
    if (!events.commit(&refused)) {
        qCWarning(qvtfLogCategory).noquote() << QStringLiteral("error saving events. error is %1").arg(refused.localizedDescription());
        if (!outcome.calendarError)
            outcome.calendarError = calendarRefusedError(refused);
    }
    return outcome;
}

// Moves the schedules past the given rows without creating transactions. Unlike postLineItems() it
// proposes again afterwards.
QVTScheduledTransactionsConfirmation::Outcome QVTScheduledTransactionsConfirmation::skipLineItems(const QList<QVTLineItem *> &rows)
{
    Outcome outcome;
    if (!m_package)
        return outcome;
    QList<QVTLineItem *> done;
    QList<QString> moved;
    const QScopedValueRollback acting(m_acting, true);
    const ConfirmationUndoStep step(*m_package);
    for (QVTLineItem *row : rows) {
        if (!row || !m_rows.contains(row) || done.contains(row))
            continue;
        // Counted as done even when the schedule no longer exists, so that an orphaned row leaves
        // the list too.
        done.append(row);
        QVTScheduleMatchTemplate *schedule = scheduleForLineItem(row);
        // The id is noted before the move, which may delete the schedule. Several rows of one
        // schedule note it once.
        if (schedule && !moved.contains(schedule->uniqueID()))
            moved.append(schedule->uniqueID());
        moveScheduleOn(schedule, occurrenceDateForLineItem(row), nullptr);
    }
    // Must come before proposeAgain(), which passes over any schedule that still has a row. Of
    // rows for 1, 8 and 15 March, skipping only the 15th leaves two listed, so nothing new is
    // proposed; skipping all three brings up the 22nd if the filter allows it.
    dropRows(done);
    // A schedule skipped past its last row is still scheduled: it stays
    // listed at its next date (when the list shows it at all).
    proposeAgain(moved);
    if (!done.isEmpty()) {
        qvtNameUndoStep(m_package->managedObjectContext(), done.size() == 1 ? "Skip Transaction" : "Skip Transactions");
        m_package->save(&outcome.saveError);
    }
    if (QVTTransactionTemplateFeaturePackage *templates = confirmationTemplatesOf(m_package.get()))
        outcome.calendarError = templates->takeCalendarFailure();
    return outcome;
}

// Only the list entry and its source are removed; the line item itself stays in the scratch pad,
// which is why its id can still be read here.
void QVTScheduledTransactionsConfirmation::dropRows(const QList<QVTLineItem *> &rows)
{
    for (QVTLineItem *row : rows) {
        m_rows.removeOne(row);
        m_sources.remove(row->uniqueID());
    }
}

// Decides whether the selected rows can go on one check run, which takes a single account. Rows in
// accounts A, A and B give the message about multiple accounts and no line items; A and A give a
// print job with both.
QVTScheduledTransactionsConfirmation::CheckPrinting
QVTScheduledTransactionsConfirmation::checkPrintingForLineItems(const QList<QVTLineItem *> &rows)
{
    CheckPrinting printing;
    QList<QVTPrimaryAccount *> accounts;
    // Null rows, and rows whose account is not a primary account, do not count towards the number
    // of accounts.
    for (const QVTLineItem *row : rows)
        if (auto *account = row ? dynamic_cast<QVTPrimaryAccount *>(row->account()) : nullptr; account && !accounts.contains(account))
            accounts.append(account);
    if (accounts.size() > 1) {
        printing.kind = CheckPrinting::Kind::MultipleAccounts;
        printing.messageText = QCoreApplication::translate("ScheduleConfirmation", "Multiple Accounts Selected");
        printing.informativeText = QCoreApplication::translate(
            "ScheduleConfirmation", "Please select transaction that belong to the same account for printing checks.");
        return printing;
    }
    // With no usable account the result keeps its default kind.
    if (accounts.isEmpty())
        return printing;
    printing.kind = CheckPrinting::Kind::Print;
    printing.account = accounts.first();
    for (const QVTLineItem *row : rows)
        if (row && row->account() == printing.account)
            printing.lineItems.append(const_cast<QVTLineItem *>(row));
    return printing;
}
