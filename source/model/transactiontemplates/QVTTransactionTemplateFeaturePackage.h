#pragma once

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTFeaturePackages.h"

#include "core/Error.h"
#include "decimal/Decimal.h"
#include "notifications/ObserverToken.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace mirvo {
class Calendar;
class ManagedObjectContext;
class Predicate;
}

// Posted by a template feature package (the object) when its templates or
// import rules changed.
inline constexpr auto QVTTransactionTemplateFeaturePackageDidChangeTransactionTemplatesNotification =
    "QVTTransactionTemplateFeaturePackageDidChangeTransactionTemplatesNotification";
// The document setting that keeps the payees no rule is offered for.
inline constexpr auto QVTSuppressedPayeesListKey = "QVTSuppressedPayeesListKey";

class QVTAccount;
class QVTDehydratedTransaction;
class QVTImportMatchTemplate;
class QVTLineItem;
class QVTLineItemTemplate;
class QVTMatchTemplate;
class QVTPayeeMatchTemplate;
class QVTScheduleMatchTemplate;
class QVTTransactionTemplate;
class QVTTransactionType;

// The transaction templates of one accounts package: look-ups, the payee
// memory's constructors, schedules made from dropped transactions, the
// clean-up of a deleted account's schedules, and the fan-out of the policy
// hooks by which other features veto or adjust postings and edits. Each
// package (main, scratch pad, background) has its own and sees only its
// own context.
class QVTTransactionTemplateFeaturePackage : public QVTFeaturePackageOf<QVTTransactionTemplateFeaturePackage>
{
public:
    QVTTransactionTemplateFeaturePackage();

    // Every template, by title. Read once, then kept in step with the
    // templates the context reports as inserted, deleted or changed: the
    // payee field asks on every keystroke.
    QList<QVTTransactionTemplate *> orderedTransactionTemplates() const;
    // Titles equal to the payee ignoring case (whole string), or beginning
    // with it ignoring case; in title order. Case is all that is ignored.
    QList<QVTTransactionTemplate *> transactionTemplatesForPayee(const QString &payee, bool wholeStringMatch) const;

    // Every schedule by next date, and those due at `now`.
    QList<QVTScheduleMatchTemplate *> orderedScheduledMatchTemplates() const;
    QList<QVTScheduleMatchTemplate *> orderedOverdueScheduledMatchTemplates(const QDateTime &now) const;
    QList<QVTPayeeMatchTemplate *> orderedPayeeMatchTemplates() const;
    QVTTransactionTemplate *transactionTemplateForIdentifier(const QString &uniqueID) const;

    // A template with the type "Withdrawal" and one empty line (the editor
    // passes no match, making a memorized payee).
    QVTTransactionTemplate *insertNewTemplateForMatch(QVTMatchTemplate *match);
    // A schedule with a new unique id for the source account (or none).
    QVTScheduleMatchTemplate *insertNewScheduleMatchTemplate(const QVTPrimaryAccount *account);
    // Unlinks the match template and deletes it; always succeeds. A
    // schedule of the document's own package takes its pending calendar
    // event with it.
    bool deleteMatchTemplate(QVTMatchTemplate *match, mirvo::Error *error = nullptr);

    // -- posting
    // Posts one occurrence of the schedule into its template's default
    // account, dated the schedule's next date, and moves the schedule on.
    // Null, with nothing changed, when another feature refuses or the
    // template has no default account.
    QVTLineItem *insertLineItemFromTemplate(QVTScheduleMatchTemplate *schedule);
    // One step on (the line just posted, or null for a skipped occurrence):
    // next date, count, deletion after the last counted posting, and the
    // calendar event.
    void scheduleMatchTemplateDidCreateLineItem(QVTScheduleMatchTemplate *schedule, QVTLineItem *lineItem);
    // The next date one step after `date`: the year, month and day moved in
    // the calendar, so the time becomes midnight and a day past the month's
    // end rolls into the next month. A multiplier of 0 steps as 1 and an
    // unknown interval as a month, so a schedule always moves.
    static QDateTime nextDateAfterStep(const mirvo::Calendar &calendar, const QDateTime &date, qint32 repeatInterval,
                                       quint64 repeatMultiplier);
    // The same in kept milliseconds (UTC), as a pass steps its schedules.
    static std::optional<qint64> nextMillisecondsAfterStep(const mirvo::Calendar &calendar, qint64 date,
                                                           qint32 repeatInterval, quint64 repeatMultiplier);

    struct DuePostings {
        QList<QVTLineItem *> posted;
        // Due schedules that wait for the user's confirmation.
        QList<QVTScheduleMatchTemplate *> forConfirmation;
    };
    // What a document does once it is open: pulls moved calendar events,
    // then posts every occurrence due at `now` of the schedules without a
    // reminder and answers the ones with a reminder. Saves nothing.
    DuePostings postOverdueScheduledTransactions(const QDateTime &now);
    // A report's pass in its own scratch pad: every occurrence of every
    // schedule up to `end`. Answers the number posted.
    qsizetype postScheduledTransactionsThroughDate(const QDateTime &end);

    // -- calendar events
    // Moves each schedule whose event the user moved in the calendar to
    // the event's day.
    void syncScheduleMatchTemplatesWithExternalCalendar();
    // The step after a posting: the event becomes the record of the
    // posting and, while the schedule lives on, a new event shows its next
    // date. Only for postings of the document's own package.
    void fixupExternalCalendarEventForPostedLineItem(QVTLineItem *lineItem, QVTScheduleMatchTemplate *schedule,
                                                     bool scheduleEnds = false);
    // The first calendar event save that failed since the last call, as one
    // sentence for the window to present; a run that fails for every
    // schedule says so once. Null when every save worked.
    mirvo::Error takeCalendarFailure();
    // Fills the events of the template's schedules again from the template
    // as it is now (title, amount, note) and saves them: after the template
    // was saved. Only for the document's own package.
    void updateCalendarEventsOfTransactionTemplate(QVTTransactionTemplate *transactionTemplate) const;

    // One new template per transaction of the keyed archive, without match
    // templates. Damaged data makes nothing and gives the unarchiver's error.
    QList<QVTTransactionTemplate *> hydratedTransactionTemplatesFromDehyratedTransactionPasteboardData(const QByteArray &data,
                                                                                                     mirvo::Error *error);
    // One new schedule per transaction of the keyed archive, each with its
    // own template, dated one month after the transaction. A transaction
    // whose account the document lacks stops the walk with the
    // account-not-found error; the schedules made before it stay. Damaged
    // data makes nothing and gives the unarchiver's error.
    QList<QVTScheduleMatchTemplate *>
    hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(const QByteArray &data, mirvo::Error *error);
    // What transactions handed to the templates (dropped on their row, or
    // chosen in a register) become: memorized transactions, or schedules.
    enum class TransactionsBecome { MemorizedTransactions, ScheduledTransactions };
    // The one road of handed-over transactions: the templates made of the
    // keyed archive's transactions (a schedule's own template for each
    // schedule), then the document saved. `error` tells the first that could
    // not be made, else a failed save; what was made stays and is saved.
    QList<QVTTransactionTemplate *> savedTransactionTemplatesFromDehyratedTransactionPasteboardData(const QByteArray &data,
                                                                                                  TransactionsBecome become,
                                                                                                  mirvo::Error *error);

    void accountsPackageDidLoad(const mirvo::Notification &notification) override;
    void willDeletePrimaryAccount(QVTPrimaryAccount *account) override;
    bool transactionTemplateWillInstantiateInAccount(mirvo::ManagedObject *transactionTemplate,
                                                     mirvo::ManagedObject *account) override;
    void transactionTemplateDidInstantiate(mirvo::ManagedObject *transactionTemplate,
                                           mirvo::ManagedObject *transaction) override;
    bool canEditTransactionTemplate(mirvo::ManagedObject *transactionTemplate, mirvo::Error *error) override;

    // -- import rules and excluded payees
    // Every import rule of the context, by payee (rules without one first,
    // in the store's order).
    QList<QVTImportMatchTemplate *> orderedImportMatchTemplates() const;
    // A rule with the predicate archived (null leaves it empty) and no
    // template yet.
    QVTImportMatchTemplate *insertNewImportMatchTemplate(const mirvo::Predicate &predicate);
    // The rules whose predicate has the same format text, in rule order.
    QList<QVTImportMatchTemplate *> importMatchTemplatesForPredicate(const mirvo::Predicate &predicate) const;
    // Deletes the template with its lines, schedules and rules.
    bool deleteTransactionTemplate(QVTTransactionTemplate *transactionTemplate, mirvo::Error *error = nullptr);
    // The set of the document setting, or none (an empty list).
    QStringList excludedPayees() const;
    // Adds the payee unless it is there already (exactly), and stores the set.
    void addExcludedPayee(const QString &payee);
    // Forgets every excluded payee.
    void clearExcludedPayees();
    // Makes `destination` (of another package) a copy of `source`: type by
    // identifier, title, note, amount, and each line's account (its
    // counterpart, created when deep), memo, amount and variable flag,
    // reusing the destination's lines in order; surplus lines are deleted.
    static bool copyTransactionTemplate(const QVTTransactionTemplate *source, QVTTransactionTemplate *destination,
                                        bool deep, mirvo::Error *error);
    // Tells the observers of the notification above.
    void postTransactionTemplatesDidChange();

private:
    struct TemplateChanges;

    struct Pass;
    struct TemplateReading;
    mirvo::ManagedObjectContext *context() const;
    // What a posting reads of its template; during a pass, read again only
    // after a template or a template's line changed.
    const TemplateReading &readTemplate(const QVTTransactionTemplate &transactionTemplate) const;
    // The accounts a posting goes into and its lines name; during a pass
    // each id is looked up once (a look-up by id is a fetch).
    QVTPrimaryAccount *postingAccount(const QVTTransactionTemplate &transactionTemplate) const;
    QVTAccount *lineAccount(const QVTLineItemTemplate &line) const;
    QVTPrimaryAccount *scheduleAccount(const QVTScheduleMatchTemplate &schedule) const;
    // The posting of a template whose lines all book plainly
    // (QVTTransaction::isPlainLegAccount), made whole at once as the editing
    // brackets would balance it; null, and nothing made, otherwise.
    QVTLineItem *insertPlainPosting(QVTPrimaryAccount *account, const QDateTime &date, const TemplateReading &reading) const;
    // Whether this package is the document's own: only its postings and
    // deletions touch the calendar.
    bool ownsCalendarEvents() const;
    // Fills the schedule's event for its next date and saves it; false when
    // it has none or the save failed (logged).
    bool updateCalendarEvent(QVTScheduleMatchTemplate &schedule, mirvo::Error *failure = nullptr) const;
    void followChanges(const mirvo::Notification &change) const;
    QVTTransactionTemplate *hydratedTransactionTemplateFromDehydratedTransaction(const QVTDehydratedTransaction &transaction,
                                                                               QVTMatchTemplate *match);
    using Features = std::vector<std::shared_ptr<QVTFeaturePackage>>;
    Features listOtherFeatures() const;
    // During a pass the list it began with, else the package's other
    // features, listed into `storage`.
    const Features &otherFeatures(Features &storage) const;

    Pass *m_pass = nullptr;
    mutable std::optional<QList<QVTTransactionTemplate *>> m_orderedTemplates;
    mutable const mirvo::ManagedObjectContext *m_observedContext = nullptr;
    mutable mirvo::ObserverToken m_contextChanges;
    // Only the first failure is kept: the rest say the same.
    mutable mirvo::Error m_calendarFailure;
    void noteCalendarFailure(const mirvo::Error &error) const;
};

// The category of the accounts package that hands out its template feature.
namespace QVTAccountsPackageTransactionTemplate {
QVTTransactionTemplateFeaturePackage *transactionTemplateFeaturePackage(const QVTAccountsPackage &package);
}
