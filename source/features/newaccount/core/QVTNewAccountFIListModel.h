#pragma once

#include "QVTNewAccountFIInfo.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <vector>

// The institutions of the list step: every institution known so far, the
// "Other Financial Institution" entry among them, and the visible subset
// that the search text leaves, sorted by name. Columns: the name and the
// connection type ("Direct" or "Web").
//
// The search is a case-insensitive substring match on the list name; the
// other-institution entry stays visible whatever the text. Names are folded
// once when they arrive, so a keystroke costs one pass over the list.
class QVTNewAccountFIListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, ConnectionColumn = 1, ColumnCount };
    enum Role { GuidRole = Qt::UserRole + 1, SupportsOFXRole, IsOtherRole };

    explicit QVTNewAccountFIListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The localized name of the other-institution entry.
    static QString otherFinancialInstitutionName();

    // Appends one list file's records (name, guid, supportsOFX).
    void addListRecords(const QList<QVariantMap> &records);
    qsizetype financialInstitutionCount() const { return qsizetype(m_fis.size()); }

    const QString &searchString() const { return m_searchString; }
    void setSearchString(const QString &search);

    // The visible rows, in the order shown.
    const QVTNewAccountFIInfo &fiInfoAt(int row) const;
    bool isOtherFIInfo(int row) const;
    QStringList visibleNames() const;

private:
    struct Entry
    {
        QVTNewAccountFIInfo info;
        QString foldedName;
        bool other = false;
    };

    void sortFIs();
    void updateVisibleFIs();

    std::vector<Entry> m_fis; // sorted by name
    std::vector<int> m_visible; // indexes into m_fis
    QString m_searchString;
};
