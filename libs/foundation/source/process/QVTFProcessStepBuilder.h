#pragma once

#include "core/Error.h"
#include "process/QVTFProcessStep.h"

#include <QUrl>
#include <QVariantMap>

#include <memory>

class QVTFProcessStepBuilder;

// Makes the represented objects that a process definition names by type.
class QVTFProcessStepBuilderDelegate
{
public:
    virtual ~QVTFProcessStepBuilderDelegate() = default;
    // The object for `step`, made from the type name and the typed
    // properties of the definition.
    virtual QVariant processStepBuilder(QVTFProcessStepBuilder *builder, const QVTFProcessStep::Pointer &step,
                                        const QString &type, const QVariantMap &data) = 0;
};

// Errors of definitions that cannot be built.
inline constexpr auto kQVTFProcessStepBuilderErrorDomain = "QVTFProcessStepBuilderErrorDomain";
enum QVTFProcessStepBuilderErrorCode {
    QVTFProcessStepBuilderMalformedXMLError = 1,   // the parser's description, line and column in the text
    QVTFProcessStepBuilderUnknownStepError = 2,    // a <stepref> names no top-level <step>
    QVTFProcessStepBuilderCyclicStepError = 3,     // a <stepref> reaches its own definition again
    QVTFProcessStepBuilderTooManyStepsError = 4,   // the definition expands beyond kMaxSteps steps
};

// Reads a tree of steps from a process definition file:
//
//   <process rootstep="assistant">
//     <step id="assistant" firststep="welcome">
//       <step id="welcome"><transition value="next" stepid="details"/></step>
//       <step id="details">
//         <representedobject type="page"/>
//         <property key="title" string="Details"/>
//         <transition value="done" end="finish"/>
//       </step>
//       <stepref id="shared"/>
//     </step>
//     <step id="shared">...</step>
//   </process>
//
// Structural mistakes are logged as failed soft checks and reading goes on;
// a <transition> without "value", or without exactly one of "stepid" and
// "end", goes to the assertion handler and is left out.
class QVTFProcessStepBuilder
{
public:
    // Each <stepref> gets its own copy of the definition it names, so a
    // definition can expand to many steps; beyond this many it is refused.
    static constexpr int kMaxSteps = 10000;

    QVTFProcessStepBuilder();
    ~QVTFProcessStepBuilder();
    QVTFProcessStepBuilder(const QVTFProcessStepBuilder &) = delete;
    QVTFProcessStepBuilder &operator=(const QVTFProcessStepBuilder &) = delete;

    // Not owned.
    QVTFProcessStepBuilderDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTFProcessStepBuilderDelegate *delegate) { m_delegate = delegate; }

    // The root step of the process in the file at `url`, or null: with the
    // read error when the file cannot be read, with a builder error when it
    // is not well-formed XML or its references cannot be resolved, and with
    // no error when "rootstep" names no top-level step.
    QVTFProcessStep::Pointer readStepFromURL(const QUrl &url, mirvo::Error *error);
    // The same for a definition already in memory.
    QVTFProcessStep::Pointer readStepFromData(const QByteArray &data, mirvo::Error *error);

    // A property's value from its typed attributes: a "bool" of YES or NO
    // (any case) is a boolean; otherwise the first of "real", "int", "bool"
    // and "decimal" that reads as a number (an exact Decimal only for
    // "decimal"); otherwise the "string" text, or no value.
    static QVariant readPropertyValueFromAttributes(const QHash<QString, QString> &attributes);

private:
    class Parse;
    bool assertTransition(bool condition, const QString &description);

    std::unique_ptr<Parse> m_parse;
    QVTFProcessStepBuilderDelegate *m_delegate = nullptr;
};
