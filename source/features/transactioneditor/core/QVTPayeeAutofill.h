#pragma once

#include "QVTEditorEditedFields.h"

#include "core/Error.h"

#include <QFlags>
#include <QString>

#include <functional>

class QVTLineItem;
class QVTTransactionTemplate;

// The editor fields that autofill tints.
enum class QVTAutofillField : unsigned {
    Payee = 0x1,
    TransactionNumber = 0x2,
    Debit = 0x4,
    Credit = 0x8,
    Category = 0x10,
    Details = 0x20,
};
Q_DECLARE_FLAGS(QVTAutofillFields, QVTAutofillField)
Q_DECLARE_OPERATORS_FOR_FLAGS(QVTAutofillFields)

// What one autofill did to the editor's fields: the fields a memorized
// payee filled (to tint), or that every tint goes and the enabling is
// brought up to date because no memorized payee applied.
struct QVTAutofillOutcome
{
    QVTAutofillFields tintedFields;
    bool tintsCleared = false;
};

// Fills the editor's copy of a new transaction from the memorized payee
// whose title equals the typed payee (case ignored), leaving the fields the
// user touched alone; when none applies, takes the untouched fields back to
// what the original line item holds. The copy lives in the editor's
// scratch-pad package, the original in the document's main package.
class QVTPayeeAutofill
{
public:
    using ErrorPresenter = std::function<void(const mirvo::Error &)>;

    // Either line item may be null (no copy yet: only the tints are cleared).
    QVTPayeeAutofill(QVTLineItem *editorItem, QVTLineItem *originalItem, ErrorPresenter presentError = {});

    QVTAutofillOutcome autofillWithPayeeName(const QString &payee, bool editingNewTransaction,
                                             const QVTEditorEditedFields &edited) const;

private:
    QVTTransactionTemplate *memorizedPayee(const QString &payee) const;
    bool applies(const QVTTransactionTemplate *memorized, bool editingNewTransaction) const;
    QVTAutofillFields apply(const QVTTransactionTemplate &memorized, const QVTEditorEditedFields &edited) const;
    void takeBack(const QVTEditorEditedFields &edited) const;
    void deleteLineItem(QVTLineItem *lineItem) const;

    QVTLineItem *m_editorItem;
    QVTLineItem *m_originalItem;
    ErrorPresenter m_presentError;
};
