#pragma once

#include <QComboBox>

class QStyleOptionComboBox;

// A pop-up narrower than its longest title. The style clips the current
// title at the box's edge ("Withdrawa"); this box cuts it with an ellipsis
// instead and, while it does not fit, gives the whole title as tool tip.
class QVTMElidingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QVTMElidingComboBox(QWidget *parent = nullptr);

    // The current title as drawn at the box's width and font.
    QString shownText() const;
    // The width at which the box shows `text` whole, without an icon.
    int widthShowingWhole(const QString &text) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString elidedText(const QStyleOptionComboBox &option) const;
    void updateToolTip();
};
