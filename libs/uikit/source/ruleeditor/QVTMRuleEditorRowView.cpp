/*
 * Builds one row as a horizontal strip whose left-to-right order is the order of the add calls.
 * Each call creates a child widget, appends it to the layout and keeps a pointer for the
 * accessors; the row, as parent, owns them. finish() comes last, because its stretch and buttons
 * must follow the controls, and until then the button accessors return null.
 */
#include "ruleeditor/QVTMRuleEditorRowView.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
constexpr int kIndentPerLevel = 20;
}

QVTMRuleEditorRowView::QVTMRuleEditorRowView(Kind kind, int depth, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_depth(depth)
{
    auto *layout = new QHBoxLayout(this);
    // Each nesting level shifts the contents 20 pixels right: at depth 2 the left margin is 6 + 2
    // * 20 = 46.
    layout->setContentsMargins(6 + depth * kIndentPerLevel, 3, 6, 3);
    layout->setSpacing(6);
}

QComboBox *QVTMRuleEditorRowView::popup(int viewIndex) const
{
    return viewIndex >= 0 && viewIndex < 3 ? m_popups[viewIndex] : nullptr;
}

QComboBox *QVTMRuleEditorRowView::addPopup(int viewIndex)
{
    auto *combo = new QComboBox(this);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout()->addWidget(combo);
    // A combo box added with an index outside 0 to 2 is still shown and returned, but popup()
    // cannot find it.
    if (viewIndex >= 0 && viewIndex < 3)
        m_popups[viewIndex] = combo;
    return combo;
}

QLineEdit *QVTMRuleEditorRowView::addTextField()
{
    m_textField = new QLineEdit(this);
    m_textField->setMinimumWidth(120);
    layout()->addWidget(m_textField);
    return m_textField;
}

QDateTimeEdit *QVTMRuleEditorRowView::addDateField()
{
    m_dateField = new QDateTimeEdit(this);
    m_dateField->setCalendarPopup(true);
    m_dateField->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    layout()->addWidget(m_dateField);
    return m_dateField;
}

QLabel *QVTMRuleEditorRowView::addLabel(const QString &text)
{
    m_label = new QLabel(text, this);
    layout()->addWidget(m_label);
    return m_label;
}

void QVTMRuleEditorRowView::finish(bool removable)
{
    // The cast relies on the constructor having installed a QHBoxLayout, since a plain QLayout has
    // no addStretch(). The stretch pushes the buttons to the far edge.
    auto *box = static_cast<QHBoxLayout *>(layout());
    box->addStretch(1);
    m_removeButton = new QToolButton(this);
    m_removeButton->setText(QStringLiteral("\u2212"));
    m_removeButton->setToolTip(tr("Remove this condition"));
    m_removeButton->setEnabled(removable);
    // The top row cannot go, but its buttons line up with the others.
    QSizePolicy policy = m_removeButton->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_removeButton->setSizePolicy(policy);
    m_removeButton->setVisible(removable);
    box->addWidget(m_removeButton);
    m_addButton = new QToolButton(this);
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(tr("Add a condition"));
    m_addButton->setVisible(m_kind != Kind::Unrepresentable);
    box->addWidget(m_addButton);
}
