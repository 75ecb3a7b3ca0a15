/*
 * Keeps a tree of steps linked together and answers lookups in it. Children, transitions and
 * responses sit in maps that are made on the first write, so a plain step carries none of them.
 * Ownership runs downwards through shared pointers, while the links upwards are weak; adding,
 * replacing and removing a child update both directions, and the walks upwards rely on that. Steps
 * must come from create(), because linking a child and finding the initial step need a step that
 * already has a shared owner.
 */
#include "QVTFProcessStep.h"

#include <QStringList>

namespace {

// Deep trees would otherwise recurse without bound.
constexpr int kMaxInitialStepDepth = 10000;

} // namespace

// std::make_shared needs a public constructor; the private Token keeps other code from calling it
// and making a step without a shared owner.
QVTFProcessStep::Pointer QVTFProcessStep::create(const QString &identifier)
{
    return std::make_shared<QVTFProcessStep>(Token(), identifier);
}

QVTFProcessStep::QVTFProcessStep(Token, const QString &identifier)
    : m_identifier(identifier)
{
}

QVTFProcessStep::~QVTFProcessStep()
{
    // Children that live on elsewhere no longer have a group.
    if (m_children) {
        for (const auto &[identifier, child] : *m_children)
            child->m_parentStep.reset();
    }
}

// Built from the present parents, so the answer changes when a step moves to another group. Path
// lookups split at each ".", so identifiers must not contain one.
QString QVTFProcessStep::fullIdentifier() const
{
    QStringList chain{m_identifier};
    for (Pointer parent = parentStep(); parent; parent = parent->parentStep())
        chain.prepend(parent->m_identifier);
    return chain.join(QLatin1Char('.'));
}

QVTFProcessStep::Pointer QVTFProcessStep::initialStep()
{
    Pointer step = shared_from_this();
    for (int depth = 0; step && !step->m_intialStepIdentifier.isEmpty(); ++depth) {
        // Up to 10000 links are followed. If a first child is still named after that, the answer
        // is null and not the group reached so far.
        if (depth == kMaxInitialStepDepth)
            return nullptr;
        step = step->childStepWithIdentifier(step->m_intialStepIdentifier);
    }
    return step;
}

QVTFProcessStep::ChildMap *QVTFProcessStep::childStepMap(bool create)
{
    if (!m_children && create)
        m_children = std::make_unique<ChildMap>();
    return m_children.get();
}

QVTFProcessStep::TransitionMap *QVTFProcessStep::transitionMapCreate(bool create)
{
    if (!m_transitions && create)
        m_transitions = std::make_unique<TransitionMap>();
    return m_transitions.get();
}

QVTFProcessStep::ResponseMap *QVTFProcessStep::responseMapCreate(bool create)
{
    if (!m_responses && create)
        m_responses = std::make_unique<ResponseMap>();
    return m_responses.get();
}

void QVTFProcessStep::addChildStep(const Pointer &step)
{
    if (!step || step.get() == this)
        return;
    // A group cannot become a child of its own descendant.
    for (Pointer ancestor = parentStep(); ancestor; ancestor = ancestor->parentStep()) {
        if (ancestor == step)
            return;
    }
    const Pointer keep = step; // the old group may hold the last reference
    if (const Pointer oldParent = step->parentStep()) {
        // Already in this group, so there is nothing to move.
        if (oldParent.get() == this && childStepWithIdentifier(step->m_identifier) == step)
            return;
        // A step has room for one parent only, so the old group must let go before this one takes
        // it.
        oldParent->removeChildStepWithIdentifier(step->m_identifier);
    }
    ChildMap *children = childStepMap(true);
    // The child being replaced may live on elsewhere and would otherwise still name this group as
    // its parent.
    if (const auto replaced = children->find(step->m_identifier); replaced != children->end())
        replaced->second->m_parentStep.reset();
    // Weak, because a shared pointer upwards would form a cycle with the child map and keep both
    // steps alive for good.
    step->m_parentStep = weak_from_this();
    (*children)[step->m_identifier] = step;
}

void QVTFProcessStep::removeChildStepWithIdentifier(const QString &identifier)
{
    ChildMap *children = childStepMap(false);
    if (!children)
        return;
    const auto found = children->find(identifier);
    if (found == children->end())
        return;
    // Cleared before the erase, which may drop the last reference to the child.
    found->second->m_parentStep.reset();
    children->erase(found);
}

QVTFProcessStep::Pointer QVTFProcessStep::childStepWithIdentifier(const QString &identifier) const
{
    const ChildMap *children = childStepMap();
    if (!children)
        return nullptr;
    const auto found = children->find(identifier);
    return found == children->end() ? nullptr : found->second;
}

// Example: "a.b" gives a, then b inside a. "a." gives a, while "", ".a" and "a..b" give null.
QVTFProcessStep::Pointer QVTFProcessStep::childStepWithIdentifierPath(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('.'));
    const QVTFProcessStep *group = this;
    Pointer found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty()) // a trailing "." is an empty rest, anything else finds nothing
            return i > 0 && i == parts.size() - 1 ? found : nullptr;
        found = group->childStepWithIdentifier(part);
        if (!found)
            return nullptr;
        group = found.get();
    }
    return found;
}

namespace {

// A map not yet made counts as empty. std::map keeps its keys in order, so the list comes out
// sorted.
template <typename Map>
QStringList keysOf(const Map *map)
{
    QStringList keys;
    if (map) {
        for (const auto &entry : *map)
            keys.append(entry.first);
    }
    return keys;
}

} // namespace

QStringList QVTFProcessStep::childStepIdentifiers() const
{
    return keysOf(childStepMap());
}

void QVTFProcessStep::setSiblingIdentifier(const QVTFTransitionTarget &target, const QString &transition)
{
    // operator[] would not compile here, as it needs a default constructor and that of
    // QVTFTransitionTarget is private.
    transitionMapCreate(true)->insert_or_assign(transition, target);
}

void QVTFProcessStep::removeSiblingTransition(const QString &transition)
{
    // Passing false keeps a removal from making an empty map.
    if (TransitionMap *transitions = transitionMapCreate(false))
        transitions->erase(transition);
}

// No value means that the step does not know the transition, which differs from an end marker:
// QVTFProcess ends at once on the first, but on the second it can go on with a response one level
// up.
std::optional<QVTFTransitionTarget> QVTFProcessStep::siblingIdentiferForTransition(const QString &transition) const
{
    if (!m_transitions)
        return std::nullopt;
    const auto found = m_transitions->find(transition);
    if (found == m_transitions->end())
        return std::nullopt;
    return found->second;
}

QStringList QVTFProcessStep::transitionNames() const
{
    return keysOf(m_transitions.get());
}

void QVTFProcessStep::setResponse(const QString &response, const QString &transition)
{
    responseMapCreate(true)->insert_or_assign(transition, response);
}

void QVTFProcessStep::removeResponseTransition(const QString &transition)
{
    if (ResponseMap *responses = responseMapCreate(false))
        responses->erase(transition);
}

std::optional<QString> QVTFProcessStep::responseForTransition(const QString &transition) const
{
    if (!m_responses)
        return std::nullopt;
    const auto found = m_responses->find(transition);
    if (found == m_responses->end())
        return std::nullopt;
    return found->second;
}

QStringList QVTFProcessStep::responseTransitionNames() const
{
    return keysOf(m_responses.get());
}

// Copies recursively, one call per level of the tree. The copy has no parent, even when this step
// has one, and its children are linked to the copy and not to the originals.
QVTFProcessStep::Pointer QVTFProcessStep::copy() const
{
    Pointer duplicate = create(m_identifier);
    duplicate->m_intialStepIdentifier = m_intialStepIdentifier;
    if (m_children) {
        for (const auto &[identifier, child] : *m_children)
            duplicate->addChildStep(child->copy());
    }
    // The maps are duplicated, so later changes to either step do not reach the other.
    if (m_transitions)
        duplicate->m_transitions = std::make_unique<TransitionMap>(*m_transitions);
    if (m_responses)
        duplicate->m_responses = std::make_unique<ResponseMap>(*m_responses);
    return duplicate;
}
