/*
 * Lays out one tool button per label and turns clicks into segment indexes. The selection is
 * stored only as the buttons' checked states, which selectedSegment reads and setSelectedSegment
 * writes. A click settles the selection before segmentClicked goes out, so a listener already
 * reads the new one.
 */
#include "QVTSegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

QVTSegmentedControl::QVTSegmentedControl(const QStringList &labels, bool tracksSelection, QWidget *parent)
    : QWidget(parent), m_tracksSelection(tracksSelection)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(labels.at(i));
        button->setCheckable(tracksSelection);
        button->setAutoRaise(false);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        m_segments.append(button);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] {
            // A click selects its segment, also a selected one (which it would untick).
            setSelectedSegment(i);
            emit segmentClicked(i);
        });
    }
}

int QVTSegmentedControl::selectedSegment() const
{
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments.at(i)->isChecked())
            return i;
    return -1;
}

// setChecked never emits clicked, so a selection set from code is not reported. Of three segments,
// 1 checks the middle one, while -1 or 3 unchecks them all.
void QVTSegmentedControl::setSelectedSegment(int segment)
{
    if (!m_tracksSelection)
        return;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(i == segment);
}

QAbstractButton *QVTSegmentedControl::segmentButton(int segment) const
{
    return segment >= 0 && segment < m_segments.size() ? m_segments.at(segment) : nullptr;
}
