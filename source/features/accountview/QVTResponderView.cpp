/*
 * A widget that takes a place in the responder chain on behalf of another responder, passing each
 * question and command on to its target. Without a target it responds to nothing, validates
 * nothing and ignores commands.
 */
#include "QVTResponderView.h"

QVTResponderView::QVTResponderView(QVTResponder *target, QWidget *parent) : QWidget(parent), m_target(target) { }

bool QVTResponderView::respondsToAction(const QString &action) const
{
    return m_target && m_target->respondsToAction(action);
}

bool QVTResponderView::validateAction(const QString &action, bool toolbar)
{
    return m_target && m_target->validateAction(action, toolbar);
}

void QVTResponderView::performAction(const QString &action, QObject *sender)
{
    if (m_target)
        m_target->performAction(action, sender);
}

std::optional<bool> QVTResponderView::stateForAction(const QString &action) const
{
    // No target gives no state at all, which differs from false.
    return m_target ? m_target->stateForAction(action) : std::nullopt;
}

void QVTResponderView::updateItemForAction(const QString &action, QAction *item)
{
    if (m_target)
        m_target->updateItemForAction(action, item);
}
