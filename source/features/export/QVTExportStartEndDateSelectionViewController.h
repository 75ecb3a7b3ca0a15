#pragma once

#include "QVTExportViewControllerBase.h"

class QDateEdit;

// The period of a QIF export: from the first transaction to the moment the
// step first showed, or what an earlier visit chose. The end day is
// included: the period ends at the start of the next day.
class QVTExportStartEndDateSelectionViewController : public QVTExportViewControllerBase
{
    Q_OBJECT

public:
    using QVTExportViewControllerBase::QVTExportViewControllerBase;

    QDateEdit *startDateControl() const { return m_start; }
    QDateEdit *endDateControl() const { return m_end; }
    void next() override;

protected:
    void loadView(QWidget *view) override;

private:
    QDate dayOf(const QDateTime &date) const;
    QDateTime startOfDay(QDate day) const;

    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
};
