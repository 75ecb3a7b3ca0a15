#pragma once

#include "QVTTransactionTemplateTableHeaderClickTracker.h"
#include "QVTTransactionTemplateTableHeaderViewCell.h"

#include <QWidget>

// The template list's two-row header: paints its header cell's draw plan and
// turns presses into field clicks through the click tracker, asking the list
// which fields take one.
class QVTTransactionTemplateTableHeaderView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTTransactionTemplateTableHeaderView(QVTTransactionTemplateTableHeaderClickTracker::WillClick willClick,
                                                   QVTTransactionTemplateTableHeaderClickTracker::DidClick didClick,
                                                   QWidget *parent = nullptr);

    QVTTransactionTemplateTableHeaderViewCell &headerCell() { return m_cell; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF cellFrame() const { return QRectF(rect()); }

    QVTTransactionTemplateTableHeaderViewCell m_cell;
    QVTTransactionTemplateTableHeaderClickTracker m_tracker;
};
