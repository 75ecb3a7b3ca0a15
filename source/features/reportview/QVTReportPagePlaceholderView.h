#pragma once

#include <QPointer>
#include <QWidget>

class QVTReportCoordinator;

// The page area of a report view until the paged report view takes its
// place: one sheet of paper saying what the coordinator is doing (loading,
// no report for this type, or pages still to be drawn).
class QVTReportPagePlaceholderView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTReportPagePlaceholderView(QVTReportCoordinator &coordinator, QWidget *parent = nullptr);

    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QVTReportCoordinator> m_coordinator;
};
