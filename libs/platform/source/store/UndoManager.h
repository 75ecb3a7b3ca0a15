#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace mirvo {

// Undo and redo stacks of grouped actions. An action is a function that
// puts something back; while it runs, the actions it registers go to the
// other stack, so undo gives redo and redo gives undo.
//
// With groupsByEvent (the default) the first registration of an event-loop
// pass opens a group that closes when the pass ends, so one user action is
// one undo step. Groups nest; undo() undoes the last top-level group.
// levelsOfUndo (0 = no limit) bounds the number of top-level groups kept.
// A registration that is not an undo or redo clears the redo stack; when
// the step it opened is taken back whole (revertOpenGroup), the redo stack
// comes back as it was.
//
// The manager belongs to the thread that made it.
class UndoManager
{
public:
    using Action = std::function<void()>;

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    void registerUndo(const void *target, Action action);

    void beginUndoGrouping();
    void endUndoGrouping();
    // Closes the innermost open group and takes back what it recorded,
    // leaving nothing of it on either stack: a step that failed half way is
    // undone as if it had never been made.
    void revertOpenGroup();
    int groupingLevel() const { return int(m_open.size()); }

    // The top-level step being recorded now (an open group, this event
    // pass's among them), as a number no other step of this manager has;
    // 0 when none is open.
    quint64 openStepSerial() const { return m_open.empty() ? 0 : m_open.front()->serial; }
    // Opens that step again when it is still the last one that Undo would
    // take back, so that what is recorded until the matching
    // endUndoGrouping joins it as one step. False, nothing opened, when
    // another step came after it, it went (undone, dropped) or a group is
    // open (other than this event pass's, which is closed first).
    bool reopenStep(quint64 serial);
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }
    bool groupsByEvent() const { return m_groupsByEvent; }

    void setLevelsOfUndo(int levels);
    int levelsOfUndo() const { return m_levels; }

    // Names the open top-level group, or else the last one closed.
    void setActionName(const QString &name);
    QString undoActionName() const;
    QString redoActionName() const;

    bool canUndo() const;
    bool canRedo() const { return !m_redo.empty(); }
    // Top-level groups on each stack.
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

    // Closes a group the event loop would close, then undoes the last group.
    void undo();
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    // Counted: each disable needs an enable.
    void disableUndoRegistration() { ++m_disabled; }
    void enableUndoRegistration()
    {
        if (m_disabled > 0)
            --m_disabled;
    }
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    void removeAllActions();
    void removeAllActionsWithTarget(const void *target);

    // Run before every undo and redo (the context processes its pending
    // changes there, so they form their own group first).
    void setWillUndoOrRedo(std::function<void()> callback) { m_willUndoOrRedo = std::move(callback); }

    // How the end of an event-loop pass's group reaches the manager's
    // thread; by default a queued call. A context sends it through its own
    // queue, which holds it back while another thread works in the context.
    using Queue = std::function<void(std::function<void()>)>;
    void setEventLoopQueue(Queue queue) { m_queue = std::move(queue); }

private:
    struct Group;
    struct Entry
    {
        const void *target = nullptr;
        Action action;
        std::unique_ptr<Group> group;
    };
    struct Group
    {
        quint64 serial = 0;
        QString actionName;
        std::vector<Entry> entries;
    };
    enum class State { Normal, Undoing, Redoing };

    void run(Group &group);
    void push(std::vector<std::unique_ptr<Group>> &stack, std::unique_ptr<Group> group);
    void scheduleEventGroupEnd();
    static void removeTarget(Group &group, const void *target);
    static bool isEmpty(const Group &group);
    void clearRedoFor(quint64 serial);
    void forgetClearedRedo();

    std::vector<std::unique_ptr<Group>> m_undo;
    std::vector<std::unique_ptr<Group>> m_redo;
    std::vector<std::unique_ptr<Group>> m_open; // the open groups, outermost first
    // The redo stack the step of that serial cleared, kept while it is the
    // last step: taken back whole, it never happened.
    quint64 m_redoClearedBy = 0;
    std::vector<std::unique_ptr<Group>> m_clearedRedo;
    State m_state = State::Normal;
    int m_levels = 0;
    int m_disabled = 0;
    quint64 m_lastSerial = 0;
    bool m_groupsByEvent = true;
    bool m_eventGroupOpen = false;
    std::function<void()> m_willUndoOrRedo;
    Queue m_queue;
    std::unique_ptr<QObject> m_hook;
    // Queued work outlives the manager through m_queue: it asks this first.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// Undo registration off for a scope, on again however it ends: for work
// that is no step the user could take back (a scratch pad's set-up copy, an
// import's inserts). A null manager is allowed and does nothing.
class UndoRegistrationPause
{
public:
    explicit UndoRegistrationPause(UndoManager *undo) : m_undo(undo)
    {
        if (m_undo)
            m_undo->disableUndoRegistration();
    }
    ~UndoRegistrationPause()
    {
        if (m_undo)
            m_undo->enableUndoRegistration();
    }
    UndoRegistrationPause(const UndoRegistrationPause &) = delete;
    UndoRegistrationPause &operator=(const UndoRegistrationPause &) = delete;

private:
    UndoManager *m_undo;
};

} // namespace mirvo
