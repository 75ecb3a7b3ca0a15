#pragma once

#include <QPixmap>
#include <QWidget>

// The metal strip over the corner above a table's vertical scroller, to
// match the metal column headers beside it.
class MetalCornerView : public QWidget
{
    Q_OBJECT

public:
    explicit MetalCornerView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_metalBackground;
};
