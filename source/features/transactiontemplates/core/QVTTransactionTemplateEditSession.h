#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QVTAccountsPackage;
class QVTLineItemTemplate;
class QVTTransactionTemplate;

// One in-place edit of a transaction template. Nothing is written to the
// document while editing: the first accepted change makes a scratch-pad
// package with a copy of the template, every change goes to the copy, and
// only a commit copies it back (in one undo group of the document, taken
// back whole when the copy fails). Reverting drops the copy.
//
// Every change but a memo is first cleared with the template policy of the
// document's features; a refusal changes nothing and answers its error.
class QVTTransactionTemplateEditSession
{
public:
    using TemplateCopier =
        std::function<bool(const QVTTransactionTemplate *source, QVTTransactionTemplate *destination, mirvo::Error *error)>;

    QVTTransactionTemplateEditSession();
    // Copies back with `copyBack` instead of the feature package's copy.
    explicit QVTTransactionTemplateEditSession(TemplateCopier copyBack);
    ~QVTTransactionTemplateEditSession();
    QVTTransactionTemplateEditSession(const QVTTransactionTemplateEditSession &) = delete;
    QVTTransactionTemplateEditSession &operator=(const QVTTransactionTemplateEditSession &) = delete;

    // Shows another template, dropping the copy without a question.
    void setTransactionTemplate(QVTTransactionTemplate *transactionTemplate);
    QVTTransactionTemplate *transactionTemplate() const { return m_template; }
    QVTAccountsPackage *accountsPackage() const;

    bool isEditing() const { return m_copy != nullptr; }
    // The copy and its scratch pad while editing, else the template and its package.
    QVTTransactionTemplate *editingTransactionTemplate() const { return m_copy ? m_copy : m_template; }
    QVTAccountsPackage *editingAccountsPackage() const;
    // While editing at all, changed or not: leaving the row asks.
    bool hasUnsavedEdits() const { return isEditing(); }

    // The policy check; true when the template may be changed.
    bool canEdit(mirvo::Error *error) const;
    // The policy, then the copy when not editing yet.
    bool beginChange(mirvo::Error *error);
    // The copy without the policy: memos are always open.
    bool beginMemoChange(mirvo::Error *error);

    // -- changes of the template
    bool setTitle(const QString &title, mirvo::Error *error);
    bool setNote(const QString &note, mirvo::Error *error);
    bool setAmount(const std::optional<mirvo::Decimal> &amount, mirvo::Error *error);
    bool setDebitAmount(const std::optional<mirvo::Decimal> &amount, mirvo::Error *error);
    bool setCreditAmount(const std::optional<mirvo::Decimal> &amount, mirvo::Error *error);
    // A category for a template of at most one line (validated as typed).
    bool setCategory(const QString &name, mirvo::Error *error);
    // By the type's identifier, chosen among the scratch pad's types.
    bool setTransactionType(const QString &identifier, mirvo::Error *error);

    // -- split lines of the copy, by row
    QVTLineItemTemplate *addLine(mirvo::Error *error);
    bool removeLine(qsizetype row, mirvo::Error *error);
    // Every line of the rows, taken as a fixed list before any goes; a row
    // past the end is left out, a line that cannot be deleted stays.
    bool removeLines(const QList<qsizetype> &rows, mirvo::Error *error);
    bool setLineAccount(qsizetype row, const QString &name, mirvo::Error *error);
    bool setLineAmount(qsizetype row, const std::optional<mirvo::Decimal> &amount, mirvo::Error *error);
    bool setLineMemo(qsizetype row, const QString &memo, mirvo::Error *error);
    bool setLineVariableAmount(qsizetype row, bool variable, mirvo::Error *error);

    // Makes the lines agree with the amount: a template without an amount
    // takes the negated sum of its lines; otherwise the one line takes the
    // negated amount, or a new line without account takes the difference.
    static void balance(QVTTransactionTemplate &transactionTemplate);

    // Not editing: true. Otherwise balances the copy and copies it back; on
    // success editing ends, on failure the copy stays and the document's
    // template is as it was.
    bool commitChanges(mirvo::Error *error);
    // Drops the copy and its scratch pad.
    void discardEditing();

    // Told after every commit that answered true (the host saves the
    // document); the template feature posts its did-change notification first.
    std::function<void(QVTTransactionTemplate *transactionTemplate)> didCommit;

private:
    bool startEditing(mirvo::Error *error);
    QVTLineItemTemplate *lineAt(qsizetype row, mirvo::Error *error) const;
    bool copyBack(mirvo::Error *error);

    TemplateCopier m_copyBack;
    QVTTransactionTemplate *m_template = nullptr;
    QVTTransactionTemplate *m_copy = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_scratchPad;
};
