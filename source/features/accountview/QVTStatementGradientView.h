#pragma once

#include <QWidget>

// A panel of the statement area on a grey gradient, lighter at the top.
class QVTStatementGradientView : public QWidget
{
public:
    explicit QVTStatementGradientView(QWidget *parent = nullptr) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent *event) override;
};
