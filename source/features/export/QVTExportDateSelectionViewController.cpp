/*
 * Lets the person pick one tax year. The step rules supply both the first date and the years that
 * follow from it; this step only lists them. Going on writes the picked year into the export info
 * before the account step is pushed, so that step already finds the year chosen.
 */
#include "QVTExportDateSelectionViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTExportAccountSelectionViewController.h"
#include "QVTExportStepRules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

void QVTExportDateSelectionViewController::loadView(QWidget *view)
{
    auto *layout = new QFormLayout(view);
    m_taxYearPopup = new QComboBox;
    m_taxYearPopup->setObjectName(QStringLiteral("taxYearPopup"));
    layout->addRow(new QLabel(qvtLocalizedString(QStringLiteral("Choose the tax year to export:"))));
    layout->addRow(qvtLocalizedString(QStringLiteral("Tax year:")), m_taxYearPopup);
    makeButtonBar(true);
    setupTaxYearPopupForFirstDate(
        QVTExportStepRules::firstDate(exportInfo() ? exportInfo()->accountsPackage() : nullptr, now()));
}

void QVTExportDateSelectionViewController::setupTaxYearPopupForFirstDate(const QDateTime &firstDate)
{
    m_taxYearPopup->clear();
    // The year is stored as item data as well, so next() reads a number and not the shown text.
    for (int year : QVTExportStepRules::taxYears(firstDate, now(), calendar()))
        m_taxYearPopup->addItem(QString::number(year), year);
    // With no years listed the index stays at -1, and next() then does nothing.
    m_taxYearPopup->setCurrentIndex(0);
}

void QVTExportDateSelectionViewController::next()
{
    if (!exportInfo() || m_taxYearPopup->currentIndex() < 0)
        return;
    QVTExportStepRules::chooseTaxYear(*exportInfo(), m_taxYearPopup->currentData().toInt(), calendar());
    push(std::make_unique<QVTExportAccountSelectionViewController>());
}
