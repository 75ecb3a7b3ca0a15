#pragma once

#include <QComboBox>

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
