/*
 * Keeps every known institution in one sorted vector and shows the table through a second vector
 * of positions into it, so filtering never moves or copies an entry. New records are appended,
 * folded and sorted in, then the visible rows are rebuilt; a change of search text only rebuilds
 * them. The row-based accessors go through the visible positions. Those positions go stale
 * whenever the main vector is reordered, so a rebuild has to follow each sort.
 */
#include "QVTNewAccountFIListModel.h"

#include "locale/TextFolding.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr mirvo::FoldOptions kFIListSearchFolding = mirvo::FoldOption::CaseInsensitive;

} // namespace

// The other-institution entry goes in before any list arrives, so the model starts with one row
// and financialInstitutionCount() counts that entry too.
QVTNewAccountFIListModel::QVTNewAccountFIListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    Entry other;
    other.info.name = otherFinancialInstitutionName();
    other.foldedName = mirvo::foldString(other.info.name, kFIListSearchFolding);
    other.other = true;
    m_fis.push_back(std::move(other));
    updateVisibleFIs();
}

QString QVTNewAccountFIListModel::otherFinancialInstitutionName()
{
    // The translation context is spelled out and differs from the one tr() uses in headerData(),
    // so the text is looked up under the view controller's context.
    return QCoreApplication::translate("QVTNewAccountFIListViewController", "Other Financial Institution");
}

int QVTNewAccountFIListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a cell, and a table has none.
    return parent.isValid() ? 0 : int(m_visible.size());
}

int QVTNewAccountFIListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QVTNewAccountFIListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_visible.size()))
        return {};
    const Entry &entry = m_fis[size_t(m_visible[size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Every column but the name falls to the connection type; the custom roles below ignore
        // the column.
        return index.column() == NameColumn ? entry.info.name : entry.info.connectionTypeDescription();
    case GuidRole:
        return entry.info.guid;
    case SupportsOFXRole:
        return entry.info.supportsOFX;
    case IsOtherRole:
        return entry.other;
    default:
        return {};
    }
}

QVariant QVTNewAccountFIListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? tr("Financial Institution") : tr("Connection");
}

void QVTNewAccountFIListModel::addListRecords(const QList<QVariantMap> &records)
{
    if (records.isEmpty())
        return;
    m_fis.reserve(m_fis.size() + size_t(records.size()));
    for (const QVariantMap &record : records) {
        Entry entry;
        entry.info = QVTNewAccountFIInfo::fromListRecord(record);
        // The options must match those used for the needle in updateVisibleFIs(), or the substring
        // test compares differently folded texts.
        entry.foldedName = mirvo::foldString(entry.info.name, kFIListSearchFolding);
        m_fis.push_back(std::move(entry));
    }
    sortFIs();
    updateVisibleFIs();
}

// The other-institution entry is sorted like the rest, so it sits at its alphabetical place and
// not at an end of the list.
void QVTNewAccountFIListModel::sortFIs()
{
    // Name ascending, unit by unit as the list's sort compares; equal names
    // keep the order they came in.
    std::stable_sort(m_fis.begin(), m_fis.end(),
                     [](const Entry &a, const Entry &b) { return a.info.name.compare(b.info.name) < 0; });
}

void QVTNewAccountFIListModel::setSearchString(const QString &search)
{
    m_searchString = search;
    updateVisibleFIs();
}

void QVTNewAccountFIListModel::updateVisibleFIs()
{
    // A full reset replaces row-by-row signals, so attached views drop their selection and
    // persistent indexes on each change of the search.
    beginResetModel();
    m_visible.clear();
    const QString needle = m_searchString.isEmpty() ? QString() : mirvo::foldString(m_searchString, kFIListSearchFolding);
    m_visible.reserve(m_fis.size());
    for (size_t i = 0; i < m_fis.size(); ++i) {
        const Entry &entry = m_fis[i];
        // A search text may fold to nothing, and every string contains the empty string; the
        // needle check then leaves only the other-institution entry instead of matching all.
        if (m_searchString.isEmpty() || entry.other || (!needle.isEmpty() && entry.foldedName.contains(needle)))
            m_visible.push_back(int(i));
    }
    endResetModel();
}

// The row must be a visible one. The reference points into m_fis, so do not keep it across
// addListRecords(), which may reallocate and reorder the entries.
const QVTNewAccountFIInfo &QVTNewAccountFIListModel::fiInfoAt(int row) const
{
    return m_fis[size_t(m_visible.at(size_t(row)))].info;
}

bool QVTNewAccountFIListModel::isOtherFIInfo(int row) const
{
    return row >= 0 && row < int(m_visible.size()) && m_fis[size_t(m_visible[size_t(row)])].other;
}

QStringList QVTNewAccountFIListModel::visibleNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_visible.size()));
    for (const int index : m_visible)
        names.append(m_fis[size_t(index)].info.name);
    return names;
}
