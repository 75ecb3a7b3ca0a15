#include "QVTSegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

QVTSegmentedControl::QVTSegmentedControl(const QStringList &labels, bool tracksSelection, QWidget *parent)
    : QWidget(parent), m_tracksSelection(tracksSelection)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_buttons.setExclusive(tracksSelection);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(labels.at(i));
        button->setCheckable(tracksSelection);
        button->setAutoRaise(false);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        m_buttons.addButton(button, i);
        layout->addWidget(button);
    }
    connect(&m_buttons, &QButtonGroup::idClicked, this, &QVTSegmentedControl::segmentClicked);
}

void QVTSegmentedControl::setSelectedSegment(int segment)
{
    if (!m_tracksSelection)
        return;
    if (QAbstractButton *button = m_buttons.button(segment)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; let go of it for none.
    if (QAbstractButton *checked = m_buttons.checkedButton()) {
        m_buttons.setExclusive(false);
        checked->setChecked(false);
        m_buttons.setExclusive(true);
    }
}
