#pragma once

#include "QVTExportViewControllerBase.h"

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QVTCategory;

// The tax categories of a TXF export: those with a tax code, all ticked at first.
class QVTExportCategorySelectionViewController : public QVTExportViewControllerBase
{
    Q_OBJECT

public:
    using QVTExportViewControllerBase::QVTExportViewControllerBase;

    QTableWidget *categoriesArrayController() const { return m_table; }
    // Shown when no category carries a tax code.
    QLabel *emptyNote() const { return m_emptyNote; }
    void setCategoryTicked(QVTCategory *category, bool ticked);
    void next() override;

protected:
    void loadView(QWidget *view) override;

private:
    void reloadData();
    void itemChanged(QTableWidgetItem *item);

    QTableWidget *m_table = nullptr;
    QLabel *m_emptyNote = nullptr;
    QList<QVTCategory *> m_categories;
    bool m_reloading = false;
};
