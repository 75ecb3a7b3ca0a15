#pragma once

#include <QComboBox>
#include <QDateTime>

#include <functional>

class QVTDateTextField;

// The date options of a report (0 to 17, 13 the custom range), in the
// order of their numbers, each item's data its option.
class QVTReportDateOptionPopUpButton : public QComboBox
{
    Q_OBJECT

public:
    explicit QVTReportDateOptionPopUpButton(QWidget *parent = nullptr);

    qint32 option() const { return currentData().toInt(); }
    void setOption(qint32 option);
    static QString titleForOption(qint32 option);
};

// The date field of a custom range "up to a date", made for the editor and
// the assistant alike: room for a whole date, and `take` hears the date (in
// UTC) when the typing ends, not each half-typed one on the way, and a day
// picked in its calendar at once.
QVTDateTextField *qvtNewCustomRangeDateField(QWidget *parent, std::function<void(const QDateTime &date)> take);
