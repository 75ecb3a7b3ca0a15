#pragma once

#include "process/QVTFProcessStep.h"

#include <QByteArray>
#include <QList>

#include "core/Error.h"

class QVTFProcess;

// Everything a process asks of or tells its delegate. Every method is
// optional: the questions answer true and the notices do nothing unless
// overridden.
class QVTFProcessDelegate
{
public:
    virtual ~QVTFProcessDelegate() = default;

    // May the current step be left?
    virtual bool qvtfProcessWillLeaveStep(QVTFProcess *process, const QVTFProcessStep::Pointer &step);
    // May the process move to `step`?
    virtual bool qvtfProcessShouldAdvanceToStep(QVTFProcess *process, const QVTFProcessStep::Pointer &step,
                                                const QVariant &context);
    // May the advance fail? False keeps the current step.
    virtual bool qvtfProcessAdvanceWithTransitionShouldFailFromStep(QVTFProcess *process, const QString &transition,
                                                                    const QVTFProcessStep::Pointer &step,
                                                                    const QVariant &context);
    // May the process end? False keeps the current step.
    virtual bool qvtfProcessAdvanceWithTransitionShouldEndProcessWithData(QVTFProcess *process,
                                                                          const QString &transition,
                                                                          const QVariant &context);

    virtual void qvtfProcessDidLeaveStep(QVTFProcess *process, const QVTFProcessStep::Pointer &step);
    virtual void qvtfProcessDidAdvanceToStep(QVTFProcess *process, const QVTFProcessStep::Pointer &step,
                                             const QVariant &context);
    // `response` is the response the last step gave for the transition, if any.
    virtual void qvtfProcessDidEndProcessWithTransition(QVTFProcess *process, const std::optional<QString> &response,
                                                        const QVariant &context);
    virtual void qvtfProcessDidJumpToStep(QVTFProcess *process, const QVTFProcessStep::Pointer &step,
                                          const QVariant &context);
    virtual void qvtfProcessDidBackToStep(QVTFProcess *process, const QVTFProcessStep::Pointer &step,
                                          const QVariant &context);
};

// Walks a tree of steps from its root: follows transitions, keeps a history
// with back and forward, and lets a delegate veto leaving, advancing,
// failing and ending. Used from one thread.
class QVTFProcess
{
public:
    // How an advance was resolved.
    enum class AdvanceResult { Success, Failure, End };

    // A history entry: a step's full identifier, or none for "no step"
    // (the process ended or failed).
    using HistoryEntry = std::optional<QString>;

    explicit QVTFProcess(QVTFProcessStep::Pointer rootStep);

    const QVTFProcessStep::Pointer &rootStep() const { return m_rootStep; }
    const QVTFProcessStep::Pointer &currentStep() const { return m_currentStep; }

    // Not owned; must outlive its use by the process.
    QVTFProcessDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTFProcessDelegate *delegate) { m_delegate = delegate; }

    // Starts at the root's initial step when no step is current; answers the
    // current step either way.
    QVTFProcessStep::Pointer run();

    // Follows `transition` from the current step. Answers the new current
    // step, or null when the process ended or failed, or the current step
    // may not be left.
    QVTFProcessStep::Pointer advanceWithTransition(const QString &transition, const QVariant &context);

    // Makes the step at `path` below the root current, without asking the
    // delegate and without a history entry. Null when there is no such step.
    QVTFProcessStep::Pointer jumpToStep(const QString &path, const QVariant &context);

    bool canBack() const;
    QVTFProcessStep::Pointer back();
    bool canForward() const;
    QVTFProcessStep::Pointer forward();

    const QList<HistoryEntry> &history() const { return m_history; }
    // The number of entries up to and including the current one.
    qsizetype historyIndex() const { return m_historyIndex; }

    // Makes the history entry at `position` current: a "no step" entry
    // answers null and changes nothing; otherwise the step is looked up
    // below the root and becomes current, found or not.
    QVTFProcessStep::Pointer moveToStepForHistoryIndex(qsizetype position);
    // Drops the entries after the current one and appends `fullIdentifier`.
    // The data and the type are not recorded.
    void addStateFullIdentifier(const HistoryEntry &fullIdentifier, const QVariant &data, int historyType);

    bool canLeaveCurrentStep();

    // Resolves `transition` from `step`: the target step and how the advance
    // came out.
    QVTFProcessStep::Pointer advanceFromStep(const QVTFProcessStep::Pointer &step, const QString &transition,
                                             const QVariant &context, AdvanceResult *result) const;

    // Saving and restoring a process's state do nothing yet: loading always
    // answers false (leaving `error` alone) and saving answers no data.
    bool loadSateFromData(const QByteArray &data, mirvo::Error *error);
    QByteArray saveSate() const;

private:
    QVTFProcessStep::Pointer handleAdvanceFromStepDidSucceedToStep(const QVTFProcessStep::Pointer &from,
                                                                   const QString &transition,
                                                                   const QVTFProcessStep::Pointer &to,
                                                                   const QVariant &context);
    QVTFProcessStep::Pointer handleAdvanceFromStepDidFailWithData(const QVTFProcessStep::Pointer &from,
                                                                  const QString &transition,
                                                                  const QVariant &context);
    QVTFProcessStep::Pointer handleAdvanceFromStepDidEndWithData(const QVTFProcessStep::Pointer &from,
                                                                 const QString &transition,
                                                                 const QVariant &context);

    QVTFProcessStep::Pointer m_rootStep;
    QVTFProcessStep::Pointer m_currentStep;
    QVTFProcessDelegate *m_delegate = nullptr;
    QList<HistoryEntry> m_history;
    qsizetype m_historyIndex = 0;
};
