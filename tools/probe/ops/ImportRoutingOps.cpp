// Where an imported file goes and how CSV rows become import dictionaries.
//   {"op":"import.route","file":"…","command":"import|file"} answers
// {"recognised":true,"reader":"qif|qfx|csv|tcf|null","encoding":"UTF-8|…|null"}:
// "import" is the Import… command (extension compared whole), "file" a file
// handed over by path (extension containment). The encoding is the one the
// import text reader read the file in, null when the file cannot be read.
//   {"op":"import.csvItems","text":"…","codes":[1,6,7],"dateFormat":"M/d/yyyy","locale":"en_US",
//    "path":…,"account":…} answers {"items":[…],"leftOut":[{"line","code","text"}]},
// a dictionary per row that is a transaction, in the probe's typed values,
// and the rows left out (a header, a footer, an amount that is no number). With "path" and "account" amounts are read with
// that account's currency and the document's currency symbols are taken out
// of refused amounts.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "routing/QVTCSVImportConverter.h"
#include "routing/QVTImportFileRoute.h"

#include "base/CSVScanner.h"
#include "locale/Locale.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

using namespace QVTImportFileRoute;

ProbeResult importRoute(const QJsonObject &request)
{
    mirvo::Error error;
    const auto file = probeRequiredString(request, "file", &error);
    const auto command = probeRequiredString(request, "command", &error);
    if (!file || !command)
        return ProbeResult::fail(error);
    if (*command != QLatin1String("import") && *command != QLatin1String("file"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"command\" must be \"import\" or \"file\"")));
    const Road road = *command == QLatin1String("import") ? Road::ImportCommand : Road::FilePath;
    const Reader reader = readerForRoad(road, *file);
    ReadText read;
    const bool readable = readFile(*file, road, &read, nullptr);
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("recognised"), reader != Reader::None},
        {QStringLiteral("reader"), reader == Reader::None ? QJsonValue() : QJsonValue(readerName(reader))},
        {QStringLiteral("encoding"), readable ? QJsonValue(encodingName(read.encoding)) : QJsonValue()},
    });
}

// The current locale for one request: the account's currency formatter is
// made in it.
class ProbeLocaleScope
{
public:
    explicit ProbeLocaleScope(const mirvo::Locale &locale) : m_saved(mirvo::Locale::current())
    {
        mirvo::Locale::setCurrent(locale);
    }
    ~ProbeLocaleScope() { mirvo::Locale::setCurrent(m_saved); }
    ProbeLocaleScope(const ProbeLocaleScope &) = delete;
    ProbeLocaleScope &operator=(const ProbeLocaleScope &) = delete;

private:
    mirvo::Locale m_saved;
};

ProbeResult importCsvItems(const QJsonObject &request)
{
    mirvo::Error error;
    const auto text = probeRequiredString(request, "text", &error);
    if (!text)
        return ProbeResult::fail(error);
    const auto dateFormat = probeOptionalString(request, "dateFormat", &error);
    const auto localeName = probeOptionalString(request, "locale", &error);
    const auto path = probeOptionalString(request, "path", &error);
    const auto accountName = probeOptionalString(request, "account", &error);
    if (error)
        return ProbeResult::fail(error);
    const QJsonValue codesJson = request.value(QStringLiteral("codes"));
    if (!codesJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"codes\" must be an array of integers")));
    QList<int> codes;
    for (const QJsonValue &code : codesJson.toArray()) {
        if (!code.isDouble() || code.toDouble() != double(code.toInt()))
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"codes\" must be an array of integers")));
        codes.append(code.toInt());
    }

    const mirvo::Locale locale = localeName ? mirvo::Locale(*localeName) : mirvo::Locale::current();
    const ProbeLocaleScope localeScope(locale);
    ProbeDocument document;
    QVTAccountsPackage *package = nullptr;
    QVTPrimaryAccount *account = nullptr;
    if (path) {
        if (!document.open(request, &error))
            return ProbeResult::fail(error);
        package = document.package();
        if (accountName) {
            account = package->primaryAccountForName(*accountName);
            if (!account)
                return ProbeResult::fail(probeMalformed(QStringLiteral("no account named \"%1\"").arg(*accountName)));
        }
    }
    const QVTCSVImportConverter converter =
        QVTCSVImportConverter::forAccount(dateFormat.value_or(QString()), account, package, locale);
    const QVTCSVImportConverter::Reading reading = converter.read(csvRows(*text), codes, csvRowLines(*text));
    QJsonArray items;
    for (const QVariantMap &item : reading.transactions)
        items.append(probeJsonFromValue(item));
    document.close();
    return ProbeResult::ok(
        QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("leftOut"), probeJsonFromProblems(reading.leftOut)}});
}

} // namespace

MIRVO_PROBE_OP("import.route", importRoute);
MIRVO_PROBE_OP("import.csvItems", importCsvItems);
