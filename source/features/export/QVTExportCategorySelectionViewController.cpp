/*
 * Shows the categories a TXF export may hold as a table with a tick box on each row. The ticked
 * set lives in the export info, not in the table: a click goes through the step rules into that
 * info, and the table is then rebuilt from it. The category list is read once, when the view
 * loads, so a row number stays a valid index into it. Going on opens the save step.
 */
#include "QVTExportCategorySelectionViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTExportChooseSaveLocationViewController.h"
#include "QVTExportStepRules.h"

#include "primary/QVTCategory.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

void QVTExportCategorySelectionViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("Choose the tax categories to export:"))));
    m_table = new QTableWidget(0, 3);
    m_table->setObjectName(QStringLiteral("categoriesArrayController"));
    m_table->setHorizontalHeaderLabels({qvtLocalizedString(QStringLiteral("Export")), qvtLocalizedString(QStringLiteral("Category")), qvtLocalizedString(QStringLiteral("Tax Code"))});
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    if (exportInfo()) {
        m_categories = QVTExportStepRules::listedCategories(*exportInfo());
        QVTExportStepRules::preselectCategories(*exportInfo());
    }
    // An empty table alone reads as a fault; say what the file will hold.
    m_emptyNote = new QLabel(qvtLocalizedString(QStringLiteral(
        "No category has a tax code, so the file will hold no category records; give a category a tax code in its editor to export it.")));
    m_emptyNote->setObjectName(QStringLiteral("noTaxCategoriesField"));
    m_emptyNote->setWordWrap(true);
    m_emptyNote->setVisible(m_categories.isEmpty());
    layout->addWidget(m_emptyNote);
    makeButtonBar(true);
    // Connected before the first fill, so the reloading flag is what keeps that fill from being
    // taken for clicks.
    connect(m_table, &QTableWidget::itemChanged, this, &QVTExportCategorySelectionViewController::itemChanged);
    reloadData();
}

void QVTExportCategorySelectionViewController::reloadData()
{
    m_reloading = true;
    m_table->setRowCount(int(m_categories.size()));
    for (int row = 0; row < m_categories.size(); ++row) {
        QVTCategory *category = m_categories.at(row);
        auto *active = new QTableWidgetItem;
        active->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The list is filled only when there is an export info; without one it is empty and this
        // line is not reached.
        active->setCheckState(exportInfo()->exportCategories().contains(category) ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, 0, active);
        m_table->setItem(row, 1, new QTableWidgetItem(category->fullName()));
        m_table->setItem(row, 2, new QTableWidgetItem(category->taxCode()));
    }
    m_reloading = false;
}

void QVTExportCategorySelectionViewController::setCategoryTicked(QVTCategory *category, bool ticked)
{
    if (exportInfo())
        QVTExportStepRules::setCategoryTicked(*exportInfo(), category, ticked);
    // Rebuilt from the export info, so the boxes show what the rules kept rather than what was
    // clicked.
    reloadData();
}

void QVTExportCategorySelectionViewController::itemChanged(QTableWidgetItem *item)
{
    if (m_reloading || item->column() != 0 || item->row() >= m_categories.size())
        return;
    QVTCategory *category = m_categories.at(item->row());
    const bool ticked = item->checkState() == Qt::Checked;
    // Queued because the rebuild replaces, and so deletes, the very item whose change is being
    // reported. That is also why the category and the tick are copied out first. With this step as
    // context, the call is dropped if the step goes before it runs.
    QMetaObject::invokeMethod(this, [this, category, ticked] { setCategoryTicked(category, ticked); }, Qt::QueuedConnection);
}

void QVTExportCategorySelectionViewController::next()
{
    push(std::make_unique<QVTExportChooseSaveLocationViewController>());
}
