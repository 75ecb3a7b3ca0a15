#pragma once

#include "sheets/QVTCSVColumnSetup.h"

#include <QAbstractTableModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

class QAction;
class QMenu;
class QVTPopUpTableHeaderView;

// The rows of a CSV file as a table: a row per record, a column per field
// position; a row shorter than the longest shows nothing in the columns it
// lacks.
class QVTImportCSVSetupTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    QVTImportCSVSetupTableModel(const QList<QStringList> &rows, int columnCount, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The header pop-ups' titles.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setHeaderView(const QVTPopUpTableHeaderView *header) { m_header = header; }

private:
    const QList<QStringList> &m_rows;
    const QVTPopUpTableHeaderView *m_header = nullptr;
    int m_columnCount = 0;
};

// The table of the CSV column set-up: every row of the file as it came, a
// header pop-up per column with the codes "Don't Import" to "Number", and
// the rule that a code other than Don't Import is held by one column only
// (and Amount by none while Withdrawal or Deposit would add a second
// amount).
class QVTImportCSVSetupTableViewController : public QObject
{
    Q_OBJECT

public:
    explicit QVTImportCSVSetupTableViewController(QList<QStringList> tableRows, QObject *parent = nullptr);
    ~QVTImportCSVSetupTableViewController() override;

    const QList<QStringList> &tableRows() const { return m_tableRows; }
    // The table, made on first use; the caller places it (and owns it then).
    QTableView *view();
    QTableView *tableView() const { return m_tableView; }
    QVTPopUpTableHeaderView *headerView() const { return m_headerView; }

    // The codes of the columns, left to right.
    QList<int> tableColumnTypes() const { return m_setup.codes(); }
    const QVTCSVColumnSetup &columnSetup() const { return m_setup; }

    // A column's menu (made with the view).
    QMenu *menuForColumn(int column) const { return m_menus.value(column); }
    // The menu item's action: the item's column takes its code.
    void popupChanged(QAction *item);
    // Whether a menu item may be chosen now.
    bool validateMenuItem(const QAction *item) const;

private:
    void loadView();
    void fitColumnsToTheirTexts();
    QMenu *makeColumnMenu(int column);
    void validateMenu(QMenu *menu) const;

    QList<QStringList> m_tableRows;
    QVTCSVColumnSetup m_setup;
    QPointer<QTableView> m_tableView;
    QVTPopUpTableHeaderView *m_headerView = nullptr;
    QVTImportCSVSetupTableModel *m_model = nullptr;
    QList<QMenu *> m_menus;
};
