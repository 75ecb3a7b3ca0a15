/*
 * Edits the start and end of the export period as two calendar days, while the export info holds
 * exact moments. Days and moments are converted in the time zone of the step's calendar, in both
 * directions. Each edit goes straight into the export info, so going on has nothing left to store.
 */
#include "QVTExportStartEndDateSelectionViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTExportAccountSelectionViewController.h"
#include "QVTExportStepRules.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>

QDate QVTExportStartEndDateSelectionViewController::dayOf(const QDateTime &date) const
{
    // The zone decides the day: 23:30 UTC on 31 March is already 1 April two hours further east.
    return date.toTimeZone(calendar().timeZone()).date();
}

QDateTime QVTExportStartEndDateSelectionViewController::startOfDay(QDate day) const
{
    // Where a clock change skips midnight, this gives the first moment that does exist on that
    // day.
    return day.startOfDay(calendar().timeZone());
}

void QVTExportStartEndDateSelectionViewController::loadView(QWidget *view)
{
    if (exportInfo())
        QVTExportStepRules::prepareDateRange(*exportInfo(), now());
    auto *layout = new QFormLayout(view);
    layout->addRow(new QLabel(qvtLocalizedString(QStringLiteral("Export the transactions of this period:"))));
    m_start = new QDateEdit;
    m_start->setObjectName(QStringLiteral("startDate"));
    m_start->setCalendarPopup(true);
    m_end = new QDateEdit;
    m_end->setObjectName(QStringLiteral("endDate"));
    m_end->setCalendarPopup(true);
    layout->addRow(qvtLocalizedString(QStringLiteral("From:")), m_start);
    layout->addRow(qvtLocalizedString(QStringLiteral("Through:")), m_end);
    makeButtonBar(true);
    // Filled before the signals are connected, because setDate() emits userDateChanged too and
    // would overwrite the stored moments with starts of days.
    if (exportInfo()) {
        m_start->setDate(dayOf(exportInfo()->startDate()));
        // An end at midnight is the day before's end.
        m_end->setDate(dayOf(exportInfo()->endDate().addMSecs(-1)));
    }
    // Only what the person changes is written back: untouched, the end
    // stays the moment the step first showed.
    connect(m_start, &QDateEdit::userDateChanged, this, [this](QDate day) {
        if (exportInfo())
            exportInfo()->setStartDate(startOfDay(day));
    });
    // Picking 31 March stores the start of 1 April; the millisecond taken off when the field is
    // filled leads back to 31 March.
    connect(m_end, &QDateEdit::userDateChanged, this, [this](QDate day) {
        if (exportInfo())
            exportInfo()->setEndDate(startOfDay(day.addDays(1)));
    });
}

void QVTExportStartEndDateSelectionViewController::next()
{
    push(std::make_unique<QVTExportAccountSelectionViewController>());
}
