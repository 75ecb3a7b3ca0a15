#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QToolButton;

// A row of joined buttons of which at most one is selected: the account
// view's aspect control and its new/delete buttons. A click reports the
// clicked segment; setting the selection reports nothing. Every segment is
// a stop of Tab (no button group, which would leave only one), and Space
// on it clicks it.
class QVTSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    // With `tracksSelection` false the segments act as plain buttons.
    QVTSegmentedControl(const QStringList &labels, bool tracksSelection, QWidget *parent = nullptr);

    int segmentCount() const { return int(m_segments.size()); }
    // -1 when none is selected; an index out of range selects none.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QAbstractButton *segmentButton(int segment) const;

signals:
    void segmentClicked(int segment);

private:
    QList<QToolButton *> m_segments;
    bool m_tracksSelection;
};
