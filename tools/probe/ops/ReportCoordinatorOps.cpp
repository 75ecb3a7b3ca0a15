// The report coordinator driven step by step against scripted data sources.
//
//   {"op":"report.coordinator",
//    "sources":{"A":{"ready":false,"ids":["t"],"header":{"1":null},"footer":{"2":"…"}}},
//    "steps":[{"root":"A"},{"push":"B"},{"back":1},{"forward":1},{"index":0},
//             {"reload":1},{"done":"A"},{"object":"t"},{"invalidate":1},
//             {"header":[1,3]},{"footer":[2,5]}],
//    "today":"2012-05-16","locale":"en_US"}
//   → [{"current","history","canGoBack","canGoForward","loading","posted",
//       "calls":["load A","invalidate B","new A t"], "object"|"header"|"footer"}]
//
// A source answers "ready" (default true) to every load, makes an object for
// each id of "ids", and gives a header or footer only when it has that key
// (a page it does not list, or lists as null, has none). A name no source
// describes is a source with the defaults. "root" and "push" may carry a
// "layout" (layout file text) instead of an empty one. "back" and "forward"
// go that many steps. "done" is the source's loading-finished notice.
// "object" asks for the object of a region with that id and answers its
// serial (objects are numbered from 1 as the sources make them) or null.
// "current" is null with no current record; "posted" counts "ReportChanged".
// The footer's date is "today" (default: the real one) in the short style of
// "locale" (default: the current one).
#include "ProbeLocale.h"
#include "ProbeRegistry.h"

#include "QVTReportCoordinator.h"
#include "QVTReportLayout.h"
#include "QVTReportObject.h"

#include "locale/Locale.h"
#include "notifications/NotificationCenter.h"

#include <QJsonArray>

#include <map>

namespace MIRVO_PROBE_FILE_ID {

// What every scripted source shares: the calls of the current step and the
// serials of the objects made.
struct Script
{
    // Emptied at the start of each step, so an answer lists the calls of its own step and none
    // from earlier ones.
    QStringList calls;
    // One counter for all the sources together: if A makes an object and then B makes one, they
    // get 1 and 2. It is raised before use, so 0 is never given out.
    int lastSerial = 0;
    // Keyed by bare address, which identifies an object only while it is alive. A freed object's
    // address could be reused and would then carry over the wrong serial, so the sources hold on
    // to what they make.
    std::map<const QVTReportObject *, int> serials;
};

using PageTexts = std::optional<std::map<qsizetype, std::optional<QString>>>;

// Stands in for a real data source: it writes down what the coordinator asks of it and answers
// from fixed values that readSources fills in. Sources share one Script by reference, so their
// calls land in one list in the order they were made, whichever source was asked.
class ScriptedSource : public QVTReportCoordinatorDataSource
{
public:
    ScriptedSource(QString name, Script &script) : name(std::move(name)), m_script(script) {}

    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        // Only noted. Invalidation changes nothing in the source, which goes on answering "ready"
        // as before.
        m_script.calls << QStringLiteral("invalidate ") + name;
    }
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        // The answer is the same on each load. A source with "ready" false stays so even after a
        // "done" step, which goes to the coordinator and leaves the source as it was.
        m_script.calls << QStringLiteral("load ") + name;
        return ready;
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &,
                                                                           const QString &id) override
    {
        // Noted before the id is looked up, so a request for an id the source does not list still
        // shows in "calls", although it answers null and uses up no serial.
        m_script.calls << QStringLiteral("new %1 %2").arg(name, id);
        if (!ids.contains(id))
            return nullptr;
        auto object = std::make_shared<QVTReportObject>(id);
        m_script.serials[object.get()] = ++m_script.lastSerial;
        m_made.push_back(object); // keeps each address, and so each serial, unique
        return object;
    }
    // Having the key at all is what counts: "header":{} makes this true with no text for any page,
    // while a source without the key says it does not respond.
    bool respondsToHeaderForPageNumber() const override { return headers.has_value(); }
    std::optional<QVTAttributedString> reportCoordinatorHeaderForPageNumber(QVTReportCoordinator &, qsizetype page,
                                                                             qsizetype) override
    {
        // Needs respondsToHeaderForPageNumber to be true, because textFor reads the map without
        // checking that there is one. The footer keeps the same rule.
        return textFor(headers, page);
    }
    bool respondsToFooterForPageNumber() const override { return footers.has_value(); }
    std::optional<QVTAttributedString> reportCoordinatorFooterForPageNumber(QVTReportCoordinator &, qsizetype page,
                                                                             qsizetype) override
    {
        return textFor(footers, page);
    }

    QString name;
    bool ready = true;
    QStringList ids;
    // Two layers of absence: no map means that the source has no such key, and a page without text
    // inside the map is one the request listed as null.
    PageTexts headers;
    PageTexts footers;

private:
    static std::optional<QVTAttributedString> textFor(const PageTexts &texts, qsizetype page)
    {
        const auto text = texts->find(page);
        // A page that is not listed and a page listed as null come out alike, as no text. An empty
        // string is still a text and is returned as one.
        if (text == texts->end() || !text->second)
            return std::nullopt;
        return QVTAttributedString{*text->second, {}, {}};
    }

    Script &m_script;
    std::vector<std::shared_ptr<QVTReportObject>> m_made;
};

// The outer optional is empty for a malformed request, with the error set. The inner one is empty
// when the key is missing, which is allowed. Callers must test the outer one before they take the
// inner.
std::optional<PageTexts> readPageTexts(const QJsonObject &description, const QString &key, mirvo::Error *error)
{
    // Tests for the key and not its value, so "header":null is not taken as a missing key: it
    // fails the object check below.
    if (!description.contains(key))
        return PageTexts();
    const QJsonValue value = description.value(key);
    if (!value.isObject()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must map page numbers to texts or null").arg(key)));
        return std::nullopt;
    }
    std::map<qsizetype, std::optional<QString>> texts;
    const QJsonObject pages = value.toObject();
    for (auto page = pages.begin(); page != pages.end(); ++page) {
        bool isNumber = false;
        // JSON keys are strings, so "3" is turned into page 3 here, and a key such as "x" fails
        // the whole request instead of being skipped.
        const qsizetype number = page.key().toLongLong(&isNumber);
        if (!isNumber || !(page.value().isString() || page.value().isNull())) {
            mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must map page numbers to texts or null").arg(key)));
            return std::nullopt;
        }
        texts[number] = page.value().isNull() ? std::nullopt : std::optional<QString>(page.value().toString());
    }
    return PageTexts(std::move(texts));
}

// No "sources" key gives an empty map, not a failure, since sourceNamed makes sources with the
// defaults on demand. An empty optional means that the error has been set. The sources keep a
// reference to the script, which must outlive them.
std::optional<std::map<QString, std::shared_ptr<ScriptedSource>>> readSources(const QJsonObject &request, Script &script,
                                                                               mirvo::Error *error)
{
    std::map<QString, std::shared_ptr<ScriptedSource>> sources;
    const QJsonValue value = request.value(QStringLiteral("sources"));
    if (value.isUndefined())
        return sources;
    if (!value.isObject()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"sources\" must be an object")));
        return std::nullopt;
    }
    const QJsonObject all = value.toObject();
    for (auto entry = all.begin(); entry != all.end(); ++entry) {
        if (!entry.value().isObject()) {
            mirvo::setError(error, probeMalformed(QStringLiteral("Source \"%1\" must be an object").arg(entry.key())));
            return std::nullopt;
        }
        const QJsonObject description = entry.value().toObject();
        auto source = std::make_shared<ScriptedSource>(entry.key(), script);
        const QJsonValue ready = description.value(QStringLiteral("ready"));
        const QJsonValue ids = description.value(QStringLiteral("ids"));
        // Types are checked before the values are read, because toBool(true) and toArray would
        // quietly turn a wrong type into the default: "ready":"no" would count as true.
        if (!(ready.isUndefined() || ready.isBool()) || !(ids.isUndefined() || ids.isArray())) {
            mirvo::setError(error, probeMalformed(QStringLiteral("Source \"%1\": \"ready\" is a boolean, \"ids\" a list")
                                                      .arg(entry.key())));
            return std::nullopt;
        }
        source->ready = ready.toBool(true);
        for (const QJsonValue &id : ids.toArray()) {
            if (!id.isString()) {
                mirvo::setError(error, probeMalformed(QStringLiteral("\"ids\" must hold strings")));
                return std::nullopt;
            }
            source->ids << id.toString();
        }
        std::optional<PageTexts> headers = readPageTexts(description, QStringLiteral("header"), error);
        std::optional<PageTexts> footers = readPageTexts(description, QStringLiteral("footer"), error);
        // Looks at the outer optionals, so this stops for malformed texts and not for a source
        // that simply lacks a header or footer.
        if (!headers || !footers)
            return std::nullopt;
        source->headers = std::move(*headers);
        source->footers = std::move(*footers);
        sources[entry.key()] = std::move(source);
    }
    return sources;
}

// A count of a "back" or "forward" step: a number, or true for one.
std::optional<int> stepCount(const QJsonValue &value)
{
    // False is accepted too and means no move at all; the step still gets its answer.
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    // toInt gives 0 for a number that is not whole, so the comparison rejects fractions: 2.5 is
    // compared with 0 and fails, while 3 is compared with 3 and passes. The limit of 1000 bounds
    // the loop that uses the count.
    if (value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= 1000
        && value.toDouble() == double(value.toInt()))
        return value.toInt();
    return std::nullopt;
}

std::optional<std::pair<qsizetype, qsizetype>> pagePair(const QJsonValue &value)
{
    // toArray gives an empty list for anything that is not an array, so reading the pair before
    // the type check does no harm. The size is tested before the elements are touched.
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
        return std::nullopt;
    return std::pair<qsizetype, qsizetype>(pair[0].toInteger(), pair[1].toInteger());
}

// Only the plain text goes into the answer; attributes of the string are dropped.
QJsonValue textOrNull(const std::optional<QVTAttributedString> &text)
{
    return text ? QJsonValue(text->text) : QJsonValue(QJsonValue::Null);
}

ProbeResult reportCoordinatorOp(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> locale = probeOptionalString(request, "locale", &error);
    const std::optional<QString> todayText = probeOptionalString(request, "today", &error);
    // An empty optional can mean either a missing key or a bad value, so the error is what tells
    // them apart. It must be looked at before the values are used.
    if (error)
        return ProbeResult::fail(error);
    if (locale && !isProbeLocaleIdentifier(*locale))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"locale\" is not a locale identifier")));
    const QDate today = todayText ? probeDateAlone(*todayText) : QDate::currentDate();
    if (!today.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"today\" must be a date (yyyy-MM-dd)")));
    const QJsonValue steps = request.value(QStringLiteral("steps"));
    if (!steps.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be a list of steps")));

    // Declared before the sources and the coordinator, and so destroyed after them, since each
    // source writes into it by reference.
    Script script;
    std::optional<std::map<QString, std::shared_ptr<ScriptedSource>>> sources = readSources(request, script, &error);
    if (!sources)
        return ProbeResult::fail(error);
    // Asking twice for a name gives the same source, so pushing A after B and A again shares one
    // set of ids and texts. Looking up an unknown name inserts an empty pointer, which is filled
    // at once, so the map never keeps a null.
    auto sourceNamed = [&](const QString &name) {
        std::shared_ptr<ScriptedSource> &source = (*sources)[name];
        if (!source)
            source = std::make_shared<ScriptedSource>(name, script);
        return source;
    };

    // Set up before the coordinator is made and destroyed after it, so the chosen locale covers
    // the whole run of the steps.
    const ProbeLocaleScope scope(locale);
    QVTReportCoordinator coordinator;
    // A fixed reading, noon of the chosen day, keeps the footer's date the same for all the steps
    // even if the run crosses midnight.
    coordinator.setClock([today] { return QDateTime(today, QTime(12, 0)); });
    int posted = 0;
    // The observer writes to the local counter by reference. The token is declared after both the
    // counter and the coordinator, so it goes first when the function ends.
    const mirvo::ObserverToken posts = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTReportCoordinator::kReportChangedNotification), &coordinator,
        [&posted](const mirvo::Notification &) { ++posted; });

    QJsonArray answers;
    // The steps share one coordinator, so each starts from the state its predecessor left. A
    // malformed step fails the whole request, and the answers gathered so far are dropped.
    for (const QJsonValue &stepValue : steps.toArray()) {
        if (!stepValue.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("Each step must be an object")));
        const QJsonObject step = stepValue.toObject();
        script.calls.clear();
        posted = 0;
        QJsonObject answer;

        // Without a "layout" the step gets an empty layout. On failure it sets the outer error and
        // returns false, so the caller must return that error.
        auto layoutOfStep = [&](std::unique_ptr<QVTReportLayout> *layout) {
            const QJsonValue xml = step.value(QStringLiteral("layout"));
            if (xml.isUndefined()) {
                *layout = std::make_unique<QVTReportLayout>();
                return true;
            }
            if (!xml.isString()) {
                error = probeMalformed(QStringLiteral("\"layout\" must be layout file text"));
                return false;
            }
            *layout = QVTReportLayout::reportLayoutWithData(xml.toString().toUtf8(), &error);
            return *layout != nullptr;
        };
        auto nameOf = [&](const char *key, QString *name) {
            const QJsonValue value = step.value(QLatin1String(key));
            if (!value.isString()) {
                error = probeMalformed(QStringLiteral("\"%1\" must name a source").arg(QLatin1String(key)));
                return false;
            }
            *name = value.toString();
            return true;
        };

        QString name;
        std::unique_ptr<QVTReportLayout> layout;
        // The first key that matches in this chain decides the step: one with both "root" and
        // "push" is a root step, and its other keys are ignored.
        if (step.contains(QStringLiteral("root")) || step.contains(QStringLiteral("push"))) {
            const bool root = step.contains(QStringLiteral("root"));
            if (!nameOf(root ? "root" : "push", &name) || !layoutOfStep(&layout))
                return ProbeResult::fail(error);
            if (root)
                coordinator.setRootReportLayout(std::move(layout), sourceNamed(name));
            else
                coordinator.pushReportLayout(std::move(layout), sourceNamed(name));
        } else if (step.contains(QStringLiteral("back")) || step.contains(QStringLiteral("forward"))) {
            const bool back = step.contains(QStringLiteral("back"));
            const std::optional<int> count = stepCount(step.value(back ? QStringLiteral("back") : QStringLiteral("forward")));
            if (!count)
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"back\" and \"forward\" take a count")));
            // Moves one record at a time, so "posted" and "calls" add up what all the moves of the
            // step caused.
            for (int i = 0; i < *count; ++i)
                back ? coordinator.goBack() : coordinator.goForward();
        } else if (step.contains(QStringLiteral("index"))) {
            const QJsonValue index = step.value(QStringLiteral("index"));
            // toInteger(-1) gives -1 for a number that is not whole, so 1.5 is refused along with
            // negative numbers. There is no upper check, so an index past the history goes to the
            // coordinator as it is.
            if (!(index.isNull() || (index.isDouble() && index.toInteger(-1) >= 0)))
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"index\" is a record index or null")));
            coordinator.setCurrentReportIndex(index.isNull() ? QVTReportCoordinator::kNotFound
                                                             : quint64(index.toInteger()));
        } else if (step.contains(QStringLiteral("reload"))) {
            // The key alone triggers this; its value is not read. The same holds for "invalidate".
            coordinator.invalidateReportsData();
        } else if (step.contains(QStringLiteral("invalidate"))) {
            coordinator.invalidateLayout();
        } else if (step.contains(QStringLiteral("done"))) {
            if (!nameOf("done", &name))
                return ProbeResult::fail(error);
            // The name need not be in the history. An unknown one makes a new source, which shows
            // how the coordinator takes a notice from a source it does not hold.
            coordinator.doneLoadingReportDataForDataSource(*sourceNamed(name));
        } else if (step.contains(QStringLiteral("object"))) {
            if (!nameOf("object", &name))
                return ProbeResult::fail(error);
            const QVTReportObjectRegion region(name);
            const std::shared_ptr<QVTReportObject> object = coordinator.reportObjectForRegion(region);
            // Finds the serial by address, so the same number in two steps means that the
            // coordinator handed out the same object again, and a higher one that a source made a
            // new object.
            answer.insert(QStringLiteral("object"),
                          object ? QJsonValue(script.serials[object.get()]) : QJsonValue(QJsonValue::Null));
        } else if (step.contains(QStringLiteral("header")) || step.contains(QStringLiteral("footer"))) {
            const bool header = step.contains(QStringLiteral("header"));
            const QString key = header ? QStringLiteral("header") : QStringLiteral("footer");
            const auto pages = pagePair(step.value(key));
            if (!pages)
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"%1\" takes [page, last page]").arg(key)));
            answer.insert(key, textOrNull(header ? coordinator.reportHeaderForPageNumber(pages->first, pages->second)
                                                 : coordinator.reportFooterForPageNumber(pages->first, pages->second)));
        } else {
            return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown step")));
        }

        QJsonArray history;
        // The cast holds because the sources given to the coordinator here all come from
        // sourceNamed, which makes nothing but ScriptedSource.
        for (const QVTReportCoordinatorLayoutRecord &record : coordinator.reportData())
            history.append(static_cast<const ScriptedSource *>(record.dataSource())->name);
        const quint64 current = coordinator.currentReportIndex();
        // The marker for no record is compared while the index is still unsigned, before the
        // conversion to the signed number that JSON takes.
        answer.insert(QStringLiteral("current"), current == QVTReportCoordinator::kNotFound
                                                     ? QJsonValue(QJsonValue::Null)
                                                     : QJsonValue(qint64(current)));
        answer.insert(QStringLiteral("history"), history);
        answer.insert(QStringLiteral("canGoBack"), coordinator.canGoBack());
        answer.insert(QStringLiteral("canGoForward"), coordinator.canGoForward());
        answer.insert(QStringLiteral("loading"), coordinator.loadingData());
        answer.insert(QStringLiteral("posted"), posted);
        // Read after the coordinator's getters above, so a call to a source that one of them
        // caused would be listed too.
        answer.insert(QStringLiteral("calls"), QJsonArray::fromStringList(script.calls));
        answers.append(answer);
    }
    return ProbeResult::ok(answers);
}

} // namespace

MIRVO_PROBE_OP("report.coordinator", reportCoordinatorOp);
