#pragma once

#include <QWidget>

// A plain view on a white ground.
class QVTWhiteBackgroundView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTWhiteBackgroundView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
