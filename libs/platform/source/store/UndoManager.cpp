/*
 * Records functions that put a change back, gathers them in nested groups, and runs a group
 * backwards to undo or redo it. registerUndo fills the innermost open group; endUndoGrouping folds
 * that group into its parent or, at top level, sends it to the stack m_state selects. undo() and
 * redo() take a group off one stack and run it while a fresh group is open, so what its actions
 * register becomes the opposite step. Redo groups displaced by a new step are parked until that
 * step is reverted or superseded.
 */
#include "store/UndoManager.h"

#include <QMetaObject>
#include <QObject>

namespace mirvo {

UndoManager::UndoManager() : m_hook(std::make_unique<QObject>()) { }

// Defined here because the header only forward-declares QObject, and deleting m_hook needs the
// complete type.
UndoManager::~UndoManager() = default;

bool UndoManager::isEmpty(const Group &group)
{
    for (const Entry &e : group.entries) {
        if (e.action || (e.group && !isEmpty(*e.group)))
            return false;
    }
    return true;
}

void UndoManager::push(std::vector<std::unique_ptr<Group>> &stack, std::unique_ptr<Group> group)
{
    // The newest group is at the back, so trimming takes the oldest from the front: with a limit
    // of 3, a fourth push erases one.
    stack.push_back(std::move(group));
    if (m_levels > 0 && int(stack.size()) > m_levels)
        stack.erase(stack.begin(), stack.begin() + (int(stack.size()) - m_levels));
}

void UndoManager::setLevelsOfUndo(int levels)
{
    m_levels = levels < 0 ? 0 : levels;
    if (m_levels > 0) {
        if (int(m_undo.size()) > m_levels)
            m_undo.erase(m_undo.begin(), m_undo.begin() + (int(m_undo.size()) - m_levels));
        if (int(m_redo.size()) > m_levels)
            m_redo.erase(m_redo.begin(), m_redo.begin() + (int(m_redo.size()) - m_levels));
    }
}

void UndoManager::scheduleEventGroupEnd()
{
    m_eventGroupOpen = true;
    // The weak pointer is tested before any member is touched, as the queued call may run after
    // the manager is gone.
    auto end = [this, alive = std::weak_ptr<const bool>(m_alive)] {
        if (alive.expired())
            return;
        // The pass may have ended differently by now: undo() may have closed the group, or a
        // nested one may be open. Then just the flag is dropped.
        if (m_eventGroupOpen && m_open.size() == 1 && m_state == State::Normal) {
            m_eventGroupOpen = false;
            endUndoGrouping();
        } else {
            m_eventGroupOpen = false;
        }
    };
    if (m_queue)
        m_queue(std::move(end));
    else
        QMetaObject::invokeMethod(m_hook.get(), std::move(end), Qt::QueuedConnection);
}

void UndoManager::registerUndo(const void *target, Action action)
{
    if (!action || m_disabled > 0)
        return;
    // During an undo or redo the redo stack must survive, so clearing is limited to State::Normal.
    if (m_state == State::Normal) {
        if (m_open.empty()) {
            if (m_groupsByEvent) {
                beginUndoGrouping();
                scheduleEventGroupEnd();
            } else {
                // Without an open group the action is a step of its own.
                auto g = std::make_unique<Group>();
                g->serial = ++m_lastSerial;
                clearRedoFor(g->serial);
                g->entries.push_back({target, std::move(action), nullptr});
                push(m_undo, std::move(g));
                return;
            }
        }
        clearRedoFor(m_open.front()->serial);
    }
    if (m_open.empty())
        return;
    m_open.back()->entries.push_back({target, std::move(action), nullptr});
}

void UndoManager::clearRedoFor(quint64 serial)
{
    // Repeated registrations of one step keep its parked redo: step 5 parks two groups on its
    // first action and finds m_redo empty on the second. Step 6 then discards what step 5 parked.
    if (m_redoClearedBy != serial)
        forgetClearedRedo();
    if (m_redo.empty())
        return;
    m_redoClearedBy = serial;
    m_clearedRedo = std::move(m_redo);
    m_redo.clear();
}

void UndoManager::forgetClearedRedo()
{
    m_redoClearedBy = 0;
    m_clearedRedo.clear();
}

void UndoManager::beginUndoGrouping()
{
    m_open.push_back(std::make_unique<Group>());
    // Nested groups keep serial 0; a step is identified by its outermost group.
    if (m_open.size() == 1)
        m_open.back()->serial = ++m_lastSerial;
}

bool UndoManager::reopenStep(quint64 serial)
{
    if (serial == 0 || m_state != State::Normal)
        return false;
    // Closing an empty event group pushes nothing, so the wanted step can still be on top
    // afterwards. If the group held actions, it becomes the top and the serial test below fails.
    if (m_open.size() == 1 && m_eventGroupOpen && m_open.front()->serial != serial) {
        m_eventGroupOpen = false;
        endUndoGrouping();
    }
    if (m_open.size() == 1 && m_open.front()->serial == serial) {
        // Still open for this event pass: it stays open, now until the
        // caller's end, and its pass no longer closes it.
        if (!m_eventGroupOpen)
            return false;
        m_eventGroupOpen = false;
        return true;
    }
    if (!m_open.empty() || m_undo.empty() || m_undo.back()->serial != serial)
        return false;
    m_open.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    return true;
}

void UndoManager::endUndoGrouping()
{
    if (m_open.empty())
        return;
    std::unique_ptr<Group> group = std::move(m_open.back());
    m_open.pop_back();
    if (!m_open.empty()) {
        // A nested group becomes one entry of its parent, which keeps its place in the order; an
        // empty one is dropped.
        if (!isEmpty(*group))
            m_open.back()->entries.push_back({nullptr, {}, std::move(group)});
        return;
    }
    if (isEmpty(*group))
        return;
    // A redo produces an undo step again, so it shares the stack of normal recording.
    switch (m_state) {
    case State::Normal:
    case State::Redoing:
        push(m_undo, std::move(group));
        break;
    case State::Undoing:
        push(m_redo, std::move(group));
        break;
    }
}

void UndoManager::revertOpenGroup()
{
    if (m_open.empty())
        return;
    std::unique_ptr<Group> group = std::move(m_open.back());
    m_open.pop_back();
    // Undoing, so that the objects see an undo; recording nothing, so that
    // no redo of the half step is left behind.
    const State state = m_state;
    m_state = State::Undoing;
    ++m_disabled;
    run(*group);
    --m_disabled;
    m_state = state;
    // A whole step taken back gives back the redo it had cleared.
    if (m_open.empty() && group->serial != 0 && group->serial == m_redoClearedBy && m_redo.empty())
        m_redo = std::move(m_clearedRedo);
    if (m_open.empty() && group->serial == m_redoClearedBy)
        forgetClearedRedo();
}

void UndoManager::setActionName(const QString &name)
{
    if (!m_open.empty())
        m_open.front()->actionName = name;
    else if (!m_undo.empty())
        m_undo.back()->actionName = name;
}

QString UndoManager::undoActionName() const
{
    // undo() would close this event group and take it back first, so its name is the one to show.
    if (m_open.size() == 1 && m_eventGroupOpen && !isEmpty(*m_open.front()))
        return m_open.front()->actionName;
    return m_undo.empty() ? QString() : m_undo.back()->actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redo.empty() ? QString() : m_redo.back()->actionName;
}

bool UndoManager::canUndo() const
{
    if (!m_undo.empty())
        return true;
    return m_open.size() == 1 && m_eventGroupOpen && !isEmpty(*m_open.front());
}

void UndoManager::run(Group &group)
{
    // Later changes may rest on earlier ones, so entries A, B, C run as C, B, A, with a nested
    // group reversed at its own position.
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it) {
        if (it->action)
            it->action();
        else if (it->group)
            run(*it->group);
    }
}

void UndoManager::undo()
{
    if (m_willUndoOrRedo)
        m_willUndoOrRedo();
    // Comes after the callback, so that changes it registers land in the event group before that
    // is closed.
    if (m_open.size() == 1 && m_eventGroupOpen) {
        m_eventGroupOpen = false;
        endUndoGrouping();
    }
    if (!m_open.empty() || m_undo.empty())
        return; // undo inside an open group of the caller is refused
    forgetClearedRedo();
    // Taken off the stack before it runs, so the local pointer keeps the actions alive whatever
    // they do to m_undo.
    std::unique_ptr<Group> group = std::move(m_undo.back());
    m_undo.pop_back();
    m_state = State::Undoing;
    beginUndoGrouping();
    m_open.back()->actionName = group->actionName;
    run(*group);
    // Called again while the group is open, so that changes the actions left pending are recorded
    // in the opposite step.
    if (m_willUndoOrRedo)
        m_willUndoOrRedo();
    // Must come before the state is reset: endUndoGrouping reads m_state, and under Normal the
    // group would land on the undo stack instead of the redo stack.
    endUndoGrouping();
    m_state = State::Normal;
}

void UndoManager::redo()
{
    if (m_willUndoOrRedo)
        m_willUndoOrRedo();
    if (m_open.size() == 1 && m_eventGroupOpen) {
        m_eventGroupOpen = false;
        endUndoGrouping();
    }
    if (!m_open.empty() || m_redo.empty())
        return;
    forgetClearedRedo();
    std::unique_ptr<Group> group = std::move(m_redo.back());
    m_redo.pop_back();
    m_state = State::Redoing;
    beginUndoGrouping();
    m_open.back()->actionName = group->actionName;
    run(*group);
    if (m_willUndoOrRedo)
        m_willUndoOrRedo();
    endUndoGrouping();
    m_state = State::Normal;
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    m_open.clear();
    // A group end still in the queue finds this false and closes nothing.
    m_eventGroupOpen = false;
    forgetClearedRedo();
}

void UndoManager::removeTarget(Group &group, const void *target)
{
    // Group entries carry a null target, so the action test keeps a null argument from matching
    // them.
    std::erase_if(group.entries, [target](const Entry &e) { return e.action && e.target == target; });
    for (Entry &e : group.entries) {
        if (e.group)
            removeTarget(*e.group, target);
    }
}

void UndoManager::removeAllActionsWithTarget(const void *target)
{
    for (auto *stack : {&m_undo, &m_redo, &m_open, &m_clearedRedo}) {
        for (auto &g : *stack)
            removeTarget(*g, target);
    }
    // Groups left hollow would be undo steps that do nothing. m_open is left out because its
    // groups still await their end, where empty ones are dropped.
    std::erase_if(m_undo, [](const std::unique_ptr<Group> &g) { return isEmpty(*g); });
    std::erase_if(m_redo, [](const std::unique_ptr<Group> &g) { return isEmpty(*g); });
    std::erase_if(m_clearedRedo, [](const std::unique_ptr<Group> &g) { return isEmpty(*g); });
}

} // namespace mirvo
