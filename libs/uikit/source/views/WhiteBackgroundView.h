#pragma once

#include <QWidget>

// A plain white view that keyboard navigation passes over.
class WhiteBackgroundView : public QWidget
{
    Q_OBJECT

public:
    explicit WhiteBackgroundView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
