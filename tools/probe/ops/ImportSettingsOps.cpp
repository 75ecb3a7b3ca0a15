// Per-account import settings and the date-format descriptions of the
// import windows.
//   {"op":"import.settings","path":"…","account":"Checking",
//    "set":{"qifCustomDateFormat":"M/d/yy","csvCustomDateFormat":…,"separatorString":";"},
//    "ofx":{"clientIDRequired":true,"clientUID":"…"},"clear":false}
// "clear" true first deletes the account's record; "set" then stores as the
// importing-rules sheet does (the record made when missing, the separator
// saved into the shared dictionary); "ofx" writes its entries into that
// dictionary as the online-banking set-up does. Every key is optional, a
// null value clears its entry. A request that changes something saves the
// document. Answers {"exists","accountID","qifCustomDateFormat",
// "csvCustomDateFormat","separatorString","settings"} (settings: the shared
// dictionary, {} when it cannot be read).
//   {"op":"import.dateFormat","description":"mm/dd/yy","words":{"yyyy":"jjjj"}} -> {"format":"M/d/yy"}
//   {"op":"import.dateDescription","format":"%m/%d/%y","words":{…}} -> {"description":"mm/dd/yy"}
// "words" (optional) stands in for the string table; null in, null out.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "settings/AccountImportAttributes.h"
#include "settings/ImportDateFormatDescriptions.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObjectContext.h"

namespace ImportSettingsOpsDetail {

using mirvo::Error;

// Tells a null QString from an empty one: null becomes JSON null, while "" stays "". Testing
// isEmpty() here would merge the two, and a stored empty text would be answered as if nothing were
// stored.
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// A string, null (clears) or absent (leaves); anything else is malformed.
bool readText(const QJsonObject &object, const char *key, std::optional<QString> *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    // An absent key leaves *value without a value, which settings() later takes as "don't touch".
    // JSON null instead reaches the assignment below and yields an optional holding a null
    // QString, which is passed on to the setter.
    if (json.isUndefined())
        return true;
    if (!json.isNull() && !json.isString()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a string or null").arg(QLatin1String(key)));
        return false;
    }
    *value = json.isNull() ? QString() : json.toString();
    return true;
}

// Unlike readText, null counts as absent here, so "set":null asks for nothing. An empty object is
// still a value: "set":{} fills the optional.
bool readObject(const QJsonObject &request, const char *key, std::optional<QJsonObject> *value, Error *error)
{
    const QJsonValue json = request.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return true;
    if (!json.isObject()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an object").arg(QLatin1String(key)));
        return false;
    }
    *value = json.toObject();
    return true;
}

// Without "words" the localized words are used. A given object, even an empty one, goes through
// dateWordsFromTable instead, so answers then don't start from the localized set.
bool readWords(const QJsonObject &request, ImportDateFormatDescriptions::DateWords *words, Error *error)
{
    std::optional<QJsonObject> table;
    if (!readObject(request, "words", &table, error))
        return false;
    if (!table) {
        *words = ImportDateFormatDescriptions::localizedDateWords();
        return true;
    }
    QHash<QString, QString> entries;
    for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
        // A null is refused here too, since the table has no notion of clearing an entry. *words
        // is left unassigned on this path.
        if (!it.value().isString()) {
            *error = probeMalformed(QStringLiteral("\"words\" must map keys to strings"));
            return false;
        }
        entries.insert(it.key(), it.value().toString());
    }
    *words = ImportDateFormatDescriptions::dateWordsFromTable(entries);
    return true;
}

// The parsed request, held apart from the document so that all of it is checked before anything is
// opened or changed. Each text has three states: no value leaves the field alone, a null QString
// clears it, other text is stored.
struct SettingsChanges
{
    bool clear = false;
    std::optional<QString> qifCustomDateFormat, csvCustomDateFormat, separatorString;
    // Kept apart from the three texts because "set":{} leaves them all without a value and yet
    // must still create the record and save.
    bool hasSet = false;
    // Holds only the keys the request named; an invalid QVariant stands for a JSON null, so a
    // clear can be told from a key left out.
    QVariantMap ofxEntries;
    bool hasOfx = false;
};

// On false, *changes may be partly filled and must be dropped, as settings() does by failing at
// once.
bool readChanges(const QJsonObject &request, SettingsChanges *changes, Error *error)
{
    const QJsonValue clear = request.value(QLatin1String("clear"));
    // Checked by type first, because toBool(false) would quietly read a string such as "true" as
    // false and skip the deletion.
    if (!clear.isUndefined() && !clear.isNull() && !clear.isBool()) {
        *error = probeMalformed(QStringLiteral("\"clear\" must be true or false"));
        return false;
    }
    changes->clear = clear.toBool(false);

    std::optional<QJsonObject> set, ofx;
    if (!readObject(request, "set", &set, error) || !readObject(request, "ofx", &ofx, error))
        return false;
    if (set) {
        changes->hasSet = true;
        if (!readText(*set, "qifCustomDateFormat", &changes->qifCustomDateFormat, error)
            || !readText(*set, "csvCustomDateFormat", &changes->csvCustomDateFormat, error)
            || !readText(*set, "separatorString", &changes->separatorString, error))
            return false;
    }
    if (ofx) {
        changes->hasOfx = true;
        const QJsonValue required = ofx->value(QLatin1String(AccountImportAttributes::kClientIDRequiredKey));
        // Only an absent key is skipped; null goes on and is recorded as an invalid QVariant.
        if (!required.isUndefined()) {
            if (!required.isNull() && !required.isBool()) {
                *error = probeMalformed(QStringLiteral("\"clientIDRequired\" must be true, false or null"));
                return false;
            }
            changes->ofxEntries.insert(QLatin1String(AccountImportAttributes::kClientIDRequiredKey),
                                       required.isNull() ? QVariant() : QVariant(required.toBool()));
        }
        std::optional<QString> uid;
        if (!readText(*ofx, AccountImportAttributes::kClientUIDKey, &uid, error))
            return false;
        if (uid)
            changes->ofxEntries.insert(QLatin1String(AccountImportAttributes::kClientUIDKey),
                                       uid->isNull() ? QVariant() : QVariant(*uid));
    }
    return true;
}

// Works in a fixed order: parse, open, find the account, clear, set, ofx, read back, save. The
// answer is built from the record after the changes, and a failure in any step returns before
// answerAfterSaving is reached.
ProbeResult settings(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> accountName = probeRequiredString(request, "account", &error);
    SettingsChanges changes;
    // The short circuit keeps the error about a missing "account" from being overwritten by a
    // later one from readChanges.
    if (!accountName || !readChanges(request, &changes, &error))
        return ProbeResult::fail(error);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // The name wins over the ID. The ID is tried only when no name matches, so a name match whose
    // role is not 1 fails below without a second lookup.
    QVTPrimaryAccount *account = document->primaryAccountForName(*accountName);
    if (!account)
        account = document->primaryAccountForId(*accountName);
    if (!account || account->accountRole() != 1)
        return ProbeResult::fail(probeMalformed(QStringLiteral("no source account \"%1\"").arg(*accountName)));

    // Judges the request, not its effect: "clear":true for an account without a record still takes
    // the saving path.
    const bool changing = changes.clear || changes.hasSet || changes.hasOfx;
    if (changes.clear) {
        // Looks the record up again after each deletion, so duplicates for one account go too. The
        // loop ends only because a deleted record is no longer found.
        while (AccountImportAttributes *present = AccountImportAttributes::recordForAccount(account))
            document.context()->deleteObject(present);
    }
    // Runs after the clear, so a request with both starts from a new record, and fields it doesn't
    // name keep nothing from the old one.
    if (changes.hasSet) {
        AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(account, &error);
        if (!record)
            return ProbeResult::fail(error);
        if (changes.qifCustomDateFormat)
            record->setQifCustomDateFormat(*changes.qifCustomDateFormat);
        if (changes.csvCustomDateFormat)
            record->setCsvCustomDateFormat(*changes.csvCustomDateFormat);
        if (changes.separatorString)
            record->setSeparatorString(*changes.separatorString);
        if (!record->saveAttributes(&error))
            return ProbeResult::fail(error);
    }
    if (changes.hasOfx) {
        // Fetched anew because "ofx" may come without "set", in which case the record may not
        // exist yet.
        AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(account, &error);
        if (!record || !record->updateSettingsDictionary(changes.ofxEntries, &error))
            return ProbeResult::fail(error);
    }

    // Uses the lookup that doesn't create, so a plain query leaves the document as it was. The
    // result is null when there was no record or the request only cleared it; the answer then has
    // "exists" false, null texts and an empty "settings" object.
    AccountImportAttributes *record = AccountImportAttributes::recordForAccount(account);
    QJsonObject answer{{QStringLiteral("exists"), record != nullptr}};
    answer.insert(QStringLiteral("accountID"), record ? textOrNull(record->accountID()) : QJsonValue());
    answer.insert(QStringLiteral("qifCustomDateFormat"), record ? textOrNull(record->qifCustomDateFormat()) : QJsonValue());
    answer.insert(QStringLiteral("csvCustomDateFormat"), record ? textOrNull(record->csvCustomDateFormat()) : QJsonValue());
    answer.insert(QStringLiteral("separatorString"), record ? textOrNull(record->separatorString()) : QJsonValue());
    answer.insert(QStringLiteral("settings"),
                  record ? probeJsonFromValue(record->settingsDictionary()) : QJsonValue(QJsonObject()));
    if (!changing) {
        document.close();
        return ProbeResult::ok(answer);
    }
    return document.answerAfterSaving(answer);
}

// A required key that is a string or null.
bool readNullableInput(const QJsonObject &request, const char *key, QString *value, Error *error)
{
    const QJsonValue json = request.value(QLatin1String(key));
    // An absent key is an error here, unlike in readText, since the request has nothing to convert
    // without it; an explicit null passes as a null QString.
    if (json.isUndefined() || (!json.isNull() && !json.isString())) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a string or null").arg(QLatin1String(key)));
        return false;
    }
    *value = json.isNull() ? QString() : json.toString();
    return true;
}

// The description is checked before the words, so its error is the one reported when both are bad.
// Bad "words" fail the request even when the description is null.
ProbeResult dateFormat(const QJsonObject &request)
{
    Error error;
    QString description;
    ImportDateFormatDescriptions::DateWords words;
    if (!readNullableInput(request, "description", &description, &error) || !readWords(request, &words, &error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("format"), textOrNull(ImportDateFormatDescriptions::dateFormatForDateDescription(description, words))}});
}

// The opposite direction to dateFormat, with the same word handling, so one "words" object can
// serve both requests.
ProbeResult dateDescription(const QJsonObject &request)
{
    Error error;
    QString format;
    ImportDateFormatDescriptions::DateWords words;
    if (!readNullableInput(request, "format", &format, &error) || !readWords(request, &words, &error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("description"), textOrNull(ImportDateFormatDescriptions::dateDescriptionForDateFormat(format, words))}});
}

} // namespace ImportSettingsOpsDetail

// The handlers are named in full because the registrations stand outside their namespace.
MIRVO_PROBE_OP("import.settings", ImportSettingsOpsDetail::settings);
MIRVO_PROBE_OP("import.dateFormat", ImportSettingsOpsDetail::dateFormat);
MIRVO_PROBE_OP("import.dateDescription", ImportSettingsOpsDetail::dateDescription);
