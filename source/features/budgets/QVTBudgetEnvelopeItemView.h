#pragma once

#include <QString>
#include <QWidget>

// One envelope in a grid: its picture, name and the cash it holds. The
// picture is drawn from the envelope's picture name (closed, holding
// little, half or much, or no income yet); clicks reach the grid item.
class QVTBudgetEnvelopeItemView : public QWidget
{
public:
    QVTBudgetEnvelopeItemView(QString name, QString cash, QString pictureName, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_cash;
    QString m_picture;
};
