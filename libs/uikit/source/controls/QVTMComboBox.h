#pragma once

#include <QComboBox>

// A combo box whose Tab, Backtab, Return and Enter keys take the highlighted
// entry of its open list as its value and keep the focus in the box. With
// the list closed they do what they always do.
class QVTMComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QVTMComboBox(QWidget *parent = nullptr);

    bool qvtmIsPopupVisible() const { return m_popupVisible; }

    void showPopup() override;
    void hidePopup() override;

    // Takes the highlighted entry while the list is open; false (and no
    // change) otherwise.
    bool takeHighlightedEntry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_popupVisible = false;
};
