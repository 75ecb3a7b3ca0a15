#pragma once

#include <QWidget>

// The pane's background: grey (white 0.82) at the bottom fading to white at the top.
class QVTMainAuxiliaryBackgroundView : public QWidget
{
public:
    explicit QVTMainAuxiliaryBackgroundView(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};
