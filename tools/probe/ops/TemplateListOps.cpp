// The template list and its in-place editor on a document.
//   {"op":"template.display","path","template":"id or title","set":{"key":"debitAmount","value":"25"},"formatter":true}
//     sets one display value ("debitAmount", "creditAmount", "amount",
//     "fullyQualifiedCategoryDisplayName"; a refused value answers its error
//     and saves nothing), saves, and answers the display values with
//     "amount", "displayImageAccount" and the row's "cell" texts (date, payee,
//     withdrawal, deposit, account, type, category, memo); "formatter":false
//     shows amounts as plain decimals.
//   {"op":"template.list","path","viewStyle":1,"filter":true,"search":"fu","settings":{entries},
//    "sortBy":[order,ascending],"clicks":[field]}
//     → {"rows":[id],"sortOrder","ascending","sortField","settings":{…},"settingsArchive":"base64"}.
//     "settings" first stores an archive of only those integer entries;
//     the search refreshes the list after its pause, as typing does.
//   {"op":"template.edit","path","template","steps":[…],"end":"save|revert"}
//     steps: {"set":"title|payee|note|memo|amount|debitAmount|creditAmount|category|type","value"},
//     {"addLine":{"account","amount","memo"}}, {"removeLine":n}, {"lineMemo":[n,"…"]},
//     {"lineAmount":[n,"…"]}, {"lineAccount":[n,"…"]}, {"lineVariableAmount":[n,true]}
//     → {"refused":[{"step","domain","code"}],"template":{"title","amount","note","lines":[…]}} as stored.
//   {"op":"template.complete","path","text":"Auto:"} → the category completion list.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTTemplateCategoryCompletion.h"
#include "QVTTransactionTemplateEditSession.h"
#include "QVTTransactionTemplateListController.h"
#include "QVTTransactionTemplateRowTexts.h"
#include "QVTTransactionTemplateViewSettings.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

Error listOpRefused(const QString &why)
{
    return probeMalformed(why);
}

// A null QString prints as null, while an empty but non-null one prints as "", so the answer tells
// text that was never set from text that is merely empty.
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// Looks for an identifier first and for a title only when none matches, so a text that is one
// template's identifier and another's title finds the first. Returns null with the error set. The
// result comes from the document's context, so the document has to outlive its use.
QVTTransactionTemplate *templateForRequest(ProbeDocument &document, const QJsonObject &request, Error *error)
{
    const auto name = probeRequiredString(request, "template", error);
    if (!name)
        return nullptr;
    QVTTransactionTemplate *found = QVTTransactionTemplate::transactionTemplateForIdentifier(*name, document.context());
    if (!found)
        found = QVTTransactionTemplate::transactionTemplateWithTitle(*name, document.context());
    if (!found)
        *error = listOpRefused(QStringLiteral("no template \"%1\"").arg(*name));
    return found;
}

// A decimal in a string, or null for none.
bool readAmount(const QJsonValue &json, OptionalDecimal *amount, Error *error)
{
    // Absent and null both succeed with no value, which the callers pass on as an empty amount.
    // Leaving "value" out of an amount change therefore counts as giving null, not as a mistake.
    if (json.isNull() || json.isUndefined()) {
        *amount = std::nullopt;
        return true;
    }
    // A JSON number is refused as well: "25" is read, 25 is not, so no amount goes through a
    // double. Not-a-number serves as the one sign both for a wrong type and for text that does not
    // parse.
    const Decimal value = json.isString() ? Decimal::fromString(json.toString()) : Decimal::notANumber();
    if (value.isNaN()) {
        *error = probeMalformed(QStringLiteral("an amount must be a decimal number in a string or null"));
        return false;
    }
    *amount = value;
    return true;
}

// -- template.display

QJsonObject describeCell(const QVTTransactionTemplateRowTexts &texts)
{
    return QJsonObject{{QStringLiteral("date"), texts.date},         {QStringLiteral("payee"), texts.payee},
                       {QStringLiteral("withdrawal"), texts.withdrawal}, {QStringLiteral("deposit"), texts.deposit},
                       {QStringLiteral("account"), texts.account},   {QStringLiteral("type"), texts.type},
                       {QStringLiteral("category"), texts.category}, {QStringLiteral("memo"), texts.memo}};
}

QJsonObject describeDisplay(const QVTTransactionTemplate &t, bool withFormatter)
{
    namespace Display = QVTTransactionTemplateDisplay;
    const QVTAccount *imageAccount = Display::displayImageAccount(t);
    // Made in either case and kept in a local, so the pointer passed to forTemplate below stays
    // valid for that call; with the formatter switched off the row texts get null.
    const QVTFNumberFormatter formatter = Display::currencyNumberFormatter(t);
    QJsonArray lines;
    for (const QVTLineItemTemplate *line : t.orderedLineItems())
        lines.append(QJsonObject{
            {QStringLiteral("fullyQualifiedAccountDisplayName"), QVTLineItemTemplateDisplay::fullyQualifiedAccountDisplayName(*line)},
            {QStringLiteral("debitAmount"), probeDecimalJson(QVTLineItemTemplateDisplay::debitAmount(*line))},
            {QStringLiteral("creditAmount"), probeDecimalJson(QVTLineItemTemplateDisplay::creditAmount(*line))}});
    return QJsonObject{
        {QStringLiteral("amount"), probeDecimalJson(t.amount())},
        {QStringLiteral("debitAmount"), probeDecimalJson(Display::debitAmount(t))},
        {QStringLiteral("creditAmount"), probeDecimalJson(Display::creditAmount(t))},
        {QStringLiteral("fullyQualifiedCategoryDisplayName"), Display::fullyQualifiedCategoryDisplayName(t)},
        {QStringLiteral("canEditFullyQualifiedCategoryDisplayName"), Display::canEditFullyQualifiedCategoryDisplayName(t)},
        {QStringLiteral("siblingAccountNamesString"), Display::siblingAccountNamesString(t)},
        {QStringLiteral("displayImageAccount"), imageAccount ? QJsonValue(imageAccount->fullName()) : QJsonValue()},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("cell"), describeCell(QVTTransactionTemplateRowTexts::forTemplate(t, withFormatter ? &formatter : nullptr))}};
}

// Sets one value in memory; saving is left to the caller. The category takes a path of its own
// because it is text and has to be validated, while the other keys share the reading of an amount.
bool setDisplayValue(QVTTransactionTemplate &t, const QJsonObject &set, Error *error)
{
    namespace Display = QVTTransactionTemplateDisplay;
    // A missing or non-string key becomes an empty string, matches nothing and ends in the error
    // at the bottom. The amount is read before its key is checked, so an unknown key with a bad
    // value reports the amount.
    const QString key = set.value(QStringLiteral("key")).toString();
    const QJsonValue value = set.value(QStringLiteral("value"));
    if (key == QLatin1String("fullyQualifiedCategoryDisplayName")) {
        if (!value.isString()) {
            *error = probeMalformed(QStringLiteral("a category name must be a string"));
            return false;
        }
        QString name = value.toString();
        // The setter gives a template without lines its first; the check
        // then runs as a binding would run it.
        if (t.orderedLineItems().isEmpty())
            t.insertNewLineItem();
        // The name is handed over by address, so the validation can replace it, and the setter
        // below then gets the replaced text. After a refusal the line inserted above exists in
        // memory only, since the caller returns without saving.
        if (!Display::validateFullyQualifiedCategoryDisplayName(t, &name, error))
            return false;
        return Display::setFullyQualifiedCategoryDisplayName(t, name);
    }
    OptionalDecimal amount;
    if (!readAmount(value, &amount, error))
        return false;
    if (key == QLatin1String("debitAmount"))
        Display::setDebitAmount(t, amount);
    else if (key == QLatin1String("creditAmount"))
        Display::setCreditAmount(t, amount);
    else if (key == QLatin1String("amount"))
        t.setAmount(amount);
    else {
        *error = probeMalformed(QStringLiteral("\"set\" takes the key debitAmount, creditAmount, amount or "
                                               "fullyQualifiedCategoryDisplayName"));
        return false;
    }
    return true;
}

// Checks the request's shape before opening the document, then finds the template, applies "set"
// and describes the result. The description is built before answerAfterSaving is entered, and that
// call is made even when nothing was set.
ProbeResult templateDisplay(const QJsonObject &request)
{
    Error error;
    // Null passes as absent here, and toBool(true) at the end gives true for both.
    const QJsonValue formatter = request.value(QStringLiteral("formatter"));
    if (!formatter.isUndefined() && !formatter.isNull() && !formatter.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"formatter\" must be true or false")));
    const QJsonValue set = request.value(QStringLiteral("set"));
    if (!set.isUndefined() && !set.isNull() && !set.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"set\" must be an object")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplate *t = templateForRequest(document, request, &error);
    if (!t)
        return ProbeResult::fail(error);
    if (set.isObject() && !setDisplayValue(*t, set.toObject(), &error))
        return ProbeResult::fail(error); // closed unsaved: nothing changes
    return document.answerAfterSaving(describeDisplay(*t, formatter.toBool(true)));
}

// -- template.list

// An archive of only the given entries, under the settings' class name.
struct SeededViewSettings {
    // A list of pairs keeps the order in which the entries were added, and the encoder writes them
    // in that order.
    QList<std::pair<QString, qint32>> entries;
};

// Builds a real archive and reads it back instead of setting fields, so entries left out of the
// request are absent from the archive too and the settings' own decoder settles them. On false
// nothing has been stored in the package.
bool seedViewSettings(QVTAccountsPackage &package, const QJsonObject &entries, Error *error)
{
    // A function static, so the encoder is registered on the first call and not again for later
    // requests in the same process.
    static const bool encoderRegistered = [] {
        mirvo::KeyedArchiveRegistry::shared().registerEncoder(
            QMetaType::fromType<SeededViewSettings>(), [](mirvo::KeyedArchiver &archiver, const QVariant &value) {
                for (const auto &[key, number] : value.value<SeededViewSettings>().entries)
                    archiver.encodeInt32(number, key);
                // The returned text is the class name written to the archive. It makes the
                // unarchiver build QVTTransactionTemplateViewSettings and not the seed type, so
                // that class must be registered first, as templateList does.
                return QString::fromLatin1(kQVTTransactionTemplateViewSettingsKey);
            });
        return true;
    }();
    Q_UNUSED(encoderRegistered);
    SeededViewSettings seeded;
    // Written in the settings' own order, whatever the request's.
    for (const QString &key : QVTTransactionTemplateViewSettings::archiveKeys()) {
        // Only a missing key is skipped. Null is neither a boolean nor a number, so it ends in the
        // error.
        const QJsonValue value = entries.value(key);
        if (value.isUndefined())
            continue;
        // toInt gives 0 for a number that is not a whole int, and comparing it back catches that:
        // 3 gives 3 and passes, 2.5 gives 0 and is refused, and so is 3000000000. Booleans are
        // stored as 1 or 0.
        if (value.isBool())
            seeded.entries.append({key, value.toBool() ? 1 : 0});
        else if (value.isDouble() && value.toDouble() == double(value.toInt()))
            seeded.entries.append({key, value.toInt()});
        else {
            *error = probeMalformed(QStringLiteral("setting \"%1\" must be an integer or true or false").arg(key));
            return false;
        }
    }
    // The loop above looks only at known keys, so a misspelled one would pass unseen without this
    // second pass. It runs before anything is archived or stored.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!QVTTransactionTemplateViewSettings::archiveKeys().contains(it.key())) {
            *error = probeMalformed(QStringLiteral("no setting \"%1\"").arg(it.key()));
            return false;
        }
    const QByteArray archive = mirvo::KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(seeded), error);
    if (archive.isEmpty())
        return false;
    const QVariant read =
        mirvo::KeyedUnarchiver::unarchive(archive, mirvo::KeyedArchiveRegistry::shared().registeredClassNames(), error);
    // Guards the value call below, which gives default-built settings when the type is a different
    // one; those would then overwrite the document's.
    if (read.metaType() != QMetaType::fromType<QVTTransactionTemplateViewSettings>())
        return false;
    qvtStoreTransactionTemplateViewSettings(package, read.value<QVTTransactionTemplateViewSettings>());
    return true;
}

QJsonObject describeSettings(const QVTTransactionTemplateViewSettings &settings)
{
    return QJsonObject{{QStringLiteral("scheduleSortOrder"), settings.scheduleSortOrder},
                       {QStringLiteral("scheduleSortAscending"), settings.scheduleSortAscending},
                       {QStringLiteral("payeeSortOrder"), settings.payeeSortOrder},
                       {QStringLiteral("payeeSortAscending"), settings.payeeSortAscending},
                       {QStringLiteral("importRuleSortOrder"), settings.importRuleSortOrder},
                       {QStringLiteral("importRuleSortAscending"), settings.importRuleSortAscending}};
}

// All keys are validated before the document is opened. Then the settings are seeded, the list is
// built, and the filter, the search, "sortBy" and the clicks are applied in that fixed order,
// whatever order the request has them in.
ProbeResult templateList(const QJsonObject &request)
{
    Error error;
    const std::optional<int> viewStyle = probeOptionalInt(request, "viewStyle", &error);
    const std::optional<QString> search = probeOptionalString(request, "search", &error);
    if (error)
        return ProbeResult::fail(error);
    // Null is not read as absent for this key or the three below; only leaving the key out is.
    const QJsonValue filter = request.value(QStringLiteral("filter"));
    if (!filter.isUndefined() && !filter.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"filter\" must be true or false")));
    const QJsonValue settings = request.value(QStringLiteral("settings"));
    if (!settings.isUndefined() && !settings.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"settings\" must be an object of integer entries")));
    const QJsonValue sortBy = request.value(QStringLiteral("sortBy"));
    if (!sortBy.isUndefined()
        && !(sortBy.isArray() && sortBy.toArray().size() == 2 && sortBy.toArray().at(0).isDouble()
             && sortBy.toArray().at(1).isBool()))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"sortBy\" must be [order, ascending]")));
    const QJsonValue clicks = request.value(QStringLiteral("clicks"));
    if (!clicks.isUndefined() && !clicks.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"clicks\" must be an array of header fields")));
    // For an absent key toArray is empty and the loop does nothing. Checking all fields here keeps
    // a bad one from being found after earlier clicks have already been applied.
    for (const QJsonValue &field : clicks.toArray())
        if (!field.isDouble())
            return ProbeResult::fail(probeMalformed(QStringLiteral("each click must be a header field number")));

    // The settings class must be known before the document's settings are read.
    QVTTransactionTemplateViewSettings::registerArchiveClass();
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // Done before the controller is made, so the list is built over a package that already holds
    // the seeded settings.
    if (settings.isObject() && !seedViewSettings(*document.package(), settings.toObject(), &error))
        return ProbeResult::fail(error);

    // The order the main window takes: package, style, then the view loads.
    QVTTransactionTemplateListController list(document.package());
    list.setViewStyle(viewStyle.value_or(0));
    list.refreshVisibleTemplates();
    // True picks segment 0 and false segment 1. Without the key no segment is selected and the
    // controller keeps the filter it starts with.
    if (filter.isBool())
        list.selectFilterSegment(filter.toBool() ? 0 : 1);
    if (search) {
        list.setSearchString(*search);
        QElapsedTimer waited;
        waited.start();
        // The delayed refresh needs the event loop, and nothing else runs it here. The wait ends
        // as soon as no refresh is pending; after five seconds it gives up and the request goes on
        // with the rows there are.
        while (list.refreshPending() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    if (sortBy.isArray())
        list.table().sortBy(sortBy.toArray().at(0).toInt(), sortBy.toArray().at(1).toBool());
    // The clicks come after "sortBy" and run one after another, so each starts from the sorting
    // the step before it left.
    for (const QJsonValue &field : clicks.toArray())
        list.table().clickHeaderField(field.toInt());

    QJsonArray rows;
    for (const QVTTransactionTemplate *t : list.table().arrangedTemplates())
        rows.append(t->uniqueID());
    // Read back from the package, not from the table, and only after the clicks, so the answer
    // shows what the document holds and can be compared with the table's own sort values beside
    // it.
    const QVTTransactionTemplateViewSettings stored = qvtTransactionTemplateViewSettings(*document.package());
    return document.answerAfterSaving(
        QJsonObject{{QStringLiteral("rows"), rows},
                    {QStringLiteral("sortOrder"), list.table().sortOrder()},
                    {QStringLiteral("ascending"), list.table().sortAscending()},
                    {QStringLiteral("sortField"), list.table().sortField()},
                    {QStringLiteral("settings"), describeSettings(stored)},
                    {QStringLiteral("settingsArchive"), QString::fromLatin1(stored.archivedData().toBase64())}});
}

// -- template.edit

QJsonObject describeStoredTemplate(const QVTTransactionTemplate &t)
{
    QJsonArray lines;
    for (const QVTLineItemTemplate *line : t.orderedLineItems()) {
        const QVTAccount *account = line->account();
        lines.append(QJsonObject{{QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                 {QStringLiteral("amount"), probeDecimalJson(line->transactionAmount())},
                                 {QStringLiteral("memo"), textOrNull(line->memo())},
                                 {QStringLiteral("variableAmount"), line->variableAmount()}});
    }
    return QJsonObject{{QStringLiteral("title"), textOrNull(t.title())},
                       {QStringLiteral("amount"), probeDecimalJson(t.amount())},
                       {QStringLiteral("note"), textOrNull(t.note())},
                       {QStringLiteral("type"), textOrNull(t.transactionTypeID())},
                       {QStringLiteral("lines"), lines}};
}

// [row, value] of a line step.
bool readLineStep(const QJsonValue &json, qsizetype *row, QJsonValue *value, Error *error)
{
    // Checks only the shape and the row's type; the value stays raw because the line steps want
    // different types. On failure the row and the value are left untouched.
    const QJsonArray pair = json.toArray();
    if (!json.isArray() || pair.size() != 2 || !pair.at(0).isDouble()) {
        *error = probeMalformed(QStringLiteral("a line step is [row, value]"));
        return false;
    }
    *row = qsizetype(pair.at(0).toInt());
    *value = pair.at(1);
    return true;
}

// Runs one step; false with `malformed` set for a bad request, false with
// `refusal` for a change the editor refused.
bool runEditStep(QVTTransactionTemplateEditSession &session, const QJsonObject &step, Error *refusal, Error *malformed)
{
    // The first kind of step found wins, in the order set, addLine, removeLine, line steps;
    // further kinds in the same object are ignored.
    if (step.contains(QStringLiteral("set"))) {
        QString field = step.value(QStringLiteral("set")).toString();
        // The fields by what the editor calls them, too.
        if (field == QLatin1String("payee"))
            field = QStringLiteral("title");
        else if (field == QLatin1String("memo"))
            field = QStringLiteral("note");
        const QJsonValue value = step.value(QStringLiteral("value"));
        // Null is refused for the text fields, so emptying a title takes "", whereas an amount
        // takes null.
        if (field == QLatin1String("title") || field == QLatin1String("note") || field == QLatin1String("category")
            || field == QLatin1String("type")) {
            if (!value.isString()) {
                *malformed = probeMalformed(QStringLiteral("\"%1\" takes a string").arg(field));
                return false;
            }
            const QString text = value.toString();
            if (field == QLatin1String("title"))
                return session.setTitle(text, refusal);
            if (field == QLatin1String("note"))
                return session.setNote(text, refusal);
            if (field == QLatin1String("category"))
                return session.setCategory(text, refusal);
            return session.setTransactionType(text, refusal);
        }
        // Whatever is not a text field is first read as an amount, with errors going to
        // `malformed`, so an unknown field with a value that is no amount reports the amount and
        // not the field.
        OptionalDecimal amount;
        if (!readAmount(value, &amount, malformed))
            return false;
        if (field == QLatin1String("amount"))
            return session.setAmount(amount, refusal);
        if (field == QLatin1String("debitAmount"))
            return session.setDebitAmount(amount, refusal);
        if (field == QLatin1String("creditAmount"))
            return session.setCreditAmount(amount, refusal);
        *malformed = probeMalformed(QStringLiteral("no field \"%1\" to set").arg(field));
        return false;
    }
    if (step.contains(QStringLiteral("addLine"))) {
        // toObject gives an empty object for any other value, so {"addLine":true} adds a line with
        // no fields set.
        const QJsonObject line = step.value(QStringLiteral("addLine")).toObject();
        OptionalDecimal amount;
        if (!readAmount(line.value(QStringLiteral("amount")), &amount, malformed))
            return false;
        // The amount is read before the line is added, so a malformed one adds nothing. The
        // changes below can still be refused once the line exists, and nothing here takes it out
        // again.
        if (!session.addLine(refusal))
            return false;
        // Takes the new line to be the last in order: with three lines before, the size is now 4
        // and the row 3. The count is asked of the template the session is editing.
        const qsizetype row = session.editingTransactionTemplate()->orderedLineItems().size() - 1;
        if (line.contains(QStringLiteral("account"))
            && !session.setLineAccount(row, line.value(QStringLiteral("account")).toString(), refusal))
            return false;
        // Null or absent leaves the new line's amount as addLine made it; "lineAmount" with null
        // does pass the empty amount on.
        if (amount && !session.setLineAmount(row, amount, refusal))
            return false;
        return !line.contains(QStringLiteral("memo"))
               || session.setLineMemo(row, line.value(QStringLiteral("memo")).toString(), refusal);
    }
    if (step.contains(QStringLiteral("removeLine"))) {
        // Without this test toInt would turn a wrong type into 0 and the first line would be
        // removed.
        if (!step.value(QStringLiteral("removeLine")).isDouble()) {
            *malformed = probeMalformed(QStringLiteral("\"removeLine\" takes a row"));
            return false;
        }
        return session.removeLine(step.value(QStringLiteral("removeLine")).toInt(), refusal);
    }
    static const QStringList lineSteps{QStringLiteral("lineMemo"), QStringLiteral("lineAmount"), QStringLiteral("lineAccount"),
                                       QStringLiteral("lineVariableAmount")};
    for (const QString &name : lineSteps) {
        if (!step.contains(name))
            continue;
        qsizetype row = 0;
        QJsonValue value;
        if (!readLineStep(step.value(name), &row, &value, malformed))
            return false;
        if (name == QLatin1String("lineAmount")) {
            OptionalDecimal amount;
            // A bad amount is reported through `malformed` and the editor's no through `refusal`;
            // the && keeps the setter from running after a failed read.
            return readAmount(value, &amount, malformed) && session.setLineAmount(row, amount, refusal);
        }
        if (name == QLatin1String("lineVariableAmount")) {
            if (!value.isBool()) {
                *malformed = probeMalformed(QStringLiteral("\"lineVariableAmount\" takes [row, true or false]"));
                return false;
            }
            return session.setLineVariableAmount(row, value.toBool(), refusal);
        }
        // By now only "lineMemo" and "lineAccount" are left, and both take text.
        if (!value.isString()) {
            *malformed = probeMalformed(QStringLiteral("\"%1\" takes [row, text]").arg(name));
            return false;
        }
        return name == QLatin1String("lineMemo") ? session.setLineMemo(row, value.toString(), refusal)
                                                 : session.setLineAccount(row, value.toString(), refusal);
    }
    *malformed = probeMalformed(QStringLiteral("an edit step is set, addLine, removeLine or a line step"));
    return false;
}

// Runs the steps against an edit session, then commits or discards them and describes the
// template. A refused step is noted and the next ones still run; a malformed one ends the request.
ProbeResult templateEdit(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> end = probeOptionalString(request, "end", &error);
    if (error)
        return ProbeResult::fail(error);
    if (end && *end != QLatin1String("save") && *end != QLatin1String("revert"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"end\" must be save or revert")));
    const QJsonValue steps = request.value(QStringLiteral("steps"));
    if (!steps.isUndefined() && !steps.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be an array")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransactionTemplate *t = templateForRequest(document, request, &error);
    if (!t)
        return ProbeResult::fail(error);

    QVTTransactionTemplateEditSession session;
    session.setTransactionTemplate(t);
    QJsonArray refused;
    const QJsonArray stepList = steps.toArray();
    for (qsizetype i = 0; i < stepList.size(); ++i) {
        if (!stepList.at(i).isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("each step must be an object")));
        // Fresh for each step, so an earlier refusal cannot be taken for a later step's.
        // runEditStep returns false for both kinds of failure, and `malformed` is what tells them
        // apart.
        Error refusal, malformed;
        if (runEditStep(session, stepList.at(i).toObject(), &refusal, &malformed))
            continue;
        if (malformed)
            return ProbeResult::fail(malformed); // closed unsaved: the document is as it was
        // The index counts from 0 over the request's list: if the second of three steps is
        // refused, "step" is 1.
        refused.append(QJsonObject{{QStringLiteral("step"), int(i)},
                                   {QStringLiteral("domain"), refusal.domain()},
                                   {QStringLiteral("code"), refusal.code()}});
    }
    // Leaving out "end" saves. A failed commit returns before answerAfterSaving is reached.
    if (end.value_or(QStringLiteral("save")) == QLatin1String("save")) {
        if (!session.commitChanges(&error))
            return ProbeResult::fail(error);
    } else {
        session.discardEditing();
    }
    // Describes the document's own template after the commit or the discard, instead of asking the
    // session, so it shows what the session left behind.
    return document.answerAfterSaving(
        QJsonObject{{QStringLiteral("refused"), refused}, {QStringLiteral("template"), describeStoredTemplate(*t)}});
}

// -- template.complete

ProbeResult templateComplete(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> text = probeOptionalString(request, "text", &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // Absent text is passed on as a null QString. The answer is a bare list, not an object, and it
    // goes out through ok, so this request does not save the document.
    return ProbeResult::ok(QJsonArray::fromStringList(
        QVTTemplateCategoryCompletion::categoryCompletionNamesForWord(*document.package(), text.value_or(QString()))));
}

// Documents may keep the view settings: their class is known before any opens.
const bool viewSettingsClassRegistered = (QVTTransactionTemplateViewSettings::registerArchiveClass(), true);

MIRVO_PROBE_OP("template.display", templateDisplay);
MIRVO_PROBE_OP("template.list", templateList);
MIRVO_PROBE_OP("template.edit", templateEdit);
MIRVO_PROBE_OP("template.complete", templateComplete);

} // namespace
