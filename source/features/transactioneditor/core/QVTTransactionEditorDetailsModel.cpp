/*
 * Presents the split lines as a Qt table whose rows and columns are the model's own lists, m_rows
 * and m_columns. These are kept apart from the source so that each change can be announced between
 * the begin and end calls Qt requires. Signals from the split lines drive followSplitLines for the
 * set of rows and refreshRow for the values in one. An edit travels from setData through setValue,
 * where parse turns text into a value, to the split lines, and a finished write repaints the whole
 * table.
 */
#include "QVTTransactionEditorDetailsModel.h"

#include "QVTTransactionEditorDetailsColumns.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTLineItem.h"

#include "base/QVTFNumberFormatter.h"
#include "decimal/Decimal.h"

#include <QColor>
#include <QHash>

#include <algorithm>

using mirvo::Decimal;
using mirvo::Error;
namespace Columns = QVTTransactionEditorDetailsColumns;
using Answer = QVTTransactionEditorSplitLines::Answer;

namespace {

// The table is built once, and the title is localized on each call. An unknown column looks up an
// empty title.
QString title(const QString &column)
{
    static const QHash<QString, QString> titles{
        {QString::fromLatin1(Columns::kCategoryColumn), QStringLiteral("Category")},
        {QString::fromLatin1(Columns::kMemoColumn), QStringLiteral("Memo")},
        // Titled as the register's columns above them: a split line's own
        // credit is the register account's withdrawal, and the other way round.
        {QString::fromLatin1(Columns::kAccountCreditAmountColumn), QStringLiteral("Withdrawal")},
        {QString::fromLatin1(Columns::kAccountDebitAmountColumn), QStringLiteral("Deposit")},
        {QString::fromLatin1(Columns::kAccountAmountColumn), QStringLiteral("Amount")},
        {QString::fromLatin1(Columns::kExchangeRateColumn), QStringLiteral("Exchange Rate")},
        {QString::fromLatin1(Columns::kTransactionAmountColumn), QStringLiteral("Transaction Amount")},
    };
    return qvtLocalizedString(titles.value(column));
}

} // namespace

QVTTransactionEditorDetailsModel::QVTTransactionEditorDetailsModel(QVTTransactionEditorSplitLines &splitLines,
                                                                   QObject *parent)
    : QAbstractTableModel(parent),
      m_splitLines(splitLines),
      m_rows(splitLines.splitLines()),
      m_columns(Columns::singleCurrencyColumns())
{
    // Both connections use the model as receiver, so Qt drops them when the model is destroyed.
    connect(&m_splitLines, &QVTTransactionEditorSplitLines::contentChanged, this,
            &QVTTransactionEditorDetailsModel::followSplitLines);
    connect(&m_splitLines, &QVTTransactionEditorSplitLines::splitLineValuesChanged, this,
            &QVTTransactionEditorDetailsModel::refreshRow);
}

// Swaps only the columns that differ, as one removal and one insertion. Going from single to multi
// currency, category and memo match, so shared is 2: columns 2 to 3 are removed and 2 to 4
// inserted.
void QVTTransactionEditorDetailsModel::setShowMultiCurrnecyDetails(bool show)
{
    if (show == m_showMultiCurrnecyDetails)
        return;
    m_showMultiCurrnecyDetails = show;
    const QStringList &wanted = show ? Columns::multiCurrencyColumns() : Columns::singleCurrencyColumns();
    // The leading columns both sets share stay, with their selection.
    int shared = 0;
    while (shared < m_columns.size() && shared < wanted.size() && m_columns.at(shared) == wanted.at(shared))
        ++shared;
    if (shared < m_columns.size()) {
        // Qt takes first and last positions, both inclusive, hence the size less one; the guard
        // above keeps an empty range from being announced.
        beginRemoveColumns(QModelIndex(), shared, int(m_columns.size()) - 1);
        m_columns.erase(m_columns.begin() + shared, m_columns.end());
        endRemoveColumns();
    }
    if (shared < wanted.size()) {
        beginInsertColumns(QModelIndex(), shared, int(wanted.size()) - 1);
        // Taking the whole list is the same as adding its tail, since what remains in m_columns
        // equals the first shared entries.
        m_columns = wanted;
        endInsertColumns();
    }
}

// Moves m_rows to the new list in small steps, so that views keep selection and open editors on
// rows that stay. For rows A, B, C and wanted A, C, D, row 1 is removed and D is inserted at row
// 2. A reset is used only where no row survives or the order has changed.
void QVTTransactionEditorDetailsModel::followSplitLines()
{
    const QList<QVTLineItem *> &wanted = m_splitLines.splitLines();
    // Another line item (the copy when editing begins): all rows are new.
    const bool anyKept = std::any_of(m_rows.begin(), m_rows.end(),
                                     [&wanted](QVTLineItem *lineItem) { return wanted.contains(lineItem); });
    // An empty table skips the reset and is filled by the insertions at the end.
    if (!anyKept && !m_rows.isEmpty()) {
        beginResetModel();
        m_rows = wanted;
        endResetModel();
        return;
    }
    // Going from the last row up keeps the lower row numbers valid after each removal.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (wanted.contains(m_rows.at(row)))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
    // The rows left keep their order unless the lines were rearranged.
    qsizetype previous = -1;
    for (QVTLineItem *lineItem : std::as_const(m_rows)) {
        const qsizetype at = wanted.indexOf(lineItem);
        // Positions in the wanted list must rise from row to row. With rows A, B and wanted B, A,
        // the positions are 1 and then 0, which forces a reset.
        if (at < previous) {
            beginResetModel();
            m_rows = wanted;
            endResetModel();
            return;
        }
        previous = at;
    }
    // By now m_rows is the wanted list with gaps, in the same order, so a mismatch at a row means
    // the wanted line is absent and belongs exactly there.
    for (int row = 0; row < wanted.size(); ++row) {
        if (row < m_rows.size() && m_rows.at(row) == wanted.at(row))
            continue;
        beginInsertRows(QModelIndex(), row, row);
        m_rows.insert(row, wanted.at(row));
        endInsertRows();
    }
}

void QVTTransactionEditorDetailsModel::refreshRow(QVTLineItem *lineItem)
{
    const int row = int(m_rows.indexOf(lineItem));
    // A line not shown here is ignored, and without columns there would be no valid last index to
    // announce.
    if (row < 0 || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

// An index outside the table gives null, because the lookups return a null item or an empty
// identifier instead of failing.
const QVTFNumberFormatter *QVTTransactionEditorDetailsModel::formatterForIndex(const QModelIndex &index) const
{
    const QVTLineItem *lineItem = splitItemAtRowIndex(index.row());
    const QString column = columnIdentifier(index.column());
    if (!lineItem || column.isEmpty())
        return nullptr;
    // The rate must be picked out first, since currencyFormatter answers null for it.
    if (column == QLatin1String(Columns::kExchangeRateColumn))
        return &Columns::exchangeRateFormatter();
    return Columns::currencyFormatter(*lineItem, column);
}

int QVTTransactionEditorDetailsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent has no rows; Qt expects this of flat models.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QVTTransactionEditorDetailsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Nil shows as empty text, and a value that is not a Decimal shows as it stands. An amount whose
// currency is unknown falls back to the decimal's plain text.
QString QVTTransactionEditorDetailsModel::text(const QVTLineItem &lineItem, const QString &column) const
{
    const QVariant value = Columns::value(lineItem, column);
    if (value.isNull())
        return QString();
    if (value.metaType() != QMetaType::fromType<Decimal>())
        return value.toString();
    const QVTFNumberFormatter *formatter = column == QLatin1String(Columns::kExchangeRateColumn)
        ? &Columns::exchangeRateFormatter()
        : Columns::currencyFormatter(lineItem, column);
    const Decimal amount = value.value<Decimal>();
    return formatter ? formatter->stringFromNumber(amount) : amount.toString();
}

QVariant QVTTransactionEditorDetailsModel::data(const QModelIndex &index, int role) const
{
    const QVTLineItem *lineItem = splitItemAtRowIndex(index.row());
    const QString column = columnIdentifier(index.column());
    if (!lineItem || column.isEmpty())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Editing starts from the same formatted text that is displayed, so parse has to read back
        // what the formatter wrote.
        return text(*lineItem, column);
    case ValueRole:
        return Columns::value(*lineItem, column);
    case Qt::BackgroundRole:
        // Sets the transaction amount apart from the account amount, which can be in another
        // currency.
        if (column == QLatin1String(Columns::kTransactionAmountColumn))
            return QColor(Qt::yellow);
        return {};
    case Qt::TextAlignmentRole:
        if (Columns::isAmountColumn(column))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant QVTTransactionEditorDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Unlike a cell, a header answers even when the table has no rows.
    const QString column = columnIdentifier(section);
    if (column.isEmpty())
        return {};
    if (role == ColumnIdentifierRole)
        return column;
    if (role == Qt::DisplayRole)
        return title(column);
    return {};
}

Qt::ItemFlags QVTTransactionEditorDetailsModel::flags(const QModelIndex &index) const
{
    if (!splitItemAtRowIndex(index.row()) || columnIdentifier(index.column()).isEmpty())
        return Qt::NoItemFlags;
    // Editable even while only showing: the first edit is what asks to begin editing.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// Turns typed text into a Decimal or nil, and passes everything else on as typed: names, memos,
// values that are already numbers, and amounts with no currency to format them. Returning true
// therefore does not mean that the value was checked.
bool QVTTransactionEditorDetailsModel::parse(const QModelIndex &index, const QVariant &typed, QVariant *value,
                                             Error *error) const
{
    *value = typed;
    const QString column = columnIdentifier(index.column());
    const QVTFNumberFormatter *formatter = formatterForIndex(index);
    if (!formatter || !Columns::isAmountColumn(column) || typed.typeId() != QMetaType::QString)
        return true;
    // The whole text must be the number: "10 + 2.50" where expressions are
    // off must not quietly read as 10.
    const QString text = typed.toString();
    // Blank text clears the amount, and the formatter is not asked about it.
    if (text.trimmed().isEmpty()) {
        *value = QVariant();
        return true;
    }
    std::optional<Decimal> number;
    mirvo::TextRange range{0, text.size()};
    Error formatError;
    // The range goes in covering the whole text and is read afterwards for where the number ended.
    // Only spaces may follow, so "12 " is taken while "12x" is refused if the formatter stops
    // after 12.
    bool read = formatter->getObjectValue(&number, text, &range, &formatError);
    for (qsizetype i = range.end(); read && i < text.size(); ++i)
        read = text.at(i).isSpace();
    if (!read) {
        // An expression the formatter gives up on comes without an error.
        mirvo::setError(error, formatError.isNull()
                                   ? Error(QString::fromLatin1(Columns::kQVTTransactionEditorDetailsErrorDomain),
                                           Columns::QVTDetailsValueType,
                                           QStringLiteral("“%1” is not a number").arg(text))
                                   : formatError);
        return false;
    }
    *value = number ? QVariant::fromValue(*number) : QVariant();
    return true;
}

Answer QVTTransactionEditorDetailsModel::setValue(const QModelIndex &index, const QVariant &value, Error *error)
{
    // The row is looked up again through the item, since the table's row number need not be the
    // split lines' own.
    const int row = int(m_splitLines.rowOfSplitItem(splitItemAtRowIndex(index.row())));
    QVariant parsed;
    if (row < 0 || !parse(index, value, &parsed, error)) {
        if (row < 0)
            mirvo::setError(error, Error(QString::fromLatin1(Columns::kQVTTransactionEditorDetailsErrorDomain),
                                         Columns::QVTDetailsNoSplitLine,
                                         QStringLiteral("There is no split line in row %1").arg(index.row())));
        // A missing line and unreadable text both end here, before the split lines are asked to
        // write; parse has already set the error in the second case.
        return Answer::Refused;
    }
    // An answer other than Done goes back to the caller without a repaint.
    const Answer answer = m_splitLines.setValue(row, columnIdentifier(index.column()), parsed, error);
    if (answer == Answer::Done) {
        // Balancing may have moved amounts on every line.
        if (!m_rows.isEmpty() && !m_columns.isEmpty())
            Q_EMIT dataChanged(this->index(0, 0), this->index(int(m_rows.size()) - 1, int(m_columns.size()) - 1));
    }
    return answer;
}

bool QVTTransactionEditorDetailsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    // A view learns only whether the write was done. Refused and NeedsEditing both become false,
    // so a caller that must tell them apart, or wants the error, uses setValue.
    return setValue(index, value) == Answer::Done;
}
