/*
 * Keeps the list of split lines in step with the shown line item's transaction and rebalances that
 * transaction when a split line is edited or removed. Everything visible goes through rebuild(),
 * which reads the siblings afresh, takes out the suppressed line and signals only a real
 * difference. Edits made here hold a RebuildGuard, so observers of the list see one finished
 * result instead of each step. An amount edit or a removal picks the absorbing line first, changes
 * the transaction between beginEditing and endEditingWithFixupLineItem, and inserts a new line
 * only if nothing else can absorb the difference.
 */
#include "QVTTransactionEditorSplitLines.h"

#include "QVTTransactionEditorDefaults.h"
#include "QVTTransactionEditorDetailsColumns.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "defaults/UserDefaults.h"

#include <algorithm>

using mirvo::Error;
namespace Columns = QVTTransactionEditorDetailsColumns;

namespace {

Error detailsError(int code, const QString &text)
{
    return Error(QString::fromLatin1(Columns::kQVTTransactionEditorDetailsErrorDomain), code, text);
}

// The values a split-line row shows, by their stored keys.
const QStringList &observedSplitLineKeys()
{
    // A key missing here means that a change to that value never reaches splitLineValuesChanged,
    // so a new column backed by another stored value needs its key added.
    static const QStringList keys{QStringLiteral("amount"), QStringLiteral("exchangeRate"), QStringLiteral("memo"),
                                  QStringLiteral("account")};
    return keys;
}

} // namespace

// Guards nest through the counter: with two alive, the inner destructor brings it from 2 to 1 and
// its rebuild returns at once; the outer one reaches 0 and does the work.
class QVTTransactionEditorSplitLines::RebuildGuard
{
public:
    explicit RebuildGuard(QVTTransactionEditorSplitLines &owner) : m_owner(owner) { ++m_owner.m_rebuildHeld; }
    ~RebuildGuard()
    {
        --m_owner.m_rebuildHeld;
        m_owner.rebuild();
    }
    RebuildGuard(const RebuildGuard &) = delete;
    RebuildGuard &operator=(const RebuildGuard &) = delete;

private:
    QVTTransactionEditorSplitLines &m_owner;
};

// The defaults are kept by reference and read again for each new line item, so they must outlive
// this object.
QVTTransactionEditorSplitLines::QVTTransactionEditorSplitLines(mirvo::UserDefaults &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_useMainLineItemForBalance(
          defaults.boolForKey(QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey)))
{
}

QVTTransactionEditorSplitLines::~QVTTransactionEditorSplitLines() = default;

void QVTTransactionEditorSplitLines::setLineItem(QVTLineItem *lineItem, bool editing)
{
    // The same line item keeps its suppressed line, its observers and the balancing choice; only
    // the editing flag can differ.
    if (lineItem == m_lineItem) {
        m_editing = editing;
        return;
    }
    m_lineItem = lineItem;
    m_editing = editing;
    // Each line item shown starts from the preference as it now stands.
    m_useMainLineItemForBalance = m_defaults.boolForKey(QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey));
    {
        // Clearing the suppressed line would rebuild by itself; held back here, the list is
        // rebuilt once, after the new transaction is observed.
        RebuildGuard hold(*this);
        setSuppressedLineItem(nullptr);
        observeTransaction();
    }
}

QVTLineItem *QVTTransactionEditorSplitLines::splitItemAtRowIndex(qsizetype row) const
{
    return row >= 0 && row < m_splitLines.size() ? m_splitLines.at(row) : nullptr;
}

void QVTTransactionEditorSplitLines::reload()
{
    observeTransaction();
    rebuild();
}

void QVTTransactionEditorSplitLines::observeTransaction()
{
    // Dropped before the null checks, so that with no line item or no transaction the previous
    // transaction is no longer watched.
    m_lineItemsToken.reset();
    QVTTransaction *transaction = m_lineItem ? m_lineItem->transaction() : nullptr;
    if (!transaction)
        return;
    m_lineItemsToken = transaction->addObserver(QStringLiteral("lineItems"), [this](mirvo::ManagedObject *, const QString &) {
        if (m_rebuildHeld == 0)
            rebuild();
    });
}

void QVTTransactionEditorSplitLines::observeSplitLines(const QList<QVTLineItem *> &splitLines)
{
    // Most rebuilds find the same lines: keep their observers.
    if (splitLines == m_observedSplitLines)
        return;
    // Line items are compared by pointer and order, so a mere reordering also renews all the
    // observers.
    m_valueTokens.clear();
    m_observedSplitLines = splitLines;
    for (QVTLineItem *splitLine : splitLines) {
        for (const QString &key : observedSplitLineKeys())
            m_valueTokens.push_back(splitLine->addObserver(key, [this](mirvo::ManagedObject *object, const QString &) {
                // RebuildGuard does not hold this signal back: it can arrive in the middle of an
                // edit, before the transaction is balanced again. The cast holds because these
                // observers are registered on line items only.
                Q_EMIT splitLineValuesChanged(static_cast<QVTLineItem *>(object));
            }));
    }
}

void QVTTransactionEditorSplitLines::rebuild()
{
    if (m_rebuildHeld > 0)
        return;
    const QVTTransaction *transaction = m_lineItem ? m_lineItem->transaction() : nullptr;
    // A suppressed line deleted from the transaction cannot absorb anything.
    if (m_suppressedLineItem && (!transaction || m_suppressedLineItem->transaction() != transaction)) {
        // Cleared directly, since setSuppressedLineItem would call back into rebuild().
        m_suppressedLineItem = nullptr;
        updateShowSuppressedLineItemDetails();
        Q_EMIT suppressedLineItemChanged();
    }
    QList<QVTLineItem *> lines = m_lineItem ? m_lineItem->orderedSiblingLineItems() : QList<QVTLineItem *>();
    // Called before the suppressed line is taken out, so that line's value changes are still
    // reported although it has no row.
    observeSplitLines(lines);
    if (m_suppressedLineItem)
        lines.removeAll(m_suppressedLineItem);
    if (lines == m_splitLines)
        return;
    m_splitLines = std::move(lines);
    Q_EMIT contentChanged();
}

bool QVTTransactionEditorSplitLines::isSuppressible(const QVTLineItem *lineItem) const
{
    // The register line is shown in the editor's own fields, and the main
    // line item stands for the transaction: neither hides from the list.
    if (!lineItem || lineItem == m_lineItem)
        return false;
    const QVTTransaction *transaction = lineItem->transaction();
    // Without a source account the main line item gets no protection, and any line but the
    // register line may be suppressed.
    return transaction && (!transaction->hasAtLeastOneSourceAccount() || lineItem != transaction->mainLineItem());
}

// Tries the register line if the preference allows it, then the suppressed line, then the first
// split line with neither account nor memo. It reads the transaction's siblings and not
// m_splitLines, which is out of date while a rebuild is held.
QVTLineItem *QVTTransactionEditorSplitLines::lineItemForBalancing(const QVTLineItem *excluded) const
{
    if (!m_lineItem)
        return nullptr;
    if (m_useMainLineItemForBalance && m_lineItem != excluded && m_lineItem->canVaryTransactionAmount())
        return m_lineItem;
    if (m_suppressedLineItem && m_suppressedLineItem != excluded)
        return m_suppressedLineItem;
    for (QVTLineItem *splitLine : m_lineItem->orderedSiblingLineItems()) {
        if (splitLine != excluded && !splitLine->account() && splitLine->memo().isEmpty()
            && splitLine->canVaryTransactionAmount())
            return splitLine;
    }
    return nullptr;
}

void QVTTransactionEditorSplitLines::setUseMainLineItemForBalance(bool use)
{
    if (!use) {
        // Chosen while the old setting still applies.
        QVTLineItem *balancing = lineItemForBalancing(nullptr);
        // If the register line was absorbing until now, it is not suppressible and no line is
        // hidden yet; the next amount edit picks one.
        if (isSuppressible(balancing))
            setSuppressedLineItem(balancing);
    }
    m_useMainLineItemForBalance = use;
    if (use) {
        setSuppressedLineItem(nullptr);
        setShowSuppressedLineItemDetails(false);
    }
    m_defaults.setBool(use, QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey));
}

void QVTTransactionEditorSplitLines::setSuppressedLineItem(QVTLineItem *lineItem)
{
    const bool changed = lineItem != m_suppressedLineItem;
    m_suppressedLineItem = lineItem;
    // Done even for the same line, whose amount may have changed since.
    updateShowSuppressedLineItemDetails();
    if (changed) {
        // Sent before the rebuild, so a listener still finds the old rows in splitLines();
        // contentChanged follows if they differ.
        Q_EMIT suppressedLineItemChanged();
        rebuild();
    }
}

void QVTTransactionEditorSplitLines::setShowSuppressedLineItemDetails(bool show)
{
    m_showSuppressedLineItemDetails = show;
}

void QVTTransactionEditorSplitLines::updateShowSuppressedLineItemDetails()
{
    setShowSuppressedLineItemDetails(m_suppressedLineItem && !m_suppressedLineItem->accountAmount().isZero());
}

QVariant QVTTransactionEditorSplitLines::value(qsizetype row, const QString &column) const
{
    const QVTLineItem *splitLine = splitItemAtRowIndex(row);
    return splitLine ? Columns::value(*splitLine, column) : QVariant();
}

// Row and column are checked before the editing state, so a bad request is refused with an error
// instead of starting an edit for nothing.
QVTTransactionEditorSplitLines::Answer QVTTransactionEditorSplitLines::setValue(qsizetype row, const QString &column,
                                                                                const QVariant &value, Error *error)
{
    QVTLineItem *splitLine = splitItemAtRowIndex(row);
    if (!splitLine) {
        mirvo::setError(error, detailsError(Columns::QVTDetailsNoSplitLine,
                                            QStringLiteral("There is no split line in row %1").arg(row)));
        return Answer::Refused;
    }
    if (!Columns::isKnownColumn(column)) {
        mirvo::setError(error, detailsError(Columns::QVTDetailsUnknownColumn,
                                            QStringLiteral("“%1” is not a column of the split lines").arg(column)));
        return Answer::Refused;
    }
    if (!isEditing())
        return Answer::NeedsEditing;
    // The validator gets a copy it may replace with the value to store; what is written below is
    // the checked value, not the caller's.
    QVariant checked = value;
    if (!Columns::validateValue(*splitLine, column, &checked, error))
        return Answer::Refused;
    // With three rows, a category set in row 2 meets the last-row test (2 == 3 - 1) and opens row
    // 3; one set in row 1 adds nothing.
    if (!Columns::isAmountColumn(column)) {
        Columns::setValue(*splitLine, column, checked);
        // A category given to the last line opens an empty one after it,
        // where the next split is typed (one left empty is dropped when
        // the entry is saved).
        if (column == QLatin1String(Columns::kCategoryColumn) && splitLine->account()
            && row == qsizetype(m_splitLines.size()) - 1 && canAddSplitItem())
            addSplitItem();
        return Answer::Done;
    }

    QVTTransaction *transaction = splitLine->transaction();
    // The edited line is excluded, or the fixup could overwrite the amount just typed.
    QVTLineItem *balancing = lineItemForBalancing(splitLine);
    {
        RebuildGuard hold(*this);
        transaction->beginEditing();
        Columns::setValue(*splitLine, column, checked);
        // Tested after the write, because only the new amount shows whether a line is needed; a
        // transaction that still balances gets none.
        if (!balancing && !transaction->isTransactionBalanced())
            balancing = transaction->insertNewLineItem();
        if (!m_useMainLineItemForBalance && isSuppressible(balancing))
            setSuppressedLineItem(balancing);
        transaction->endEditingWithFixupLineItem(balancing);
    }
    // The fixup may have changed the suppressed line's amount to or from zero, so this has to wait
    // until editing has ended.
    updateShowSuppressedLineItemDetails();
    return Answer::Done;
}

QVTTransactionEditorSplitLines::Answer QVTTransactionEditorSplitLines::addSplitItem(qsizetype *newRow)
{
    if (newRow)
        *newRow = -1;
    if (!m_lineItem || !m_lineItem->transaction())
        return Answer::Refused;
    if (!isEditing())
        return Answer::NeedsEditing;
    if (!canAddSplitItem())
        return Answer::Refused;
    QVTLineItem *added = nullptr;
    {
        // The guard's scope ends before the row is looked up: the new line enters m_splitLines
        // only with the rebuild in its destructor.
        RebuildGuard hold(*this);
        added = m_lineItem->transaction()->insertNewLineItem();
    }
    if (!added)
        return Answer::Refused;
    if (newRow)
        *newRow = rowOfSplitItem(added);
    return Answer::Done;
}

QVTTransactionEditorSplitLines::Answer QVTTransactionEditorSplitLines::removeSplitItems(
    const QList<qsizetype> &selectedRows, qsizetype selectedRow, qsizetype *rowToSelect)
{
    if (rowToSelect)
        *rowToSelect = -1;
    if (!m_lineItem || !m_lineItem->transaction())
        return Answer::Refused;
    if (!isEditing())
        return Answer::NeedsEditing;
    if (!canRemoveSplitItem(selectedRows))
        return Answer::Refused;

    // Rows are turned into line items before anything is deleted, and repeats are skipped: rows 1,
    // 1 and 2 give two lines. The suppressed line has no row and cannot be among them.
    QList<QVTLineItem *> selected;
    for (qsizetype row : selectedRows) {
        if (QVTLineItem *splitLine = splitItemAtRowIndex(row); splitLine && !selected.contains(splitLine))
            selected.append(splitLine);
    }
    QVTTransaction *transaction = m_lineItem->transaction();
    QVTLineItem *balancing = lineItemForBalancing(nullptr);
    QVTLineItem *inserted = nullptr;
    {
        RebuildGuard hold(*this);
        transaction->beginEditing();
        for (QVTLineItem *splitLine : std::as_const(selected)) {
            // The replacement may itself be selected; the loop then moves on again when it reaches
            // that line, so a deleted line is never passed to the fixup.
            if (splitLine == balancing)
                balancing = lineItemForBalancing(splitLine);
            transaction->deleteLineItem(splitLine, nullptr);
        }
        if (!balancing && !transaction->isTransactionBalanced())
            balancing = inserted = transaction->insertNewLineItem();
        transaction->endEditingWithFixupLineItem(balancing);
    }
    // The list is already rebuilt here. Deleting row 3 of four leaves three rows, and min(3, 2)
    // selects row 2.
    if (rowToSelect) {
        if (inserted)
            *rowToSelect = rowOfSplitItem(inserted);
        else if (selectedRow >= 0 && !m_splitLines.isEmpty())
            *rowToSelect = std::min(selectedRow, m_splitLines.size() - 1);
    }
    return Answer::Done;
}

bool QVTTransactionEditorSplitLines::canAddSplitItem() const
{
    if (!m_lineItem)
        return false;
    const QVTTransaction *transaction = m_lineItem->transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    // A transaction without a type has nothing to forbid splits, so it accepts them.
    if (!type)
        return transaction != nullptr;
    if (type->noSecurityCashValue())
        return false;
    return !type->canTransferSecurityValue() || m_lineItem->securityDistribution() == 2;
}

// Counts shown rows only: two split lines with one suppressed make one row, and removal is
// refused. Rows out of range do no harm as long as one is valid.
bool QVTTransactionEditorSplitLines::canRemoveSplitItem(const QList<qsizetype> &selectedRows) const
{
    return canAddSplitItem() && m_splitLines.size() >= 2
        && std::any_of(selectedRows.begin(), selectedRows.end(),
                       [this](qsizetype row) { return splitItemAtRowIndex(row) != nullptr; });
}

bool QVTTransactionEditorSplitLines::anySplitLineCanVaryExchangeRate() const
{
    if (!m_lineItem)
        return false;
    // Includes the suppressed line, which m_splitLines would leave out.
    const QList<QVTLineItem *> splitLines = m_lineItem->orderedSiblingLineItems();
    return std::any_of(splitLines.begin(), splitLines.end(),
                       [](const QVTLineItem *splitLine) { return splitLine->canVaryExchangeRate(); });
}
