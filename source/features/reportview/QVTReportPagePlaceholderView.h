#pragma once

#include <QWidget>

// The page area of a report whose type has no data class: one sheet of
// paper saying that this kind of report has no content.
class QVTReportPagePlaceholderView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTReportPagePlaceholderView(QWidget *parent = nullptr);

    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
