/*
 * Turns an XML process definition into a tree of steps, in two phases. First the start and end
 * tags fill plain step data, with one pointer marking the element that is open. Once the whole
 * text has proved well-formed, the top-level definitions are built into steps, and a stepref is
 * expanded into a fresh copy of the definition it names. The delegate supplies represented objects
 * during this second phase. The state of a reading sits in one Parse object that is discarded at
 * the end, so the answered root is what keeps the result alive.
 */
#include "QVTFProcessStepBuilder.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "locale/NumberFormatter.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <vector>

namespace {

// The domain, key and codes are those Cocoa's Foundation uses for failed file reads.
constexpr auto kCocoaErrorDomain = "NSCocoaErrorDomain";
constexpr auto kFilePathErrorKey = "NSFilePath";
constexpr int kFileReadUnknownError = 256;
constexpr int kFileReadNoPermissionError = 257;
constexpr int kFileReadNoSuchFileError = 260;

mirvo::Error builderError(QVTFProcessStepBuilderErrorCode code, const QString &description)
{
    return mirvo::Error(QString::fromLatin1(kQVTFProcessStepBuilderErrorDomain), code, description);
}

mirvo::Error fileReadError(const QString &path, const QFile &file)
{
    int code = kFileReadUnknownError;
    // Existence comes first, because a missing file also fails with OpenError and would otherwise
    // be reported as a lack of permission. A URL that is not a local file arrives with an empty
    // file name and gets the same code as a missing file.
    if (!file.exists())
        code = kFileReadNoSuchFileError;
    else if (file.error() == QFileDevice::PermissionsError || file.error() == QFileDevice::OpenError)
        code = kFileReadNoPermissionError;
    QVariantMap userInfo;
    userInfo.insert(QString::fromLatin1(kFilePathErrorKey), path);
    userInfo.insert(QString::fromLatin1(mirvo::kLocalizedDescriptionKey),
                    QStringLiteral("The file \u201C%1\u201D couldn\u2019t be read.").arg(path));
    return mirvo::Error(QString::fromLatin1(kCocoaErrorDomain), code, userInfo);
}

// One <step> or <stepref> element as read.
struct QVTFProcessStepBuilderStepData
{
    QVTFProcessStepBuilderStepData *parentStep = nullptr;
    QString identifier; // null when the element had no "id"
    // Set by the presence of a "firststep" attribute, even an empty one.
    bool group = false;
    bool reference = false;
    QString firstStep;
    QString representedObjectType;
    QVariantMap representedObjectData;
    std::vector<QVTFProcessStepBuilderStepData *> childSteps;
    QHash<QString, QVTFTransitionTarget> transitionMap;
    // The text of "end" attributes by transition value; the enclosing group follows it as its own
    // transition.
    QHash<QString, QString> responseMap;
};

std::optional<QString> attribute(const QXmlStreamAttributes &attributes, const char *name)
{
    const QLatin1String key(name);
    if (!attributes.hasAttribute(key))
        return std::nullopt;
    return attributes.value(key).toString();
}

} // namespace

// The state of one reading: the step data of the file and the steps built
// from it.
class QVTFProcessStepBuilder::Parse
{
public:
    Parse(QVTFProcessStepBuilder *builder, QVTFProcessStepBuilderDelegate *delegate)
        : m_builder(builder), m_delegate(delegate)
    {
    }

    QVTFProcessStep::Pointer read(const QByteArray &data, mirvo::Error *error);

private:
    void startElement(const QString &name, const QXmlStreamAttributes &attributes);
    void endElement(const QString &name);
    QVTFProcessStepBuilderStepData *newStepData();

    QVTFProcessStep::Pointer rootStepInstanceWithIdentifier(const QString &identifier, mirvo::Error *error);
    bool fillStep(const QVTFProcessStep::Pointer &step, const QVTFProcessStepBuilderStepData &data,
                  mirvo::Error *error);
    void fillStepWithTransitionsFromData(const QVTFProcessStep::Pointer &step,
                                         const QVTFProcessStepBuilderStepData &data);

    QVTFProcessStepBuilder *m_builder;
    QVTFProcessStepBuilderDelegate *m_delegate;
    // Owns the step data. The raw pointers to the entries stay valid as the vector grows, because
    // only the owning pointers move.
    std::vector<std::unique_ptr<QVTFProcessStepBuilderStepData>> m_pool;
    QHash<QString, QVTFProcessStepBuilderStepData *> m_topLevelData;
    QHash<QString, QVTFProcessStep::Pointer> m_builtSteps;
    std::optional<QString> m_rootStepId;
    // The innermost open step or stepref element; null at the top level.
    QVTFProcessStepBuilderStepData *m_currentStepData = nullptr;
    // The definitions being expanded through <stepref> elements, innermost last.
    QList<QString> m_expanding;
    // Steps made in the whole reading, over all definitions; fillStep() holds it against
    // kMaxSteps.
    int m_stepCount = 0;
};

QVTFProcessStepBuilderStepData *QVTFProcessStepBuilder::Parse::newStepData()
{
    m_pool.push_back(std::make_unique<QVTFProcessStepBuilderStepData>());
    return m_pool.back().get();
}

QVTFProcessStep::Pointer QVTFProcessStepBuilder::Parse::read(const QByteArray &data, mirvo::Error *error)
{
    QXmlStreamReader reader(data);
    // Names are then compared as written, prefix included, and a prefix needs no declaration.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(reader.qualifiedName().toString(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName().toString());
            break;
        default:
            break;
        }
    }
    // The loop also ends on malformed text. Checking before anything is built means the delegate
    // is not called for a definition that breaks off halfway.
    if (reader.hasError()) {
        mirvo::setError(error, builderError(QVTFProcessStepBuilderMalformedXMLError,
                                            QStringLiteral("The process definition is not well-formed: %1 "
                                                           "(line %2, column %3).")
                                                .arg(reader.errorString())
                                                .arg(reader.lineNumber())
                                                .arg(reader.columnNumber())));
        return nullptr;
    }

    // Every top-level definition is built, used or not; the hash's order
    // does not matter because each is built on its own.
    for (auto it = m_topLevelData.constBegin(); it != m_topLevelData.constEnd(); ++it) {
        // A key of the map has data, so null here means that filling failed and has set the error.
        // One bad definition fails the reading, even if the root does not use it.
        if (!rootStepInstanceWithIdentifier(it.key(), error))
            return nullptr;
    }
    // Without a root named in the file the answer is null and `error` stays as it was. The same
    // goes for a root name that no top-level step carries, so callers must test the pointer.
    if (!m_rootStepId)
        return nullptr;
    return m_builtSteps.value(*m_rootStepId);
}

void QVTFProcessStepBuilder::Parse::startElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    if (name == QLatin1String("process")) {
        if (m_rootStepId) {
            qvtfLogConditionFailed("rootStepId == nil", QStringLiteral("We should only ever have on <process> element "
                                                                       "and it should have the rootstep attribute"));
        }
        m_rootStepId = attribute(attributes, "rootstep");
        if (!m_rootStepId)
            qvtfLogConditionFailed("rootStepId != nil",
                                   QStringLiteral("The <process> element needs to have a rootstep attribute"));
        return;
    }

    if (name == QLatin1String("step")) {
        QVTFProcessStepBuilderStepData *data = newStepData();
        const std::optional<QString> identifier = attribute(attributes, "id");
        if (!identifier)
            qvtfLogConditionFailed("identifier != nil", QStringLiteral("All <steps> should have an id attribute"));
        data->identifier = identifier.value_or(QString());
        if (const std::optional<QString> firstStep = attribute(attributes, "firststep")) {
            data->group = true;
            data->firstStep = *firstStep;
        }
        // Only steps at the top level can be named by a stepref or by "rootstep". One without an
        // id is not registered but still becomes current, so that its end tag has something to
        // close.
        if (!m_currentStepData) {
            if (identifier)
                m_topLevelData.insert(*identifier, data); // a later definition replaces an earlier one
        } else {
            if (!m_currentStepData->group)
                qvtfLogConditionFailed("self.currentStepData == nil || self.currentStepData.group",
                                       QStringLiteral("The <step> element should only occure in a step group or "
                                                      "at the root"));
            m_currentStepData->childSteps.push_back(data);
        }
        data->parentStep = m_currentStepData;
        m_currentStepData = data;
        return;
    }

    if (name == QLatin1String("stepref")) {
        if (!m_currentStepData)
            qvtfLogConditionFailed("self.currentStepData != nil",
                                   QStringLiteral("The <stepref> element should never be at the root"));
        if (!m_currentStepData || !m_currentStepData->group)
            qvtfLogConditionFailed("self.currentStepData.group",
                                   QStringLiteral("The <stepref> element should only occure in a step group"));
        QVTFProcessStepBuilderStepData *data = newStepData();
        data->reference = true;
        data->identifier = attribute(attributes, "id").value_or(QString());
        if (m_currentStepData)
            m_currentStepData->childSteps.push_back(data);
        data->parentStep = m_currentStepData;
        // Current from here on, so transitions and an object inside the stepref belong to the
        // reference and not to the group around it.
        m_currentStepData = data;
        return;
    }

    if (name == QLatin1String("transition")) {
        if (!m_currentStepData) {
            qvtfLogConditionFailed("self.currentStepData != nil",
                                   QStringLiteral("We should only get a <transition> element inside a <step> or "
                                                  "<stepref> tag."));
            return;
        }
        const std::optional<QString> value = attribute(attributes, "value");
        const std::optional<QString> stepId = attribute(attributes, "stepid");
        const std::optional<QString> end = attribute(attributes, "end");
        // Reported against the builder, whose reading this is.
        if (!m_builder->assertTransition(value.has_value(),
                                         QStringLiteral("The <transition> element should always have a value "
                                                        "attribute.")))
            return;
        // The two must differ, which allows exactly one of them: both present or both missing
        // fails.
        if (!m_builder->assertTransition(stepId.has_value() != end.has_value(),
                                         QStringLiteral("We should either have a stepid attribute or an end "
                                                        "attribute")))
            return;
        if (stepId) {
            m_currentStepData->transitionMap.insert(*value, QVTFTransitionTarget::sibling(*stepId));
        } else {
            // Example: value "done" with end "next" closes the group on "done" and has the group
            // then follow "next".
            m_currentStepData->transitionMap.insert(*value, QVTFTransitionTarget::endMarker());
            m_currentStepData->responseMap.insert(*value, *end);
        }
        return;
    }

    if (name == QLatin1String("representedobject")) {
        if (m_currentStepData)
            m_currentStepData->representedObjectType = attribute(attributes, "type").value_or(QString());
        return;
    }

    if (name == QLatin1String("property")) {
        if (!m_currentStepData)
            return;
        const std::optional<QString> key = attribute(attributes, "key");
        if (!key)
            return;
        QHash<QString, QString> values;
        for (const QXmlStreamAttribute &each : attributes)
            values.insert(each.qualifiedName().toString(), each.value().toString());
        const QVariant value = readPropertyValueFromAttributes(values);
        // The last property for a key wins, so one without a readable value also takes away an
        // earlier value.
        if (value.isValid())
            m_currentStepData->representedObjectData.insert(*key, value);
        else
            m_currentStepData->representedObjectData.remove(*key);
        return;
    }
    // Any other element is not ours.
}

void QVTFProcessStepBuilder::Parse::endElement(const QString &name)
{
    const bool step = name == QLatin1String("step");
    if (!step && name != QLatin1String("stepref"))
        return;
    if (!m_currentStepData) {
        qvtfLogConditionFailed("self.currentStepData != nil",
                               step ? QStringLiteral("We should only get an end <step> element with a current "
                                                     "stepdata")
                                    : QStringLiteral("We should only get an end <stepref> element with a current "
                                                     "stepdata"));
        return;
    }
    // Elements close in reverse order of opening, so the parent is the element that is open again.
    m_currentStepData = m_currentStepData->parentStep;
}

QVTFProcessStep::Pointer QVTFProcessStepBuilder::Parse::rootStepInstanceWithIdentifier(const QString &identifier,
                                                                                      mirvo::Error *error)
{
    if (const QVTFProcessStep::Pointer built = m_builtSteps.value(identifier))
        return built;
    const QVTFProcessStepBuilderStepData *data = m_topLevelData.value(identifier);
    if (!data)
        return nullptr;
    QVTFProcessStep::Pointer step = QVTFProcessStep::create(identifier);
    ++m_stepCount;
    m_builtSteps.insert(identifier, step);
    // The definition counts as being expanded while it is filled, so fillStep() finds a stepref
    // that leads back to it, directly or through others.
    m_expanding.append(identifier);
    const bool filled = fillStep(step, *data, error);
    m_expanding.removeLast();
    return filled ? step : nullptr;
}

// Runs twice for a reference, first with the definition's data and then with the reference's own.
// Later entries replace earlier ones for the same transition, and the definition's other entries
// stay.
void QVTFProcessStepBuilder::Parse::fillStepWithTransitionsFromData(const QVTFProcessStep::Pointer &step,
                                                                    const QVTFProcessStepBuilderStepData &data)
{
    for (auto it = data.transitionMap.constBegin(); it != data.transitionMap.constEnd(); ++it)
        step->setSiblingIdentifier(it.value(), it.key());
    for (auto it = data.responseMap.constBegin(); it != data.responseMap.constEnd(); ++it)
        step->setResponse(it.value(), it.key());
    // Leaves the object as it is, so a reference without one keeps the object its definition got.
    if (data.representedObjectType.isEmpty())
        return;
    if (!m_delegate) {
        qvtfLogConditionFailed("self.delegate != nil",
                               QStringLiteral("A <representedobject> needs a builder delegate to make it"));
        step->setRepresentedObject(QVariant());
        return;
    }
    // On a step's first fill the delegate gets it with its transitions but not yet its first step,
    // children or parent. A definition referred to several times asks for an object at each
    // expansion.
    step->setRepresentedObject(
        m_delegate->processStepBuilder(m_builder, step, data.representedObjectType, data.representedObjectData));
}

// Fills a step from its data and, by calling itself, builds everything below it. False means that
// an error was reported, and read() then answers null instead of the partly built tree.
bool QVTFProcessStepBuilder::Parse::fillStep(const QVTFProcessStep::Pointer &step,
                                             const QVTFProcessStepBuilderStepData &data, mirvo::Error *error)
{
    fillStepWithTransitionsFromData(step, data);
    step->setIntialStepIdentifier(data.firstStep);

    for (const QVTFProcessStepBuilderStepData *child : data.childSteps) {
        const QVTFProcessStepBuilderStepData *source = child;
        if (child->reference) {
            source = m_topLevelData.value(child->identifier);
            if (!source) {
                mirvo::setError(error, builderError(QVTFProcessStepBuilderUnknownStepError,
                                                    QStringLiteral("The <stepref> \u201C%1\u201D names no <step> "
                                                                   "definition.")
                                                        .arg(child->identifier)));
                return false;
            }
            // Example: a refers to b and b refers to a. Building a, the list holds a, then a and
            // b, and the reference back to a is found in it. Two references to b side by side are
            // allowed, because b leaves the list after the first.
            if (m_expanding.contains(child->identifier)) {
                mirvo::setError(error, builderError(QVTFProcessStepBuilderCyclicStepError,
                                                    QStringLiteral("The <stepref> \u201C%1\u201D refers to a step "
                                                                   "that contains it.")
                                                        .arg(child->identifier)));
                return false;
            }
        }
        // References multiply: in a chain of eleven definitions, each with two references to the
        // next, building the first makes 1024 copies of the last. The count is checked before the
        // step is made, and exactly kMaxSteps steps are still allowed.
        if (++m_stepCount > kMaxSteps) {
            mirvo::setError(error, builderError(QVTFProcessStepBuilderTooManyStepsError,
                                                QStringLiteral("The process definition expands to more than %1 "
                                                               "steps.")
                                                    .arg(kMaxSteps)));
            return false;
        }

        // A new step per reference, since a step can have only one parent and each reference can
        // add its own transitions.
        const QVTFProcessStep::Pointer childStep = QVTFProcessStep::create(source->identifier);
        if (child->reference)
            m_expanding.append(child->identifier);
        bool filled = fillStep(childStep, *source, error);
        if (child->reference) {
            m_expanding.removeLast();
            // The reference's own transitions, object and (always empty) first step.
            filled = filled && fillStep(childStep, *child, error);
        }
        if (!filled)
            return false;
        step->addChildStep(childStep);
    }
    return true;
}

// --- the builder ------------------------------------------------------------

QVTFProcessStepBuilder::QVTFProcessStepBuilder() = default;
// Defined here, where Parse is a complete type, as deleting what m_parse holds requires.
QVTFProcessStepBuilder::~QVTFProcessStepBuilder() = default;

bool QVTFProcessStepBuilder::assertTransition(bool condition, const QString &description)
{
    QVTFAssert(condition, description);
    return condition;
}

QVTFProcessStep::Pointer QVTFProcessStepBuilder::readStepFromURL(const QUrl &url, mirvo::Error *error)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        mirvo::setError(error, fileReadError(path.isEmpty() ? url.toString() : path, file));
        return nullptr;
    }
    const QByteArray data = file.readAll();
    // readAll() can answer part of the data, or none, when reading fails, so only the file's error
    // state tells that from a short or empty file.
    if (file.error() != QFileDevice::NoError) {
        mirvo::setError(error, fileReadError(path, file));
        return nullptr;
    }
    return readStepFromData(data, error);
}

QVTFProcessStep::Pointer QVTFProcessStepBuilder::readStepFromData(const QByteArray &data, mirvo::Error *error)
{
    // Making a new Parse destroys the one in m_parse, so the delegate must not start another
    // reading on this builder while it is being asked for an object.
    m_parse = std::make_unique<Parse>(this, m_delegate);
    QVTFProcessStep::Pointer root = m_parse->read(data, error);
    m_parse.reset();
    return root;
}

// Tries the attributes in a fixed order: "bool" as YES or NO, then the first number attribute,
// then "string". An invalid QVariant means that none could be read, and startElement() then drops
// the key.
QVariant QVTFProcessStepBuilder::readPropertyValueFromAttributes(const QHash<QString, QString> &attributes)
{
    const auto boolText = attributes.constFind(QStringLiteral("bool"));
    if (boolText != attributes.constEnd()) {
        if (boolText->compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (boolText->compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
    }

    // A "bool" that is neither YES nor NO is read as a number here, so "1" becomes the integer 1
    // and not true.
    static const char *const numberAttributes[] = {"real", "int", "bool", "decimal"};
    for (const char *name : numberAttributes) {
        const auto text = attributes.constFind(QLatin1String(name));
        if (text == attributes.constEnd())
            continue;
        // A fixed locale: definitions read the same on every machine.
        const mirvo::NumberFormatter formatter(mirvo::NumberFormatter::Style::None,
                                               mirvo::Locale(QStringLiteral("en_US_POSIX")));
        const std::optional<mirvo::Decimal> number = formatter.numberFromString(*text);
        if (number && !number->isNaN()) {
            if (qstrcmp(name, "decimal") == 0)
                return QVariant::fromValue(*number);
            // Apart from "decimal", the number and not the attribute's name decides the type: 5
            // becomes a qint64 even under "real", and 2.5, which has a negative exponent, becomes
            // a double even under "int".
            if (const std::optional<std::int64_t> integer = number->toInt64(); integer && number->exponent() >= 0)
                return QVariant(qint64(*integer));
            return QVariant(number->toDouble());
        }
        break; // only the first present attribute is read as a number
    }

    // Also reached when a number attribute holds no number: int "x" with string "y" gives "y".
    const auto text = attributes.constFind(QStringLiteral("string"));
    if (text != attributes.constEnd())
        return QVariant(*text);
    return QVariant();
}
