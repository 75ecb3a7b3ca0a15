#pragma once

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTFeaturePackages.h"

#include "notifications/ObserverToken.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace mirvo {
class ManagedObjectContext;
class Predicate;
}

// Posted by a template feature package (the object) when its templates or
// import rules changed.
inline constexpr auto QVTTransactionTemplateFeaturePackageDidChangeTransactionTemplatesNotification =
    "QVTTransactionTemplateFeaturePackageDidChangeTransactionTemplatesNotification";
// The document setting that keeps the payees no rule is offered for.
inline constexpr auto QVTSuppressedPayeesListKey = "QVTSuppressedPayeesListKey";

class QVTDehydratedTransaction;
class QVTImportMatchTemplate;
class QVTMatchTemplate;
class QVTScheduleMatchTemplate;
class QVTTransactionTemplate;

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

    // A template with the type "Withdrawal" and one empty line (the editor
    // passes no match, making a memorized payee).
    QVTTransactionTemplate *insertNewTemplateForMatch(QVTMatchTemplate *match);
    // A schedule with a new unique id for the source account (or none).
    QVTScheduleMatchTemplate *insertNewScheduleMatchTemplate(const QVTPrimaryAccount *account);
    // Unlinks the match template and deletes it; always succeeds.
    bool deleteMatchTemplate(QVTMatchTemplate *match, mirvo::Error *error = nullptr);

    // One new schedule per transaction of the keyed archive, each with its
    // own template, dated one month after the transaction. A transaction
    // whose account the document lacks stops the walk with the
    // account-not-found error; the schedules made before it stay. Damaged
    // data makes nothing and gives the unarchiver's error.
    QList<QVTScheduleMatchTemplate *>
    hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(const QByteArray &data, mirvo::Error *error);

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

    mirvo::ManagedObjectContext *context() const;
    void followChanges(const mirvo::Notification &change) const;
    QVTTransactionTemplate *hydratedTransactionTemplateFromDehydratedTransaction(const QVTDehydratedTransaction &transaction,
                                                                               QVTMatchTemplate *match);
    std::vector<std::shared_ptr<QVTFeaturePackage>> otherFeatures() const;

    mutable std::optional<QList<QVTTransactionTemplate *>> m_orderedTemplates;
    mutable const mirvo::ManagedObjectContext *m_observedContext = nullptr;
    mutable mirvo::ObserverToken m_contextChanges;
};

// The category of the accounts package that hands out its template feature.
namespace QVTAccountsPackageTransactionTemplate {
QVTTransactionTemplateFeaturePackage *transactionTemplateFeaturePackage(const QVTAccountsPackage &package);
}
