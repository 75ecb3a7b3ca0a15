#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

// Where a transition leads: a sibling step, named by its identifier, or the
// end of the enclosing group.
class QVTFTransitionTarget
{
public:
    static QVTFTransitionTarget endMarker() { return QVTFTransitionTarget(); }
    static QVTFTransitionTarget sibling(QString identifier) { return QVTFTransitionTarget(std::move(identifier)); }

    bool isEndMarker() const { return !m_sibling.has_value(); }
    // Empty for the end marker.
    QString siblingIdentifier() const { return m_sibling.value_or(QString()); }

    bool operator==(const QVTFTransitionTarget &other) const = default;

private:
    QVTFTransitionTarget() = default;
    explicit QVTFTransitionTarget(QString identifier) : m_sibling(std::move(identifier)) {}

    std::optional<QString> m_sibling;
};

// One step of a process. A group holds child steps by identifier and names
// the child it starts with; transitions lead from a step to a sibling or end
// the group, which then takes the response transition one level up.
//
// Steps are shared: make them with create(). A group owns its children; a
// child knows its group without owning it.
class QVTFProcessStep : public std::enable_shared_from_this<QVTFProcessStep>
{
    struct Token
    {
        explicit Token() = default;
    };

public:
    using Pointer = std::shared_ptr<QVTFProcessStep>;

    static Pointer create(const QString &identifier);
    QVTFProcessStep(Token, const QString &identifier);
    ~QVTFProcessStep();
    QVTFProcessStep(const QVTFProcessStep &) = delete;
    QVTFProcessStep &operator=(const QVTFProcessStep &) = delete;

    const QString &identifier() const { return m_identifier; }
    // The identifiers from the top step down to this one, joined by ".".
    QString fullIdentifier() const;
    // The group that holds this step, or null.
    Pointer parentStep() const { return m_parentStep.lock(); }

    // The child a group starts with; empty for a plain step.
    const QString &intialStepIdentifier() const { return m_intialStepIdentifier; }
    void setIntialStepIdentifier(const QString &identifier) { m_intialStepIdentifier = identifier; }
    // This step when it names no initial child, otherwise the initial step of
    // that child (null when there is no such child).
    Pointer initialStep();

    const QVariant &representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object) { m_representedObject = object; }

    // Children. A step added here leaves the group it was in, and replaces a
    // child with the same identifier.
    void addChildStep(const Pointer &step);
    void removeChildStepWithIdentifier(const QString &identifier);
    Pointer childStepWithIdentifier(const QString &identifier) const;
    // "a.b.c": the child a, its child b, and b's child c. A path with an
    // empty component finds nothing.
    Pointer childStepWithIdentifierPath(const QString &path) const;
    // Child identifiers, sorted.
    QStringList childStepIdentifiers() const;

    // Transitions to siblings, or to the end of the group.
    void setSiblingIdentifier(const QVTFTransitionTarget &target, const QString &transition);
    void removeSiblingTransition(const QString &transition);
    std::optional<QVTFTransitionTarget> siblingIdentiferForTransition(const QString &transition) const;
    QStringList transitionNames() const;

    // The transition the enclosing group takes when `transition` ends it.
    void setResponse(const QString &response, const QString &transition);
    void removeResponseTransition(const QString &transition);
    std::optional<QString> responseForTransition(const QString &transition) const;
    QStringList responseTransitionNames() const;
    // Answers its argument unchanged.
    QString responseWithTransition(const QString &transition) const { return transition; }

    // A deep copy: the same identifier, initial child, transitions and
    // responses, and a copy of every child. The represented object is not
    // carried over.
    Pointer copy() const;

private:
    // Small ordered maps: a process has few steps per group, and a hash
    // table per step would cost more than the step.
    using ChildMap = std::map<QString, Pointer>;
    using TransitionMap = std::map<QString, QVTFTransitionTarget>;
    using ResponseMap = std::map<QString, QString>;

    // The maps exist only once written; lookups in a missing map find nothing.
    ChildMap *childStepMap(bool create);
    const ChildMap *childStepMap() const { return m_children.get(); }
    TransitionMap *transitionMapCreate(bool create);
    ResponseMap *responseMapCreate(bool create);

    const QString m_identifier;
    std::weak_ptr<QVTFProcessStep> m_parentStep;
    QString m_intialStepIdentifier;
    QVariant m_representedObject;
    std::unique_ptr<ChildMap> m_children;
    std::unique_ptr<TransitionMap> m_transitions;
    std::unique_ptr<ResponseMap> m_responses;
};
