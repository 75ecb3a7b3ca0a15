// The transaction editor's completion lists on a document.
//   {"op":"editor.complete","path":"…","password":null,"field":"payee|category|security","word":"Food:"}
// answers the names in the order the field offers them. Nothing is saved.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTEditorCompletion.h"

#include "primary/QVTAccountsPackage.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;
using CompletionList = QStringList (*)(QVTAccountsPackage &, const QString &);

// Matches the name exactly, case included, and hands back one of three functions with the same
// signature. Any other name gives null, which the caller must test before calling through the
// pointer.
CompletionList completionListForField(const QString &field)
{
    if (field == QLatin1String("payee"))
        return QVTEditorCompletion::payeeCompletionNamesForWord;
    if (field == QLatin1String("category"))
        return QVTEditorCompletion::categoryCompletionNamesForWord;
    if (field == QLatin1String("security"))
        return QVTEditorCompletion::securityCompletionNamesForWord;
    return nullptr;
}

ProbeResult editorComplete(const QJsonObject &request)
{
    Error error;
    const auto field = probeRequiredString(request, "field", &error);
    const auto word = probeOptionalString(request, "word", &error);
    // One check covers both reads, and it has to come before field is dereferenced below.
    if (error)
        return ProbeResult::fail(error);
    // Chosen before the document is opened, so a request with an unknown field is refused without
    // touching the document.
    const CompletionList names = completionListForField(*field);
    if (!names)
        return ProbeResult::fail(
            probeMalformed(QStringLiteral("\"field\" must be \"payee\", \"category\" or \"security\", not \"%1\"").arg(*field)));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // An absent word reaches the completion function as a null string, so the function still runs
    // and decides what to offer for it.
    return ProbeResult::ok(QJsonArray::fromStringList(names(*document.package(), word.value_or(QString()))));
}

MIRVO_PROBE_OP("editor.complete", editorComplete);

} // namespace
