#pragma once

#include "QVTExportViewControllerBase.h"

class QComboBox;

// The tax year of a TXF export, from the year of the first transaction on.
class QVTExportDateSelectionViewController : public QVTExportViewControllerBase
{
    Q_OBJECT

public:
    using QVTExportViewControllerBase::QVTExportViewControllerBase;

    void setupTaxYearPopupForFirstDate(const QDateTime &firstDate);
    QComboBox *taxYearPopup() const { return m_taxYearPopup; }
    void next() override;

protected:
    void loadView(QWidget *view) override;

private:
    QComboBox *m_taxYearPopup = nullptr;
};
