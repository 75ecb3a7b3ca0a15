/*
 * Stacks a label above a progress indicator in a window of fixed size; both are its children and
 * are deleted with it.
 */
#include "windows/QVTProgressWindow.h"

#include "controls/QVTProgressIndicator.h"

#include <QLabel>
#include <QVBoxLayout>

QVTProgressWindow::QVTProgressWindow(QWidget *parent)
    : QWidget(parent), m_messageField(new QLabel(this)), m_progressIndicator(new QVTProgressIndicator(this))
{
    setObjectName(QStringLiteral("ProgressWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(m_messageField);
    layout->addWidget(m_progressIndicator);
    m_progressIndicator->setFocusPolicy(Qt::StrongFocus);
    // Margins and spacing leave 340 by 44 for the two rows.
    setFixedSize(380, 84);
}
