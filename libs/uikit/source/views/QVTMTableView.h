#pragma once

#include <QString>
#include <QTableView>

// A table view that shows a short centred message in a soft badge when it
// has no rows, instead of an empty grid.
class QVTMTableView : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QString emptyMessage READ emptyMessage WRITE setEmptyMessage)

public:
    explicit QVTMTableView(QWidget *parent = nullptr);

    QString emptyMessage() const;
    void setEmptyMessage(const QString &message);

    // Draws the message over the background in `rect`.
    virtual void drawEmptyMessageInRect(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emptyMessage;
};
