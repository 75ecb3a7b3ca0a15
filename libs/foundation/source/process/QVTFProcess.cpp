/*
 * Moves a process through its tree of steps and tells the delegate about it. An advance asks
 * whether the current step may be left, resolves the transition by climbing the tree, and lets the
 * delegate veto the outcome; only then do the history and the current step change and the notices
 * go out. The history holds full identifiers as text, so going back or forward looks the step up
 * again below the root. The history index counts the entries up to the current one, which
 * therefore sits at index minus one.
 */
#include "QVTFProcess.h"

// --- delegate defaults ------------------------------------------------------

bool QVTFProcessDelegate::qvtfProcessWillLeaveStep(QVTFProcess *, const QVTFProcessStep::Pointer &)
{
    return true;
}

bool QVTFProcessDelegate::qvtfProcessShouldAdvanceToStep(QVTFProcess *, const QVTFProcessStep::Pointer &,
                                                         const QVariant &)
{
    return true;
}

bool QVTFProcessDelegate::qvtfProcessAdvanceWithTransitionShouldFailFromStep(QVTFProcess *, const QString &,
                                                                             const QVTFProcessStep::Pointer &,
                                                                             const QVariant &)
{
    // True lets the failure stand, which leaves the process with no current step.
    return true;
}

bool QVTFProcessDelegate::qvtfProcessAdvanceWithTransitionShouldEndProcessWithData(QVTFProcess *, const QString &,
                                                                                   const QVariant &)
{
    return true;
}

void QVTFProcessDelegate::qvtfProcessDidLeaveStep(QVTFProcess *, const QVTFProcessStep::Pointer &) {}
void QVTFProcessDelegate::qvtfProcessDidAdvanceToStep(QVTFProcess *, const QVTFProcessStep::Pointer &,
                                                      const QVariant &)
{
}
void QVTFProcessDelegate::qvtfProcessDidEndProcessWithTransition(QVTFProcess *, const std::optional<QString> &,
                                                                 const QVariant &)
{
}
void QVTFProcessDelegate::qvtfProcessDidJumpToStep(QVTFProcess *, const QVTFProcessStep::Pointer &, const QVariant &)
{
}
void QVTFProcessDelegate::qvtfProcessDidBackToStep(QVTFProcess *, const QVTFProcessStep::Pointer &, const QVariant &)
{
}

// --- the process ------------------------------------------------------------

QVTFProcess::QVTFProcess(QVTFProcessStep::Pointer rootStep)
    : m_rootStep(std::move(rootStep))
{
}

QVTFProcessStep::Pointer QVTFProcess::run()
{
    // Only a process without a current step starts, so a second call does not reset the position.
    // After the process has ended, a call starts it over and the new entry follows the old ones in
    // the history.
    if (!m_currentStep) {
        m_currentStep = m_rootStep ? m_rootStep->initialStep() : nullptr;
        addStateFullIdentifier(m_currentStep ? HistoryEntry(m_currentStep->fullIdentifier()) : HistoryEntry(),
                               QVariant(), 0);
    }
    return m_currentStep;
}

bool QVTFProcess::canLeaveCurrentStep()
{
    if (!m_currentStep || !m_delegate)
        return true;
    return m_delegate->qvtfProcessWillLeaveStep(this, m_currentStep);
}

QVTFProcessStep::Pointer QVTFProcess::advanceWithTransition(const QString &transition, const QVariant &context)
{
    if (!canLeaveCurrentStep())
        return nullptr;

    // A copy, because m_currentStep changes below while the notices still need the step the
    // advance began at.
    const QVTFProcessStep::Pointer from = m_currentStep;
    AdvanceResult result = AdvanceResult::Failure;
    const QVTFProcessStep::Pointer resolved = advanceFromStep(from, transition, context, &result);

    QVTFProcessStep::Pointer target;
    switch (result) {
    case AdvanceResult::Success:
        target = handleAdvanceFromStepDidSucceedToStep(from, transition, resolved, context);
        break;
    case AdvanceResult::Failure:
        target = handleAdvanceFromStepDidFailWithData(from, transition, context);
        break;
    case AdvanceResult::End:
        target = handleAdvanceFromStepDidEndWithData(from, transition, context);
        break;
    }

    // A veto answers `from`, as does a transition that leads back to the same step, and then
    // neither the history nor the position changes. Without a current step both are null and
    // nothing is recorded either.
    if (target != from) {
        addStateFullIdentifier(target ? HistoryEntry(target->fullIdentifier()) : HistoryEntry(), context, 0);
        m_currentStep = target;
    }

    // The notices come after the move, so a delegate that asks for currentStep() here already sees
    // the new step.
    if (m_delegate && from)
        m_delegate->qvtfProcessDidLeaveStep(this, from);

    if (target) {
        if (m_delegate)
            m_delegate->qvtfProcessDidAdvanceToStep(this, target, context);
        return target;
    }
    if (result == AdvanceResult::End && m_delegate) {
        // The response is that of the step the advance began at, for the transition first given,
        // even when advanceFromStep() climbed several groups before it reached the end.
        const std::optional<QString> response = from ? from->responseForTransition(transition) : std::nullopt;
        m_delegate->qvtfProcessDidEndProcessWithTransition(this, response, context);
    }
    return nullptr;
}

// Changes no state. Example: step a in group g maps "done" to the end marker with the response
// "next", and g maps "next" to its sibling h. The first pass turns "done" into "next" and climbs
// to g; the second finds h in g's parent and answers Success.
QVTFProcessStep::Pointer QVTFProcess::advanceFromStep(const QVTFProcessStep::Pointer &step,
                                                      const QString &transition, const QVariant &,
                                                      AdvanceResult *result) const
{
    QVTFProcessStep::Pointer current = step;
    QString name = transition;
    // Each pass climbs one group, so the walk ends at the top.
    while (true) {
        if (!current) {
            *result = AdvanceResult::Failure;
            return nullptr;
        }
        const std::optional<QVTFTransitionTarget> entry = current->siblingIdentiferForTransition(name);
        // A name the step does not know ends the process rather than failing. This also holds for
        // a response that the group above does not know.
        if (!entry) {
            *result = AdvanceResult::End;
            return nullptr;
        }
        const QVTFProcessStep::Pointer parent = current->parentStep();
        if (!parent) {
            // The root has no siblings to go to.
            *result = entry->isEndMarker() ? AdvanceResult::End : AdvanceResult::Failure;
            return nullptr;
        }
        if (entry->isEndMarker()) {
            const std::optional<QString> response = current->responseForTransition(name);
            if (!response) {
                *result = AdvanceResult::End;
                return nullptr;
            }
            name = *response;
            current = parent;
            continue;
        }
        // Siblings are children of the same parent. Naming one that the parent does not hold is a
        // failure, not an end.
        QVTFProcessStep::Pointer target = parent->childStepWithIdentifier(entry->siblingIdentifier());
        *result = target ? AdvanceResult::Success : AdvanceResult::Failure;
        return target;
    }
}

QVTFProcessStep::Pointer QVTFProcess::handleAdvanceFromStepDidSucceedToStep(const QVTFProcessStep::Pointer &from,
                                                                            const QString &,
                                                                            const QVTFProcessStep::Pointer &to,
                                                                            const QVariant &context)
{
    if (m_delegate && !m_delegate->qvtfProcessShouldAdvanceToStep(this, to, context))
        return from;
    return to;
}

QVTFProcessStep::Pointer QVTFProcess::handleAdvanceFromStepDidFailWithData(const QVTFProcessStep::Pointer &from,
                                                                           const QString &transition,
                                                                           const QVariant &context)
{
    if (m_delegate
        && !m_delegate->qvtfProcessAdvanceWithTransitionShouldFailFromStep(this, transition, from, context))
        return from;
    return nullptr;
}

QVTFProcessStep::Pointer QVTFProcess::handleAdvanceFromStepDidEndWithData(const QVTFProcessStep::Pointer &from,
                                                                          const QString &transition,
                                                                          const QVariant &context)
{
    if (m_delegate && !m_delegate->qvtfProcessAdvanceWithTransitionShouldEndProcessWithData(this, transition, context))
        return from;
    return nullptr;
}

// The path starts below the root and leaves out the root's own identifier, unlike a history entry.
// The root itself cannot be reached this way, since an empty path finds nothing.
QVTFProcessStep::Pointer QVTFProcess::jumpToStep(const QString &path, const QVariant &context)
{
    const QVTFProcessStep::Pointer step = m_rootStep ? m_rootStep->childStepWithIdentifierPath(path) : nullptr;
    if (!step)
        return nullptr;
    // The history index stays on the last recorded entry, so a following back() goes to the entry
    // before that one.
    m_currentStep = step;
    if (m_delegate)
        m_delegate->qvtfProcessDidJumpToStep(this, step, context);
    return step;
}

void QVTFProcess::addStateFullIdentifier(const HistoryEntry &fullIdentifier, const QVariant &, int)
{
    // A new move makes the entries ahead void. With entries A, B, C and index 1, adding D removes
    // two entries from position 1 and leaves A, D with index 2.
    if (m_historyIndex < m_history.size())
        m_history.remove(m_historyIndex, m_history.size() - m_historyIndex);
    m_history.append(fullIdentifier);
    m_historyIndex = m_history.size();
}

bool QVTFProcess::canBack() const
{
    return m_historyIndex > 1;
}

bool QVTFProcess::canForward() const
{
    return m_historyIndex < m_history.size();
}

QVTFProcessStep::Pointer QVTFProcess::back()
{
    if (m_historyIndex < 2 || !canLeaveCurrentStep())
        return nullptr;
    // Kept for the notice, because the lookup below replaces m_currentStep. It is null after the
    // process has ended, and then there is no step to report as left.
    const QVTFProcessStep::Pointer left = m_currentStep;
    // The index is a count and the lookup takes a position: with three entries and index 3, the
    // index becomes 2 and the entry at position 1 becomes current.
    --m_historyIndex;
    const QVTFProcessStep::Pointer step = moveToStepForHistoryIndex(m_historyIndex - 1);
    if (m_delegate) {
        if (left)
            m_delegate->qvtfProcessDidLeaveStep(this, left);
        if (step)
            m_delegate->qvtfProcessDidBackToStep(this, step, QVariant());
    }
    return step;
}

QVTFProcessStep::Pointer QVTFProcess::forward()
{
    if (m_historyIndex >= m_history.size() || !canLeaveCurrentStep())
        return nullptr;
    ++m_historyIndex;
    return moveToStepForHistoryIndex(m_historyIndex - 1);
}

// Leaves m_historyIndex alone; back() and forward() set it first and pass the matching position.
QVTFProcessStep::Pointer QVTFProcess::moveToStepForHistoryIndex(qsizetype position)
{
    if (position < 0 || position >= m_history.size())
        return nullptr;
    const HistoryEntry &entry = m_history.at(position);
    if (!entry)
        return nullptr;
    // The full identifier starts with the root's own identifier.
    const qsizetype point = entry->indexOf(QLatin1Char('.'));
    // An entry without a "." can only stand for the root. Otherwise the part up to the first "."
    // is cut off: "root.a.b" is looked up as "a.b" below the root, which relies on a root
    // identifier without a "." in it.
    if (point < 0 && m_rootStep && *entry == m_rootStep->identifier())
        m_currentStep = m_rootStep; // the root itself was current
    else
        m_currentStep = m_rootStep && point >= 0 ? m_rootStep->childStepWithIdentifierPath(entry->mid(point + 1))
                                                 : nullptr;
    return m_currentStep;
}

bool QVTFProcess::loadSateFromData(const QByteArray &, mirvo::Error *)
{
    return false;
}

QByteArray QVTFProcess::saveSate() const
{
    return QByteArray();
}
