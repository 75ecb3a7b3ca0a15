#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

class QVTSecurity;

// The securities view's list: one row per visible security with its type's
// picture, symbol and name.
class QVTSecuritiesListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SymbolColumn, NameColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setSecurities(const QList<QVTSecurity *> &securities);
    const QList<QVTSecurity *> &securities() const { return m_securities; }
    QVTSecurity *securityAt(int row) const;
    int rowOf(const QVTSecurity *security) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The picture of a security type (none for an unknown code), drawn by
    // the program: a badge in the colour of its kind.
    static QIcon securityImage(qint32 securityType);

private:
    QList<QVTSecurity *> m_securities;
};
