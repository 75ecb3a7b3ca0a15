/*
 * Fills a combo box with the report date options, keeping each option's number as item data so
 * that lookups go by number, and builds the date field for custom ranges. That field hands on its
 * date by two routes: after editing ends, and at once while its calendar is open.
 */
#include "QVTReportDateOptionPopUpButton.h"

#include "controls/QVTDateTextField.h"

#include "primary/QVTAccountModelErrors.h"

QVTReportDateOptionPopUpButton::QVTReportDateOptionPopUpButton(QWidget *parent) : QComboBox(parent)
{
    for (qint32 option = 0; option <= 17; ++option)
        addItem(titleForOption(option), option);
}

void QVTReportDateOptionPopUpButton::setOption(qint32 option)
{
    const int index = findData(option);
    // findData() gives -1 for a number not in the list, such as 18; the custom range is then
    // shown.
    setCurrentIndex(index >= 0 ? index : findData(13));
}

QVTDateTextField *qvtNewCustomRangeDateField(QWidget *parent, std::function<void(const QDateTime &date)> take)
{
    auto *field = new QVTDateTextField(parent);
    field->setObjectName(QStringLiteral("untilDateField"));
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
    // Both connections share this step. A field without a date calls nothing, so the receiver
    // keeps its earlier date.
    const auto taken = [field, take = std::move(take)] {
        if (const std::optional<QDateTime> date = field->dateValue())
            take(date->toUTC());
    };
    // Queued: the field takes its typed text as its value only after the
    // line edit has announced the end of the editing.
    QObject::connect(field, &QLineEdit::editingFinished, field, taken, Qt::QueuedConnection);
    QObject::connect(field, &QLineEdit::textChanged, field, [field, taken] {
        if (field->isPopupDatePickerShowing())
            taken();
    });
    return field;
}

QString QVTReportDateOptionPopUpButton::titleForOption(qint32 option)
{
    static const char *const titles[] = {
        "Last 7 Days",    "Last Week",       "This Week",       "Last 30 Days",  "Last Month",   "Last 6 Months",
        "This Month",     "Last 3 Months",   "Last Quarter",    "This Quarter",  "Last 12 Months", "Last Year",
        "This Year",      "Custom",          "Next Week",       "Next Month",    "Next Quarter", "Next Year",
    };
    // The table has 18 titles, so 17 is the last valid index; the constructor's loop must keep to
    // the same range.
    if (option < 0 || option > 17)
        return {};
    return qvtLocalizedString(QString::fromLatin1(titles[option]));
}
