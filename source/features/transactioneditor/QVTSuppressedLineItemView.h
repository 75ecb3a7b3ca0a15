#pragma once

#include <QWidget>

// The fixed row under the editor's split items that shows the split line
// absorbing the difference; its fields belong to the editor.
class QVTSuppressedLineItemView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 22;

    explicit QVTSuppressedLineItemView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
