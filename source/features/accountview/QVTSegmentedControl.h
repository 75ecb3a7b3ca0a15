#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

// A row of joined buttons of which at most one is selected: the account
// view's aspect control and its new/delete buttons. A click reports the
// clicked segment; setting the selection reports nothing.
class QVTSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    // With `tracksSelection` false the segments act as plain buttons.
    QVTSegmentedControl(const QStringList &labels, bool tracksSelection, QWidget *parent = nullptr);

    int segmentCount() const { return int(m_buttons.buttons().size()); }
    // -1 when none is selected; an index out of range selects none.
    int selectedSegment() const { return m_buttons.checkedId(); }
    void setSelectedSegment(int segment);
    QAbstractButton *segmentButton(int segment) const { return m_buttons.button(segment); }

signals:
    void segmentClicked(int segment);

private:
    QButtonGroup m_buttons;
    bool m_tracksSelection;
};
