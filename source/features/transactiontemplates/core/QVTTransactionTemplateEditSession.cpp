/*
 * Edits a transaction template on a private copy and writes the result to the document in one
 * step. Each setter first passes beginChange or beginMemoChange, which makes the copy through
 * startEditing if there is none, and then touches only that copy. commitChanges balances the copy,
 * hands it to copyBack and, once that succeeds, drops it and tells the listeners. m_copy and
 * m_scratchPad are set and cleared together, and a non-null m_copy is what editing means, so
 * nothing may use either before a begin call has answered true.
 */
#include "QVTTransactionTemplateEditSession.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QCoreApplication>

using mirvo::Decimal;
using mirvo::Error;
using mirvo::setError;

namespace {

// A copy between the packages that failed without saying why.
constexpr int kTemplateCopyFailedCode = 1002;
// A security type chosen for a template.
constexpr int kNotACashTypeCode = 1003;

Error rowError(qsizetype row)
{
    return Error(QString::fromLatin1(QVTTemplateDisplay::kErrorDomain), QVTTemplateDisplay::NotExactlyOneLineItem,
                 QStringLiteral("The template has no split line %1.").arg(row));
}

// The default m_copyBack: the same call startEditing makes, with the ends swapped, so both
// directions copy by the same rules.
bool copyWithFeaturePackage(const QVTTransactionTemplate *source, QVTTransactionTemplate *destination, Error *error)
{
    return QVTTransactionTemplateFeaturePackage::copyTransactionTemplate(source, destination, false, error);
}

} // namespace

QVTTransactionTemplateEditSession::QVTTransactionTemplateEditSession() : m_copyBack(&copyWithFeaturePackage)
{
}

// The copier must hold a callable: it is not invoked until copyBack runs, and an empty
// std::function throws there.
QVTTransactionTemplateEditSession::QVTTransactionTemplateEditSession(TemplateCopier copyBack) : m_copyBack(std::move(copyBack))
{
}

// An edit still open is dropped with the session; nothing is committed here.
QVTTransactionTemplateEditSession::~QVTTransactionTemplateEditSession() = default;

void QVTTransactionTemplateEditSession::setTransactionTemplate(QVTTransactionTemplate *transactionTemplate)
{
    // Setting the template already shown keeps an open edit and its copy.
    if (transactionTemplate == m_template)
        return;
    // The copy has to go before the pointer changes: copyBack writes to whatever m_template is, so
    // a surviving copy would be committed over the new template.
    discardEditing();
    m_template = transactionTemplate;
}

QVTAccountsPackage *QVTTransactionTemplateEditSession::accountsPackage() const
{
    return m_template ? m_template->accountsPackage() : nullptr;
}

QVTAccountsPackage *QVTTransactionTemplateEditSession::editingAccountsPackage() const
{
    return m_copy ? m_scratchPad.get() : accountsPackage();
}

// Answers false without setting an error when there is no template or no package. A package
// without the template feature has no policy to ask, so its templates may be changed.
bool QVTTransactionTemplateEditSession::canEdit(Error *error) const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return false;
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    return !templates || templates->canEditTransactionTemplate(m_template, error);
}

bool QVTTransactionTemplateEditSession::beginChange(Error *error)
{
    // The policy is asked on each change, not just the first, and about the document's template
    // rather than the copy. A refusal in the middle of an edit stops that change but keeps the
    // copy and the earlier changes.
    if (!canEdit(error))
        return false;
    return isEditing() || startEditing(error);
}

bool QVTTransactionTemplateEditSession::beginMemoChange(Error *error)
{
    return isEditing() || startEditing(error);
}

// Works on locals and sets the members only after the copy has succeeded, so a failed start leaves
// the session not editing and the scratch pad is released on return.
bool QVTTransactionTemplateEditSession::startEditing(Error *error)
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return false;
    std::shared_ptr<QVTAccountsPackage> scratchPad = package->makeScratchPadAccountsPackage();
    // This failure and the missing package above leave error untouched, so a caller can get false
    // with nothing to show.
    if (!scratchPad || !scratchPad->managedObjectContext())
        return false;
    mirvo::UndoManager *undo = scratchPad->managedObjectContext()->undoManager();
    {
        // Copying into the scratch pad is not a step the user can undo there.
        const mirvo::UndoRegistrationPause pause(undo);
        // A lookup that finds nothing and one that finds another kind of object both give null
        // here and take the path below.
        auto *copy = dynamic_cast<QVTTransactionTemplate *>(scratchPad->objectForForeignObject(m_template));
        if (!copy) {
            // Not saved yet: a fresh template of the scratch pad takes the copy.
            auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*scratchPad);
            copy = templates ? templates->insertNewTemplateForMatch(nullptr) : nullptr;
        }
        Error copyError;
        // A counterpart that was found is copied over as well, so editing starts from the
        // template's present values whichever way the copy was obtained.
        if (!copy || !QVTTransactionTemplateFeaturePackage::copyTransactionTemplate(m_template, copy, false, &copyError)) {
            setError(error, copyError ? copyError : qvtMakeInternalError(kTemplateCopyFailedCode));
            return false;
        }
        m_copy = copy;
    }
    // Clears what the stack may still hold, so the first step that can be undone in the scratch
    // pad is the user's first change.
    if (undo)
        undo->removeAllActions();
    // m_copy is a plain pointer into this package; holding the package here is what keeps it valid
    // after the return.
    m_scratchPad = std::move(scratchPad);
    return true;
}

void QVTTransactionTemplateEditSession::discardEditing()
{
    // Cleared before the package that the copy lives in is released. Calling this while not
    // editing changes nothing.
    m_copy = nullptr;
    m_scratchPad.reset();
}

// -- changes

bool QVTTransactionTemplateEditSession::setTitle(const QString &title, Error *error)
{
    if (!beginChange(error))
        return false;
    m_copy->setTitle(title);
    return true;
}

bool QVTTransactionTemplateEditSession::setNote(const QString &note, Error *error)
{
    if (!beginMemoChange(error))
        return false;
    m_copy->setNote(note);
    return true;
}

bool QVTTransactionTemplateEditSession::setAmount(const std::optional<Decimal> &amount, Error *error)
{
    if (!beginChange(error))
        return false;
    // No amount is accepted here; balance fills it in from the lines at commit.
    m_copy->setAmount(amount);
    return true;
}

bool QVTTransactionTemplateEditSession::setDebitAmount(const std::optional<Decimal> &amount, Error *error)
{
    if (!beginChange(error))
        return false;
    QVTTransactionTemplateDisplay::setDebitAmount(*m_copy, amount);
    return true;
}

bool QVTTransactionTemplateEditSession::setCreditAmount(const std::optional<Decimal> &amount, Error *error)
{
    if (!beginChange(error))
        return false;
    QVTTransactionTemplateDisplay::setCreditAmount(*m_copy, amount);
    return true;
}

bool QVTTransactionTemplateEditSession::setCategory(const QString &name, Error *error)
{
    if (!beginChange(error))
        return false;
    // A template without lines gets its first one from the name typed.
    if (m_copy->orderedLineItems().isEmpty())
        m_copy->insertNewLineItem();
    // Validation gets a pointer and may rewrite the name, so the validated text is what gets
    // stored, not the text typed.
    QString validated = name;
    if (!QVTTransactionTemplateDisplay::validateFullyQualifiedCategoryDisplayName(*m_copy, &validated, error))
        return false;
    return QVTTransactionTemplateDisplay::setFullyQualifiedCategoryDisplayName(*m_copy, validated);
}

bool QVTTransactionTemplateEditSession::setTransactionType(const QString &identifier, Error *error)
{
    if (!beginChange(error))
        return false;
    // Looked up in the scratch pad because the copy lives there; a type object taken from the
    // document would belong to another package.
    QVTTransactionType *type = m_scratchPad->transactionTypeForIdentifier(identifier);
    if (!type) {
        setError(error, qvtMakeInternalError(kTemplateCopyFailedCode));
        return false;
    }
    // A template posts into a bank account: a buy or a dividend has no place there.
    if (!m_scratchPad->orderedCashTransactionTypes().contains(type)) {
        setError(error, Error(QString::fromLatin1(QVTTemplateDisplay::kErrorDomain), kNotACashTypeCode,
                              QCoreApplication::translate("QVTTransactionTemplateEditSession",
                                                          "A memorized transaction takes a cash transaction type only.")));
        return false;
    }
    m_copy->setTransactionType(type);
    return true;
}

// Looks in the copy alone, so callers begin the change first; without a copy the list is empty and
// each row is refused. With three lines, rows 0 to 2 answer a line, while -1 and 3 set the error
// and answer null.
QVTLineItemTemplate *QVTTransactionTemplateEditSession::lineAt(qsizetype row, Error *error) const
{
    const QList<QVTLineItemTemplate *> lines = m_copy ? m_copy->orderedLineItems() : QList<QVTLineItemTemplate *>();
    if (row < 0 || row >= lines.size()) {
        setError(error, rowError(row));
        return nullptr;
    }
    return lines[row];
}

QVTLineItemTemplate *QVTTransactionTemplateEditSession::addLine(Error *error)
{
    if (!beginChange(error))
        return nullptr;
    // The line belongs to the copy, so the pointer must not be kept past a commit or a discard.
    return m_copy->insertNewLineItem();
}

bool QVTTransactionTemplateEditSession::removeLine(qsizetype row, Error *error)
{
    if (!beginChange(error))
        return false;
    QVTLineItemTemplate *line = lineAt(row, error);
    return line && m_copy->deleteLineItemTemplate(line, error);
}

bool QVTTransactionTemplateEditSession::removeLines(const QList<qsizetype> &rows, Error *error)
{
    if (!beginChange(error))
        return false;
    const QList<QVTLineItemTemplate *> lines = m_copy->orderedLineItems();
    QList<QVTLineItemTemplate *> chosen;
    // Rows become pointers before anything is deleted, because a deletion moves the later rows up.
    // With lines A, B, C and rows 0, 1, 1, 9 this picks A and B; deleting by row instead would
    // take A and then C. A repeated row is skipped so that no line is deleted twice.
    for (qsizetype row : rows)
        if (row >= 0 && row < lines.size() && !chosen.contains(lines.at(row)))
            chosen.append(lines.at(row));
    // Errors are dropped on purpose of the bulk call: the answer is true even when a line stays,
    // unlike removeLine, which reports it.
    for (QVTLineItemTemplate *line : std::as_const(chosen))
        m_copy->deleteLineItemTemplate(line, nullptr);
    return true;
}

bool QVTTransactionTemplateEditSession::setLineAccount(qsizetype row, const QString &name, Error *error)
{
    if (!beginChange(error))
        return false;
    QVTLineItemTemplate *line = lineAt(row, error);
    if (!line)
        return false;
    QString validated = name;
    if (!QVTLineItemTemplateDisplay::validateFullyQualifiedAccountDisplayName(*line, &validated, error))
        return false;
    return QVTLineItemTemplateDisplay::setFullyQualifiedAccountDisplayName(*line, validated);
}

bool QVTTransactionTemplateEditSession::setLineAmount(qsizetype row, const std::optional<Decimal> &amount, Error *error)
{
    if (!beginChange(error))
        return false;
    QVTLineItemTemplate *line = lineAt(row, error);
    if (!line)
        return false;
    line->setTransactionAmount(amount);
    return true;
}

bool QVTTransactionTemplateEditSession::setLineMemo(qsizetype row, const QString &memo, Error *error)
{
    // The copy first: a memo typed before editing must never land in the
    // document's own line, where Revert could not take it back.
    if (!beginMemoChange(error))
        return false;
    QVTLineItemTemplate *line = lineAt(row, error);
    if (!line)
        return false;
    line->setMemo(memo);
    return true;
}

bool QVTTransactionTemplateEditSession::setLineVariableAmount(qsizetype row, bool variable, Error *error)
{
    if (!beginChange(error))
        return false;
    QVTLineItemTemplate *line = lineAt(row, error);
    if (!line)
        return false;
    line->setVariableAmount(variable);
    return true;
}

// -- commit

void QVTTransactionTemplateEditSession::balance(QVTTransactionTemplate &transactionTemplate)
{
    // The rule kept here is that the amount and the sum of the lines add up to zero: lines of 30
    // and 20 go with an amount of -50.
    const QList<QVTLineItemTemplate *> lines = transactionTemplate.orderedLineItems();
    Decimal sum(0);
    // A line without an amount, or with one that is not a number, counts as nothing; adding a NaN
    // would spoil the whole sum.
    for (const QVTLineItemTemplate *line : lines)
        if (const std::optional<Decimal> amount = line->transactionAmount(); amount && !amount->isNaN())
            sum += *amount;
    const std::optional<Decimal> amount = transactionTemplate.amount();
    const Decimal negatedSum = Decimal(0) - sum;
    // Zero is treated like no amount, so lines of 30 and 20 turn an amount of 0 into -50.
    if (!amount || amount->isNaN() || amount->isZero()) {
        transactionTemplate.setAmount(negatedSum); // the amount follows the splits
        return;
    }
    if (*amount == negatedSum)
        return;
    // With two or more lines the existing ones keep their amounts. Lines of 30 and 20 with an
    // amount of -60 get a third line of 0 - (50 - 60) = 10.
    if (lines.size() > 1) {
        QVTLineItemTemplate *difference = transactionTemplate.insertNewLineItem();
        difference->setTransactionAmount(Decimal(0) - (sum + *amount));
    } else if (lines.size() == 1) {
        // A single line is overwritten: 30 with an amount of -45 becomes 45. A template with an
        // amount but no lines matches neither branch and stays as it is.
        lines.first()->setTransactionAmount(Decimal(0) - *amount);
    }
}

bool QVTTransactionTemplateEditSession::copyBack(Error *error)
{
    // m_template is not null here: a copy can only have been made from a template, and changing
    // the template drops the copy.
    mirvo::ManagedObjectContext *context = m_template->managedObjectContext();
    if (!context)
        return false;
    // Without undo in the document the step is recorded all the same, on a
    // manager of its own, so that a failure can still be taken back.
    const bool borrowedUndo = !context->undoManager();
    if (borrowedUndo)
        context->setUndoManager(std::make_unique<mirvo::UndoManager>());
    mirvo::UndoManager *undo = context->undoManager();
    // Opened before the copy starts, so that reverting the group takes back just what this copy
    // wrote.
    undo->beginUndoGrouping();
    Error copyError;
    const bool copied = m_copyBack(m_copy, m_template, &copyError);
    if (copied) {
        // The outermost open step takes the name: this pass's, when the
        // event loop opened one around this group.
        undo->setActionName(qvtLocalizedString(QStringLiteral("Template Change")));
        undo->endUndoGrouping();
    } else {
        undo->revertOpenGroup();
    }
    // Done on success and on failure alike, after the group is dealt with, so the document ends up
    // without undo as it began. The undo pointer must not be used after this.
    if (borrowedUndo)
        context->setUndoManager(nullptr);
    if (!copied)
        setError(error, copyError ? copyError : qvtMakeInternalError(kTemplateCopyFailedCode));
    return copied;
}

bool QVTTransactionTemplateEditSession::commitChanges(Error *error)
{
    if (isEditing()) {
        // Balancing happens on the copy, so the document never sees lines that disagree. If the
        // copy back fails, a retry adds no second difference line: -60 against 30, 20 and 10
        // already agrees.
        balance(*m_copy);
        if (!copyBack(error))
            return false;
        // Editing ends before anyone is told, so a listener that asks for the editing template
        // gets the document's own.
        discardEditing();
        // The calendar shows the template as saved: its title and amount
        // may have been typed after its schedule got its event.
        if (QVTAccountsPackage *package = accountsPackage())
            if (auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package))
                templates->updateCalendarEventsOfTransactionTemplate(m_template);
    }
    // Only a host that listens hears of it, and then the whole document too.
    if (m_template && didCommit) {
        if (QVTAccountsPackage *package = accountsPackage())
            if (auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package))
                templates->postTransactionTemplatesDidChange();
        didCommit(m_template);
    }
    return true;
}
