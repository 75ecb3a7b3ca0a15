// Steps, the runner's walk and history, and reading definition files from
// a temporary folder.

#include "process/QVTFProcess.h"
#include "process/QVTFProcessStep.h"
#include "process/QVTFProcessStepBuilder.h"

#include "base/QVTFAssertionHandler.h"
#include "decimal/Decimal.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Step = QVTFProcessStep::Pointer;

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Without an initial identifier the step stands for itself: initialStep() then returns the step,
// where an identifier that names no child would give none.
Step makeStep(const char *identifier, const char *initial = nullptr)
{
    Step step = QVTFProcessStep::create(QString::fromLatin1(identifier));
    if (initial)
        step->setIntialStepIdentifier(QString::fromLatin1(initial));
    return step;
}

// The target comes first and the transition name, which is the key, second. The sibling is stored
// as a bare identifier and looked up only when the transition is taken, so it may name a step that
// does not exist yet or never will.
void link(const Step &step, const char *transition, const char *sibling)
{
    step->setSiblingIdentifier(QVTFTransitionTarget::sibling(QString::fromLatin1(sibling)),
                               QString::fromLatin1(transition));
}

void linkEnd(const Step &step, const char *transition, const char *response)
{
    step->setSiblingIdentifier(QVTFTransitionTarget::endMarker(), QString::fromLatin1(transition));
    if (response)
        step->setResponse(QString::fromLatin1(response), QString::fromLatin1(transition));
}

// wizard (starts at intro)
//   intro:    next -> details, cancel ends with "cancelled"
//   details (group, starts at name): finished -> summary
//     name:     next -> address
//     address:  done ends with "finished", quit ends with "stopped"
//   summary:  done ends with "complete", back -> nowhere (no such sibling)
// The wizard itself has "jump" -> a sibling it cannot have.
Step makeWizard()
{
    Step wizard = makeStep("wizard", "intro");
    Step intro = makeStep("intro");
    link(intro, "next", "details");
    linkEnd(intro, "cancel", "cancelled");
    // The response of a child is the transition of its group: "done" on address gives "finished",
    // and details maps "finished" to summary. Renaming one of the two without the other would make
    // the process end there instead of moving on.
    Step details = makeStep("details", "name");
    link(details, "finished", "summary");
    Step name = makeStep("name");
    link(name, "next", "address");
    Step address = makeStep("address");
    linkEnd(address, "done", "finished");
    linkEnd(address, "quit", "stopped");
    // Building order does not matter for full identifiers. They follow the present chain of
    // parents, so address becomes wizard.details.address although details joins the wizard only
    // further down.
    details->addChildStep(name);
    details->addChildStep(address);
    Step summary = makeStep("summary");
    linkEnd(summary, "done", "complete");
    link(summary, "back", "nowhere");
    wizard->addChildStep(intro);
    wizard->addChildStep(details);
    wizard->addChildStep(summary);
    // The root has no parent in which a sibling could be found. The entry is there to be compared
    // after a copy.
    link(wizard, "jump", "intro");
    // The caller must hold on to the returned root, because a child does not keep its group alive
    // and loses its parent, and with it the front of its full identifier, once the group is gone.
    return wizard;
}

// Gives a missing step a text of its own, so that a failed lookup shows up as a plain mismatch
// instead of a null dereference.
QString id(const Step &step)
{
    return step ? step->fullIdentifier() : QStringLiteral("<none>");
}

// Records every question and notice; the answers can be set per question.
class RecordingDelegate : public QVTFProcessDelegate
{
public:
    // Answers to the four questions a process asks. With mayFail or mayEnd set to false the
    // process stays on its current step instead of failing or ending.
    bool mayLeave = true;
    bool mayAdvance = true;
    bool mayFail = true;
    bool mayEnd = true;
    // One line per callback in the order of the calls. Tests compare whole lists, so they clear
    // this after the setup calls, and a change in the order of notices breaks them.
    QStringList events;

    bool qvtfProcessWillLeaveStep(QVTFProcess *, const Step &step) override
    {
        events << "willLeave " + id(step);
        return mayLeave;
    }
    bool qvtfProcessShouldAdvanceToStep(QVTFProcess *, const Step &step, const QVariant &context) override
    {
        events << "shouldAdvance " + id(step) + " " + context.toString();
        return mayAdvance;
    }
    bool qvtfProcessAdvanceWithTransitionShouldFailFromStep(QVTFProcess *, const QString &transition,
                                                            const Step &step, const QVariant &) override
    {
        events << "shouldFail " + transition + " " + id(step);
        return mayFail;
    }
    bool qvtfProcessAdvanceWithTransitionShouldEndProcessWithData(QVTFProcess *, const QString &transition,
                                                                  const QVariant &) override
    {
        events << "shouldEnd " + transition;
        return mayEnd;
    }
    void qvtfProcessDidLeaveStep(QVTFProcess *, const Step &step) override { events << "didLeave " + id(step); }
    void qvtfProcessDidAdvanceToStep(QVTFProcess *, const Step &step, const QVariant &context) override
    {
        events << "didAdvance " + id(step) + " " + context.toString();
    }
    void qvtfProcessDidEndProcessWithTransition(QVTFProcess *, const std::optional<QString> &response,
                                                const QVariant &context) override
    {
        events << "didEnd " + response.value_or("<none>") + " " + context.toString();
    }
    void qvtfProcessDidJumpToStep(QVTFProcess *, const Step &step, const QVariant &) override
    {
        events << "didJump " + id(step);
    }
    void qvtfProcessDidBackToStep(QVTFProcess *, const Step &step, const QVariant &context) override
    {
        // Tells only whether a context came along, not its text. A plain back() is expected to
        // give "didBack flow.b" with nothing after it.
        events << "didBack " + id(step) + (context.isValid() ? " with context" : "");
    }
};

// A history entry is an optional full identifier. An empty one marks the point where the run ended
// and is shown as "<end>".
QStringList historyTexts(const QVTFProcess &process)
{
    QStringList texts;
    for (const QVTFProcess::HistoryEntry &entry : process.history())
        texts << entry.value_or(QStringLiteral("<end>"));
    return texts;
}

} // namespace

// --- steps ------------------------------------------------------------------

TEST(ProcessStep, FullIdentifiersAndPaths)
{
    const Step wizard = makeWizard();
    const Step address = wizard->childStepWithIdentifierPath("details.address");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->fullIdentifier(), QStringLiteral("wizard.details.address"));
    EXPECT_EQ(address->parentStep(), wizard->childStepWithIdentifier("details"));
    EXPECT_EQ(wizard->fullIdentifier(), QStringLiteral("wizard"));

    // A path is matched one identifier at a time. "details." still finds details because nothing
    // is left to look up, while "", ".intro" and "details..name" each ask for a child with an
    // empty identifier and find none. "intro.name" fails because intro has no children.
    const std::pair<const char *, const char *> paths[] = {
        {"intro", "wizard.intro"},
        {"details", "wizard.details"},
        {"details.name", "wizard.details.name"},
        {"details.", "wizard.details"}, // an empty rest
        {"", nullptr},
        {".intro", nullptr},
        {"details..name", nullptr},
        {"missing", nullptr},
        {"details.missing", nullptr},
        {"intro.name", nullptr},
    };
    for (const auto &[path, expected] : paths) {
        const Step found = wizard->childStepWithIdentifierPath(QString::fromLatin1(path));
        if (expected)
            EXPECT_EQ(id(found), QString::fromLatin1(expected)) << path;
        else
            EXPECT_FALSE(found) << path;
    }
}

TEST(ProcessStep, InitialStepDescendsThroughGroups)
{
    const Step wizard = makeWizard();
    EXPECT_EQ(id(wizard->initialStep()), QStringLiteral("wizard.intro"));
    const Step details = wizard->childStepWithIdentifier("details");
    EXPECT_EQ(id(details->initialStep()), QStringLiteral("wizard.details.name"));
    // The outer group names details, and details names name, so the search has to go down two
    // levels to reach a step without an initial child.
    const Step outer = makeStep("outer", "details");
    outer->addChildStep(details); // moves it out of the wizard
    EXPECT_EQ(id(outer->initialStep()), QStringLiteral("outer.details.name"));
    EXPECT_FALSE(wizard->childStepWithIdentifier("details"));

    // An initial identifier that matches no child gives no step at all. It does not fall back to
    // the group itself, as a step with no initial identifier does.
    const Step broken = makeStep("broken", "absent");
    EXPECT_FALSE(broken->initialStep());
    const Step plain = makeStep("plain");
    EXPECT_EQ(plain->initialStep(), plain);
}

TEST(ProcessStep, ChildrenBelongToOneGroup)
{
    const Step first = makeStep("first");
    const Step second = makeStep("second");
    const Step child = makeStep("child");
    first->addChildStep(child);
    // Adding a child to a second group takes it out of the first, so a step has one parent at a
    // time and its full identifier stays unambiguous.
    second->addChildStep(child);
    EXPECT_FALSE(first->childStepWithIdentifier("child"));
    EXPECT_EQ(child->parentStep(), second);

    // Same identifier: the old child is replaced and forgets its group.
    const Step replacement = makeStep("child");
    second->addChildStep(replacement);
    EXPECT_EQ(second->childStepWithIdentifier("child"), replacement);
    EXPECT_FALSE(child->parentStep());

    second->removeChildStepWithIdentifier("child");
    EXPECT_FALSE(second->childStepWithIdentifier("child"));
    EXPECT_FALSE(replacement->parentStep());

    // A group cannot go below itself.
    first->addChildStep(second);
    // Here first is already the parent of second, so this call would close a loop. It is ignored
    // and both parents stay as they were; otherwise walking up the parents for a full identifier
    // would not end.
    second->addChildStep(first);
    EXPECT_EQ(second->parentStep(), first);
    EXPECT_FALSE(first->parentStep());
    first->addChildStep(first);
    EXPECT_FALSE(first->childStepWithIdentifier("first"));

    // A child outliving its group has no group any more.
    Step orphan = makeStep("orphan");
    {
        // The only pointer to the group goes away with this scope. The child's link to its parent
        // must therefore not own the group, or the two would keep each other alive.
        const Step group = makeStep("group");
        group->addChildStep(orphan);
    }
    EXPECT_FALSE(orphan->parentStep());
    EXPECT_EQ(orphan->fullIdentifier(), QStringLiteral("orphan"));
}

TEST(ProcessStep, MapsStartEmptyAndEntriesCanBeRemoved)
{
    const Step step = makeStep("s");
    EXPECT_FALSE(step->siblingIdentiferForTransition("next"));
    EXPECT_FALSE(step->responseForTransition("next"));
    EXPECT_FALSE(step->childStepWithIdentifier("x"));
    step->removeSiblingTransition("next"); // nothing to remove
    step->removeResponseTransition("next");

    link(step, "next", "other");
    linkEnd(step, "stop", "halted");
    EXPECT_EQ(step->siblingIdentiferForTransition("next"), QVTFTransitionTarget::sibling("other"));
    EXPECT_TRUE(step->siblingIdentiferForTransition("stop")->isEndMarker());
    EXPECT_EQ(step->responseForTransition("stop"), QStringLiteral("halted"));
    // The two similar names differ when there is no entry: responseForTransition gives nothing,
    // while responseWithTransition hands back the transition name it was given.
    EXPECT_EQ(step->responseWithTransition("anything"), QStringLiteral("anything"));

    step->removeSiblingTransition("next");
    step->removeResponseTransition("stop");
    EXPECT_FALSE(step->siblingIdentiferForTransition("next"));
    EXPECT_FALSE(step->responseForTransition("stop"));
}

TEST(ProcessStep, CopyIsDeepAndLeavesTheRepresentedObjectBehind)
{
    const Step wizard = makeWizard();
    wizard->setRepresentedObject(QStringLiteral("page"));
    // Objects are set on the root and on a child, so that the checks below show both levels of the
    // copy without one.
    wizard->childStepWithIdentifier("intro")->setRepresentedObject(42);
    const Step copy = wizard->copy();

    EXPECT_NE(copy, wizard);
    EXPECT_EQ(copy->identifier(), QStringLiteral("wizard"));
    EXPECT_EQ(copy->intialStepIdentifier(), QStringLiteral("intro"));
    EXPECT_FALSE(copy->representedObject().isValid());
    // Sibling entries hold identifiers and not pointers, so they can be copied as they are and
    // resolve within the copied tree.
    EXPECT_EQ(copy->siblingIdentiferForTransition("jump"), QVTFTransitionTarget::sibling("intro"));

    const Step copiedAddress = copy->childStepWithIdentifierPath("details.address");
    ASSERT_TRUE(copiedAddress);
    EXPECT_NE(copiedAddress, wizard->childStepWithIdentifierPath("details.address"));
    EXPECT_EQ(copiedAddress->fullIdentifier(), QStringLiteral("wizard.details.address"));
    EXPECT_EQ(copiedAddress->responseForTransition("done"), QStringLiteral("finished"));
    EXPECT_FALSE(copy->childStepWithIdentifier("intro")->representedObject().isValid());

    // The copy's maps are its own.
    link(copiedAddress, "extra", "name");
    EXPECT_FALSE(wizard->childStepWithIdentifierPath("details.address")->siblingIdentiferForTransition("extra"));
}

// --- walking ------------------------------------------------------------------

TEST(Process, RunStartsAtTheInitialStepOnce)
{
    QVTFProcess process(makeWizard());
    EXPECT_FALSE(process.currentStep());
    EXPECT_EQ(id(process.run()), QStringLiteral("wizard.intro"));
    EXPECT_EQ(historyTexts(process), QStringList{"wizard.intro"});
    // The index counts one past the current entry: 1 with a single entry, and history()[index - 1]
    // is the step the process stands on.
    EXPECT_EQ(process.historyIndex(), 1);
    EXPECT_EQ(id(process.run()), QStringLiteral("wizard.intro")); // already running
    EXPECT_EQ(process.history().size(), 1);
}

TEST(Process, AdvanceResolvesSiblingsGroupEndsAndProcessEnds)
{
    // Each row starts from a step (jumped to, so no history) and follows
    // one transition.
    struct Case
    {
        const char *from; // path below the root, or "" for the root itself
        const char *transition;
        const char *expected; // full identifier, or nullptr when the process ended or failed
        const char *lastEvents;
    };
    // Take the row for "done" from details.address. Its end marker carries "finished", details
    // maps "finished" to summary, and the process moves there. With "quit" the response is
    // "stopped", details has no such entry, and the process ends with "stopped" as its response.
    const Case cases[] = {
        {"intro", "next", "wizard.details", "didAdvance wizard.details ctx"}, // into the group, not its child
        {"details.name", "next", "wizard.details.address", "didAdvance wizard.details.address ctx"},
        // The group ends and takes its response transition one level up.
        {"details.address", "done", "wizard.summary", "didAdvance wizard.summary ctx"},
        // The response has no transition in the group's parent: the process ends.
        {"details.address", "quit", nullptr, "didEnd stopped ctx"},
        // A step directly inside the root ends the root, which has no "complete".
        {"summary", "done", nullptr, "didEnd complete ctx"},
        {"intro", "cancel", nullptr, "didEnd cancelled ctx"},
        // A transition with no entry ends the run.
        {"intro", "unknown", nullptr, "didEnd <none> ctx"},
        // No such sibling: failure, with no further notice.
        {"summary", "back", nullptr, "didLeave wizard.summary"},
    };
    for (const Case &c : cases) {
        QVTFProcess process(makeWizard());
        RecordingDelegate delegate;
        process.setDelegate(&delegate);
        // A jump reaches nested steps directly and adds no history entry, so after the advance the
        // history holds just the outcome of the one transition under test.
        ASSERT_TRUE(process.jumpToStep(QString::fromLatin1(c.from), QVariant())) << c.from;
        delegate.events.clear();

        const Step result = process.advanceWithTransition(QString::fromLatin1(c.transition), QStringLiteral("ctx"));
        if (c.expected) {
            EXPECT_EQ(id(result), QString::fromLatin1(c.expected)) << c.from << " " << c.transition;
            EXPECT_EQ(process.currentStep(), result);
            EXPECT_EQ(historyTexts(process), QStringList{QString::fromLatin1(c.expected)});
        } else {
            EXPECT_FALSE(result) << c.from << " " << c.transition;
            EXPECT_FALSE(process.currentStep());
            // A failed transition leaves the same trace in the history as an ended process. Only
            // the notices tell them apart: an end sends didEnd, a failure stops after didLeave.
            EXPECT_EQ(historyTexts(process), QStringList{"<end>"});
        }
        ASSERT_FALSE(delegate.events.isEmpty());
        EXPECT_EQ(delegate.events.last(), QString::fromLatin1(c.lastEvents)) << c.from << " " << c.transition;
        // The step is reported as left in each row, whether the process moved on, ended or failed.
        EXPECT_TRUE(delegate.events.contains("didLeave wizard." + QString::fromLatin1(c.from))) << c.from;
    }
}

TEST(Process, SiblingTransitionFromTheRootFails)
{
    const Step root = makeStep("root"); // no initial child: the root itself runs
    link(root, "sideways", "elsewhere");
    linkEnd(root, "stop", nullptr);
    QVTFProcess process(root);
    RecordingDelegate delegate;
    process.setDelegate(&delegate);
    ASSERT_EQ(process.run(), root);

    // Refusing the failure keeps the process on the root, yet didLeave and didAdvance are still
    // sent, both naming the root. No history entry is added, so a delegate cannot take didAdvance
    // as proof of a new step.
    delegate.mayFail = false; // keeps the root
    EXPECT_EQ(process.advanceWithTransition("sideways", 1), root);
    EXPECT_EQ(delegate.events, (QStringList{"willLeave root", "shouldFail sideways root", "didLeave root",
                                            "didAdvance root 1"}));
    EXPECT_EQ(process.history().size(), 1);

    delegate.mayFail = true;
    delegate.events.clear();
    EXPECT_FALSE(process.advanceWithTransition("sideways", 2));
    EXPECT_FALSE(process.currentStep());
    EXPECT_EQ(delegate.events, (QStringList{"willLeave root", "shouldFail sideways root", "didLeave root"}));

    // The root's own end marker ends the process.
    QVTFProcess ending(root);
    ending.setDelegate(&delegate);
    ending.run();
    delegate.events.clear();
    EXPECT_FALSE(ending.advanceWithTransition("stop", QVariant()));
    EXPECT_EQ(delegate.events.last(), QStringLiteral("didEnd <none> "));
}

TEST(Process, DelegateVetoes)
{
    {
        SCOPED_TRACE("may not leave");
        QVTFProcess process(makeWizard());
        RecordingDelegate delegate;
        process.setDelegate(&delegate);
        process.run();
        delegate.mayLeave = false;
        delegate.events.clear();
        // A refusal to leave returns no step although the current one stays. A caller that gets
        // nothing back must look at currentStep() to tell a refusal from an ended process. The two
        // refusals below return the current step instead.
        EXPECT_FALSE(process.advanceWithTransition("next", QVariant()));
        EXPECT_EQ(id(process.currentStep()), QStringLiteral("wizard.intro"));
        EXPECT_EQ(delegate.events, QStringList{"willLeave wizard.intro"});
    }
    {
        SCOPED_TRACE("may not advance");
        QVTFProcess process(makeWizard());
        RecordingDelegate delegate;
        process.setDelegate(&delegate);
        process.run();
        delegate.mayAdvance = false;
        delegate.events.clear();
        // A refused advance is treated as an advance onto the same step: the question names
        // wizard.details, but the notices that follow name wizard.intro, and the context "c" is
        // passed on with them.
        EXPECT_EQ(id(process.advanceWithTransition("next", "c")), QStringLiteral("wizard.intro"));
        EXPECT_EQ(process.history().size(), 1); // nothing recorded
        EXPECT_EQ(delegate.events, (QStringList{"willLeave wizard.intro", "shouldAdvance wizard.details c",
                                                "didLeave wizard.intro", "didAdvance wizard.intro c"}));
    }
    {
        SCOPED_TRACE("may not end");
        QVTFProcess process(makeWizard());
        RecordingDelegate delegate;
        process.setDelegate(&delegate);
        process.run();
        delegate.mayEnd = false;
        delegate.events.clear();
        EXPECT_EQ(id(process.advanceWithTransition("cancel", "c")), QStringLiteral("wizard.intro"));
        // The question carries the name of the transition, "cancel", and not the response
        // "cancelled" that would be reported at the end.
        EXPECT_EQ(delegate.events, (QStringList{"willLeave wizard.intro", "shouldEnd cancel",
                                                "didLeave wizard.intro", "didAdvance wizard.intro c"}));
    }
}

TEST(Process, JumpNeedsNoPermissionAndRecordsNothing)
{
    QVTFProcess process(makeWizard());
    RecordingDelegate delegate;
    // Stays false for the whole test. The jump succeeds all the same, and the missing willLeave
    // line shows that the delegate was not asked.
    delegate.mayLeave = false;
    process.setDelegate(&delegate);
    process.run();
    delegate.events.clear();
    EXPECT_EQ(id(process.jumpToStep("details.address", QVariant())), QStringLiteral("wizard.details.address"));
    EXPECT_EQ(delegate.events, QStringList{"didJump wizard.details.address"});
    // The single entry is the one from run(). After a jump the history therefore still names
    // wizard.intro while the current step is another one.
    EXPECT_EQ(process.history().size(), 1);
    // A jump to an unknown path returns nothing and leaves the current step alone, unlike a move
    // to a history entry whose step is gone.
    EXPECT_FALSE(process.jumpToStep("details.nothing", QVariant()));
    EXPECT_EQ(id(process.currentStep()), QStringLiteral("wizard.details.address"));
}

// --- history ----------------------------------------------------------------

namespace {

// flow (starts at a): a next -> b, b next -> c, b alt -> a, c next ends.
Step makeFlow()
{
    // The chain a, b, c gives three history entries, and the second exit of b lets a test go back
    // and then take another way.
    Step flow = makeStep("flow", "a");
    Step a = makeStep("a");
    link(a, "next", "b");
    Step b = makeStep("b");
    link(b, "next", "c");
    link(b, "alt", "a");
    Step c = makeStep("c");
    linkEnd(c, "next", "over");
    flow->addChildStep(a);
    flow->addChildStep(b);
    flow->addChildStep(c);
    return flow;
}

} // namespace

TEST(ProcessHistory, BackForwardAndDroppingTheForwardEntries)
{
    QVTFProcess process(makeFlow());
    RecordingDelegate delegate;
    process.setDelegate(&delegate);
    process.run();
    EXPECT_FALSE(process.canBack());
    // The index is 1 here, so there is no earlier entry to return to.
    EXPECT_FALSE(process.back()); // right after the start

    process.advanceWithTransition("next", QVariant());
    process.advanceWithTransition("next", QVariant());
    EXPECT_EQ(historyTexts(process), (QStringList{"flow.a", "flow.b", "flow.c"}));
    EXPECT_TRUE(process.canBack());
    EXPECT_FALSE(process.canForward());

    delegate.events.clear();
    EXPECT_EQ(id(process.back()), QStringLiteral("flow.b"));
    EXPECT_EQ(delegate.events, (QStringList{"willLeave flow.c", "didLeave flow.c", "didBack flow.b"}));
    // Three entries put the index at 3. Going back makes it 2, which stands for the second entry,
    // flow.b, and leaves flow.c in place for forward().
    EXPECT_EQ(process.historyIndex(), 2);
    EXPECT_TRUE(process.canForward());

    delegate.events.clear();
    EXPECT_EQ(id(process.forward()), QStringLiteral("flow.c"));
    EXPECT_EQ(delegate.events, QStringList{"willLeave flow.b"}); // forward sends no notices
    EXPECT_FALSE(process.forward());

    // Back on flow.b the index is 2 again. The next advance cuts the history after that entry,
    // dropping flow.c, and then appends its own target, flow.a. That is why forward is no longer
    // possible.
    process.back();
    EXPECT_EQ(id(process.advanceWithTransition("alt", QVariant())), QStringLiteral("flow.a"));
    EXPECT_EQ(historyTexts(process), (QStringList{"flow.a", "flow.b", "flow.a"}));
    EXPECT_FALSE(process.canForward());

    // A step that may not be left blocks both directions.
    delegate.mayLeave = false;
    // Nothing is returned and the index stays at 3, so a refused move leaves the history position
    // as it was.
    EXPECT_FALSE(process.back());
    EXPECT_EQ(process.historyIndex(), 3);
}

TEST(ProcessHistory, EndedProcessAndEndMarkerEntries)
{
    QVTFProcess process(makeFlow());
    process.run();
    process.advanceWithTransition("next", QVariant());
    process.advanceWithTransition("next", QVariant());
    EXPECT_FALSE(process.advanceWithTransition("next", QVariant())); // c ends the flow
    EXPECT_EQ(historyTexts(process), (QStringList{"flow.a", "flow.b", "flow.c", "<end>"}));
    EXPECT_FALSE(process.currentStep());

    // The end is an entry of its own, the fourth. Going back from it lands on the third, flow.c,
    // which makes an ended process usable again.
    EXPECT_EQ(id(process.back()), QStringLiteral("flow.c"));
    // Forward onto the end marker finds no step and leaves the current one.
    EXPECT_FALSE(process.forward());
    EXPECT_EQ(id(process.currentStep()), QStringLiteral("flow.c"));
    // The index did move onto the end marker, although the current step is still flow.c. Index and
    // current step can thus disagree after a forward() that returned nothing.
    EXPECT_EQ(process.historyIndex(), 4);
    // An index beyond the four entries is answered with no step.
    EXPECT_FALSE(process.moveToStepForHistoryIndex(99));
}

TEST(ProcessHistory, EntriesFindTheirStepsAgain)
{
    QVTFProcess process(makeWizard());
    process.run();
    process.jumpToStep("details.name", QVariant());
    const Step address = process.advanceWithTransition("next", QVariant());
    ASSERT_EQ(id(address), QStringLiteral("wizard.details.address"));
    process.jumpToStep("intro", QVariant());
    // This call takes a position counted from zero, while historyIndex() is one higher. The
    // history is intro, address with an index of 2, so 2 - 1 = 1 selects address. The two jumps
    // left no entries that would shift it.
    EXPECT_EQ(process.moveToStepForHistoryIndex(process.historyIndex() - 1), address);
    EXPECT_EQ(process.currentStep(), address);

    // An entry naming the root itself gives the root.
    const Step root = makeStep("root");
    linkEnd(root, "stop", nullptr);
    QVTFProcess rooted(root);
    rooted.run();
    // Ending adds the end marker after the entry for the root, so that back() has the root to
    // return to.
    rooted.advanceWithTransition("stop", QVariant());
    EXPECT_EQ(rooted.back(), root);

    // An entry whose step is gone leaves no current step.
    process.addStateFullIdentifier(QStringLiteral("wizard.removed"), QVariant(), 0);
    EXPECT_FALSE(process.moveToStepForHistoryIndex(process.historyIndex() - 1));
    EXPECT_FALSE(process.currentStep());
}

TEST(Process, StateIsNeitherSavedNorLoaded)
{
    QVTFProcess process(makeWizard());
    process.run();
    mirvo::Error error;
    // Loading reports failure and saving gives null data even while the process is running, so a
    // caller cannot carry a run over by this route.
    EXPECT_FALSE(process.loadSateFromData("anything", &error));
    EXPECT_TRUE(process.saveSate().isNull());
}

// --- definition files -------------------------------------------------------

namespace {

// Keeps the failures instead of acting on them. The two lists grow together: the text and the
// context line of one failure have the same index.
class RecordingHandler : public QVTFAssertionHandler
{
public:
    void handleFailure(const QString &assertion, const QString &contextLine) override
    {
        assertions.append(assertion);
        contexts.append(contextLine);
    }
    QStringList assertions;
    QStringList contexts;
};

// Collects the soft checks and installs the recording assertion handler.
class Recorder
{
public:
    Recorder()
    {
        // This handler is set for the current thread only, while the Qt message handler below
        // serves the whole program. Messages may therefore arrive from other threads, which is why
        // appending takes the mutex.
        QVTFAssertionHandler::setCurrentThreadHandler(&handler);
        // Qt takes a plain function pointer here, so the lambda cannot capture anything and has to
        // reach the list and the mutex through static functions.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            const QMutexLocker locker(&mutex());
            logged().append(message);
        });
        // The list is static and outlives each recorder. Without this a test would see the
        // messages of the one before it.
        logged().clear();
    }
    // Both handlers must be gone before the members are destroyed, since the thread handler points
    // at one of them. It is reset to null and not to an earlier handler, so recorders must follow
    // one another and not be nested.
    ~Recorder()
    {
        qInstallMessageHandler(m_previous);
        QVTFAssertionHandler::setCurrentThreadHandler(nullptr);
    }
    static QStringList &logged()
    {
        static QStringList messages;
        return messages;
    }
    RecordingHandler handler;

private:
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
    QtMessageHandler m_previous;
};

// Stands in for the code that makes represented objects. The text it returns, such as "page for
// intro", ends up as the step's object, which lets a test see which type was used for which step.
class Maker : public QVTFProcessStepBuilderDelegate
{
public:
    QVariant processStepBuilder(QVTFProcessStepBuilder *, const Step &step, const QString &type,
                                const QVariantMap &data) override
    {
        calls << step->identifier() + ":" + type;
        // A later call for the same identifier replaces the data, while the list of calls keeps
        // both. The shared step in the definition below is such a case.
        dataByStep.insert(step->identifier(), data);
        return QVariant(type + " for " + step->identifier());
    }
    QStringList calls;
    QHash<QString, QVariantMap> dataByStep;
};

class BuilderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QUrl write(const QByteArray &xml)
    {
        // The counter gives each definition a file of its own, so a test can read many of them in
        // a loop without overwriting one.
        const QString path = m_dir.filePath(QStringLiteral("process-%1.xml").arg(++m_count));
        // The file is closed, and its contents written out, when this object goes out of scope on
        // return. The builder opens it only after that.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        return QUrl::fromLocalFile(path);
    }

    // Uses a new builder for each definition, so nothing carries over between reads except what
    // the maker has collected. The steps outlive the builder that made them.
    Step read(const QByteArray &xml, mirvo::Error *error = nullptr)
    {
        QVTFProcessStepBuilder builder;
        builder.setDelegate(&maker);
        return builder.readStepFromURL(write(xml), error);
    }

    Maker maker;

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

// The XML declaration has to be the very first text of a document, so it follows the opening
// parenthesis without a line break. The shared definition comes after the reference to it, which
// means that references cannot be resolved until the whole file has been read.
const QByteArray kWizardDefinition = R"(<?xml version="1.0"?>
<process rootstep="wizard">
  <step id="wizard" firststep="intro">
    <step id="intro">
      <representedobject type="page"/>
      <property key="title" string="Welcome"/>
      <property key="yes" bool="yes"/>
      <property key="no" bool="No"/>
      <property key="one" bool="1"/>
      <property key="real" real="2.5" decimal="7.25"/>
      <property key="count" int="12"/>
      <property key="exact" decimal="12.34"/>
      <property key="fallback" int="many" string="lots"/>
      <property key="gone" string="here"/>
      <property key="gone"/>
      <transition value="next" stepid="options"/>
    </step>
    <step id="options" firststep="basic">
      <step id="basic"><transition value="done" end="configured"/></step>
      <transition value="configured" stepid="shared"/>
    </step>
    <stepref id="shared">
      <transition value="next" stepid="intro"/>
      <representedobject type="summary"/>
    </stepref>
    <x:step xmlns:x="urn:other" id="ignored"/>
    <transition value="restart" stepid="intro"/>
  </step>
  <step id="shared" firststep="inner">
    <representedobject type="shared-page"/>
    <step id="inner"/>
    <transition value="next" stepid="nowhere"/>
    <transition value="leave" end="left"/>
  </step>
</process>
)";

} // namespace

TEST_F(BuilderTest, ReadsTheTreeTransitionsAndObjects)
{
    Recorder recorder;
    mirvo::Error error;
    const Step wizard = read(kWizardDefinition, &error);
    ASSERT_TRUE(wizard) << error.localizedDescription().toStdString();
    EXPECT_TRUE(recorder.handler.assertions.isEmpty());
    EXPECT_TRUE(Recorder::logged().isEmpty()) << Recorder::logged().join('\n').toStdString();

    EXPECT_EQ(wizard->identifier(), QStringLiteral("wizard"));
    EXPECT_EQ(wizard->intialStepIdentifier(), QStringLiteral("intro"));
    EXPECT_EQ(wizard->siblingIdentiferForTransition("restart"), QVTFTransitionTarget::sibling("intro"));
    EXPECT_EQ(wizard->childStepWithIdentifier("options")->siblingIdentiferForTransition("configured"),
              QVTFTransitionTarget::sibling("shared"));
    // The element has the local name step but sits in another namespace, so it is skipped. The
    // empty log above shows that this counts as no mistake.
    EXPECT_FALSE(wizard->childStepWithIdentifier("ignored"));

    const Step intro = wizard->childStepWithIdentifier("intro");
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->representedObject(), QVariant(QStringLiteral("page for intro")));
    EXPECT_EQ(intro->siblingIdentiferForTransition("next"), QVTFTransitionTarget::sibling("options"));

    const Step basic = wizard->childStepWithIdentifierPath("options.basic");
    ASSERT_TRUE(basic);
    EXPECT_TRUE(basic->siblingIdentiferForTransition("done")->isEndMarker());
    // In a file the end attribute gives two things at once: the end marker for the transition and
    // the response text to end with.
    EXPECT_EQ(basic->responseForTransition("done"), QStringLiteral("configured"));

    // The reference: a copy of the definition's tree, its own transitions
    // and object on top, and no first step of its own.
    const Step shared = wizard->childStepWithIdentifier("shared");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->fullIdentifier(), QStringLiteral("wizard.shared"));
    EXPECT_TRUE(shared->childStepWithIdentifier("inner"));
    // Both places define "next": the definition leads to nowhere, the reference to intro. The
    // reference wins. "leave" appears only in the definition and comes through with the copy.
    EXPECT_EQ(shared->siblingIdentiferForTransition("next"), QVTFTransitionTarget::sibling("intro"));
    EXPECT_TRUE(shared->siblingIdentiferForTransition("leave")->isEndMarker());
    EXPECT_EQ(shared->representedObject(), QVariant(QStringLiteral("summary for shared")));
    EXPECT_TRUE(shared->intialStepIdentifier().isEmpty());
    // The child inner was copied along, but without a first step a run that enters shared stops on
    // shared itself and does not go down to it.
    EXPECT_EQ(shared->initialStep(), shared);
    EXPECT_TRUE(maker.calls.contains("shared:shared-page")); // the top-level definition is built too

    // The whole file walks: intro -> options -> (basic ends options) -> shared.
    QVTFProcess process(wizard);
    EXPECT_EQ(process.run(), intro);
    EXPECT_EQ(id(process.advanceWithTransition("next", QVariant())), QStringLiteral("wizard.options"));
    // Advancing stops at the group and does not enter it, so the walk has to jump to basic. From
    // there "done" ends with "configured", which options maps to shared.
    process.jumpToStep("options.basic", QVariant());
    EXPECT_EQ(process.advanceWithTransition("done", QVariant()), shared);
}

TEST_F(BuilderTest, PropertiesReachTheDelegateTyped)
{
    ASSERT_TRUE(read(kWizardDefinition));
    const QVariantMap data = maker.dataByStep.value("intro");
    EXPECT_EQ(data.value("title"), QVariant(QStringLiteral("Welcome")));
    EXPECT_EQ(data.value("yes"), QVariant(true));
    EXPECT_EQ(data.value("no"), QVariant(false));
    // bool="1" arrives as the integer 1 and not as true. A delegate that expects a boolean has to
    // convert it.
    EXPECT_EQ(data.value("one"), QVariant(qint64(1)));
    // The property has both a real and a decimal attribute, and the real one is used.
    EXPECT_EQ(data.value("real"), QVariant(2.5));
    EXPECT_EQ(data.value("count"), QVariant(qint64(12)));
    EXPECT_EQ(data.value("exact").value<mirvo::Decimal>().toString(), QStringLiteral("12.34"));
    EXPECT_EQ(data.value("fallback"), QVariant(QStringLiteral("lots")));
    EXPECT_FALSE(data.contains("gone")); // a property without a value removes the key
}

TEST(ProcessStepBuilderProperties, ValueByAttribute)
{
    struct Case
    {
        QHash<QString, QString> attributes;
        QVariant expected;
    };
    // The rows fix an order among the typed attributes: bool goes before decimal, and real before
    // both int and decimal. Only the first one present is tried, and if its text cannot be read
    // the string attribute is the one fallback. So real="many" with int="3" gives no value, while
    // int="many" with string="lots" gives "lots".
    const Case cases[] = {
        {{{"bool", "yes"}}, QVariant(true)},
        {{{"bool", "NO"}}, QVariant(false)},
        {{{"bool", "1"}}, QVariant(qint64(1))}, // a number, not a boolean
        {{{"real", "2.5"}, {"decimal", "7.25"}}, QVariant(2.5)},
        {{{"int", "12"}}, QVariant(qint64(12))},
        {{{"real", "-0.125"}}, QVariant(-0.125)},
        {{{"decimal", "12.34"}}, QVariant::fromValue(mirvo::Decimal::fromString(u"12.34"))},
        {{{"decimal", "0.1"}, {"bool", "YeS"}}, QVariant(true)},
        {{{"int", "many"}, {"string", "lots"}}, QVariant(QStringLiteral("lots"))},
        {{{"real", "many"}, {"int", "3"}}, QVariant()}, // only the first present attribute is read
        {{{"bool", "maybe"}, {"string", "s"}}, QVariant(QStringLiteral("s"))},
        {{{"string", ""}}, QVariant(QString(""))},
        {{}, QVariant()},
        {{{"int", "7"}, {"string", "ignored"}}, QVariant(qint64(7))},
    };
    for (const Case &c : cases) {
        const QVariant value = QVTFProcessStepBuilder::readPropertyValueFromAttributes(c.attributes);
        const std::string where = QStringList(c.attributes.values()).join(',').toStdString();
        // Equality between variants can hold across numeric types, so true and 1 might pass as the
        // same value. Comparing the types first keeps the boolean rows and the integer rows apart.
        EXPECT_EQ(value.metaType(), c.expected.metaType()) << where;
        if (c.expected.metaType() == QMetaType::fromType<mirvo::Decimal>())
            EXPECT_EQ(value.value<mirvo::Decimal>().toString(), c.expected.value<mirvo::Decimal>().toString());
        else
            EXPECT_EQ(value, c.expected) << where;
    }
}

TEST_F(BuilderTest, StructuralMistakesAreLoggedAndReadingGoesOn)
{
    struct Case
    {
        const char *xml;
        const char *logged;
        // True unless a row says otherwise: only the <process> element without a rootstep
        // attribute costs the file its root.
        bool hasRoot = true;
    };
    // The extra <r> element is needed because an XML document has a single root element, and these
    // rows place steps beside <process>. The messages are compared letter by letter, spelling
    // included, so a change of wording in the builder has to be made here as well.
    const Case cases[] = {
        {"<r><process rootstep='a'/><process rootstep='a'/><step id='a'/></r>",
         "Condition Failed: rootStepId == nil We should only ever have on <process> element and it should have the "
         "rootstep attribute"},
        {"<r><process/><step id='a'/></r>",
         "Condition Failed: rootStepId != nil The <process> element needs to have a rootstep attribute", false},
        {"<r><process rootstep='a'/><step id='a' firststep='b'><step><transition value='t' stepid='b'/></step>"
         "</step></r>",
         "Condition Failed: identifier != nil All <steps> should have an id attribute"},
        {"<r><process rootstep='a'/><step id='a'><step id='b'/></step></r>",
         "Condition Failed: self.currentStepData == nil || self.currentStepData.group The <step> element should "
         "only occure in a step group or at the root"},
        {"<r><process rootstep='a'/><step id='a'/><stepref id='a'/></r>",
         "Condition Failed: self.currentStepData != nil The <stepref> element should never be at the root"},
        {"<r><process rootstep='a'/><step id='a'><stepref id='b'/></step><step id='b'/></r>",
         "Condition Failed: self.currentStepData.group The <stepref> element should only occure in a step group"},
        {"<r><process rootstep='a'/><transition value='t' stepid='b'/><step id='a'/></r>",
         "Condition Failed: self.currentStepData != nil We should only get a <transition> element inside a <step> "
         "or <stepref> tag."},
    };
    for (const Case &c : cases) {
        Recorder recorder;
        mirvo::Error error;
        const Step root = read(c.xml, &error);
        EXPECT_EQ(bool(root), c.hasRoot) << c.xml;
        // These mistakes reach the log only. A caller that looks at nothing but the error will not
        // notice them.
        EXPECT_TRUE(error.isNull()) << c.xml;
        // Looks for the expected line among all that were logged, so a row may cause further
        // messages without failing.
        EXPECT_TRUE(Recorder::logged().contains(QString::fromLatin1(c.logged)))
            << c.xml << "\n" << Recorder::logged().join('\n').toStdString();
    }

    // The step inside a plain step was added all the same.
    Recorder recorder;
    const Step a = read("<r><process rootstep='a'/><step id='a'><step id='b'/></step></r>");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->childStepWithIdentifier("b"));
}

TEST_F(BuilderTest, BrokenTransitionsGoToTheAssertionHandlerAndAreLeftOut)
{
    struct Case
    {
        const char *transition;
        const char *assertion;
    };
    const Case cases[] = {
        {"<transition stepid='b'/>", "The <transition> element should always have a value attribute."},
        {"<transition value='t' stepid='b' end='e'/>", "We should either have a stepid attribute or an end attribute"},
        {"<transition value='t'/>", "We should either have a stepid attribute or an end attribute"},
    };
    for (const Case &c : cases) {
        Recorder recorder;
        const QByteArray xml = "<process rootstep='a'><step id='a'>" + QByteArray(c.transition) + "</step></process>";
        const Step root = read(xml);
        ASSERT_TRUE(root) << c.transition;
        // The whole list is compared, so a broken transition must be reported exactly once and
        // with no second complaint following from it.
        EXPECT_EQ(recorder.handler.assertions, QStringList{QString::fromLatin1(c.assertion)}) << c.transition;
        // Has to stop the test when it fails, because first() below must not be called on an empty
        // list.
        ASSERT_EQ(recorder.handler.contexts.size(), 1);
        EXPECT_TRUE(recorder.handler.contexts.first().contains("QVTFProcessStepBuilder"))
            << recorder.handler.contexts.first().toStdString();
        // With both a stepid and an end attribute neither is preferred: the transition is dropped
        // altogether, and the step around it is kept.
        EXPECT_TRUE(root->transitionNames().isEmpty()) << c.transition;
    }
}

TEST_F(BuilderTest, FilesThatCannotBeBuiltGiveErrors)
{
    struct Case
    {
        const char *xml;
        const char *domain;
        int code;
    };
    // Three kinds of failure are covered. The first four rows are not well-formed, among them one
    // that uses an external entity inside an attribute, which XML forbids. Then comes a reference
    // to a step that is defined nowhere, and last the cycles: a refers to itself, or a refers to b
    // and b back to a.
    const Case cases[] = {
        {"<process rootstep='a'><step id='a'>", kQVTFProcessStepBuilderErrorDomain,
         QVTFProcessStepBuilderMalformedXMLError},
        {"<process rootstep='a'><step id='a'></stepx></process>", kQVTFProcessStepBuilderErrorDomain,
         QVTFProcessStepBuilderMalformedXMLError},
        {"\xff\xfe garbage", kQVTFProcessStepBuilderErrorDomain, QVTFProcessStepBuilderMalformedXMLError},
        {"<!DOCTYPE p [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><process rootstep='&e;'/>",
         kQVTFProcessStepBuilderErrorDomain, QVTFProcessStepBuilderMalformedXMLError},
        {"<process rootstep='a'><step id='a' firststep='b'><stepref id='missing'/></step></process>",
         kQVTFProcessStepBuilderErrorDomain, QVTFProcessStepBuilderUnknownStepError},
        {"<process rootstep='a'><step id='a' firststep='b'><stepref id='a'/></step></process>",
         kQVTFProcessStepBuilderErrorDomain, QVTFProcessStepBuilderCyclicStepError},
        {"<process rootstep='a'><step id='a' firststep='x'><stepref id='b'/></step>"
         "<step id='b' firststep='x'><stepref id='a'/></step></process>",
         kQVTFProcessStepBuilderErrorDomain, QVTFProcessStepBuilderCyclicStepError},
    };
    for (const Case &c : cases) {
        Recorder recorder;
        mirvo::Error error;
        EXPECT_FALSE(read(c.xml, &error)) << c.xml;
        EXPECT_EQ(error.domain(), QString::fromLatin1(c.domain)) << c.xml;
        EXPECT_EQ(error.code(), c.code) << c.xml;
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }

    mirvo::Error error;
    // No delegate is set, as these reads fail before there is a step to make an object for.
    QVTFProcessStepBuilder builder;
    EXPECT_FALSE(builder.readStepFromURL(QUrl::fromLocalFile("/nonexistent/process.xml"), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(error.code(), 260);
    EXPECT_FALSE(builder.readStepFromURL(QUrl("https://example.invalid/process.xml"), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));

    // A root step that names no definition: no root, and no error either.
    error = mirvo::Error();
    EXPECT_FALSE(read("<process rootstep='absent'><step id='a'/></process>", &error));
    EXPECT_TRUE(error.isNull());
}

TEST_F(BuilderTest, ExpandingReferencesIsBounded)
{
    // Each level refers to the next four times: 4^10 copies if unchecked.
    QByteArray xml = "<process rootstep='l0'>";
    for (int level = 0; level < 10; ++level) {
        xml += "<step id='l" + QByteArray::number(level) + "' firststep='x'>";
        for (int copy = 0; copy < 4; ++copy)
            xml += "<step id='c" + QByteArray::number(copy) + "' firststep='x'><stepref id='l"
                   + QByteArray::number(level + 1) + "'/></step>";
        xml += "</step>";
    }
    // The last level is a plain step that refers to nothing. The file thus has no cycle and no
    // unknown step, and the number of steps is the one reason left for it to fail.
    xml += "<step id='l10'/></process>";
    mirvo::Error error;
    EXPECT_FALSE(read(xml, &error));
    EXPECT_EQ(error.code(), QVTFProcessStepBuilderTooManyStepsError);

    // Each reference gets its own copy of the definition.
    const Step root = read("<process rootstep='a'><step id='a' firststep='one'>"
                           "<step id='one' firststep='s'><stepref id='s'/></step>"
                           "<step id='two' firststep='s'><stepref id='s'/></step></step>"
                           "<step id='s' firststep='leaf'><step id='leaf'/></step></process>");
    ASSERT_TRUE(root);
    const Step first = root->childStepWithIdentifierPath("one.s.leaf");
    const Step second = root->childStepWithIdentifierPath("two.s.leaf");
    ASSERT_TRUE(first && second);
    // Compares the pointers, not the contents: the two leaves look alike but must be separate
    // objects.
    EXPECT_NE(first, second);
}
