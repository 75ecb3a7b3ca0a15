// The securities view without a widget: a security's graph data and its
// quote page.
//   {"op":"doc.securityGraph","path":"…","security":"<symbol or id>"}
//       → {"points":[[open,close,high,low],…],"max","min","sections":[["May 2012",3]],
//          "firstDate","lastDate"}
//   {"op":"security.quotePage","name":"A&B","base":"http://h"} → {"url"}
// Points as graph.layout takes them (a missing price is 0); month names in
// English; dates ISO in UTC, null for a history of fewer than two prices.
// Without "base" the quote page is on the site of the user default
// "QuotePageURL".
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTSecuritiesViewGraphData.h"
#include "QVTSecurityQuotePage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSecurity.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

// The symbol wins: the id lookup runs only when no security has that symbol, so text that is one
// security's symbol and another's id gives the first. The result is null when both lookups fail,
// and the caller must test for that.
QVTSecurity *securityViewSecurityNamed(ProbeDocument &document, const QString &name)
{
    if (QVTSecurity *bySymbol = QVTSecurity::securityWithSymbol(name, document.context()))
        return bySymbol;
    return document->securityForId(name);
}

// An empty optional becomes JSON null, not empty text. Converting to UTC can move the day:
// midnight on 1 May at +02:00 is written as 30 April, 22:00.
QJsonValue securityViewDate(const std::optional<QDateTime> &date)
{
    return date ? QJsonValue(date->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

// Only reads the document, so it ends with close() and a plain answer instead of the saving kind.
ProbeResult docSecurityGraph(const QJsonObject &request)
{
    mirvo::Error error;
    const auto name = probeRequiredString(request, "security", &error);
    if (!name)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTSecurity *security = securityViewSecurityNamed(document, *name);
    if (!security)
        return ProbeResult::fail(probeMalformed(QStringLiteral("no security \"%1\"").arg(*name)));

    QVTSecuritiesViewGraphData data;
    // The locale is fixed so that section titles such as "May 2012" don't change with the
    // machine's language settings.
    data.setPrices(security->orderedSecurityPrices(), document->packageCalendar(),
                   QLocale(QLocale::English, QLocale::UnitedStates));
    QJsonArray points;
    // The order is open, close, high, low, not the more familiar open, high, low, close; a reader
    // of the array relies on these positions.
    for (const QVTHiLoCloseDataPoint &point : data.dataPoints())
        points.append(QJsonArray{point.open, point.close, point.high, point.low});
    QJsonArray sections;
    for (const QVTHiLoCloseGraphSectionInfo &section : data.sections())
        sections.append(QJsonArray{section.sectionTitle(), double(section.range().length)});
    const QJsonObject answer{{"points", points},
                             {"max", data.maxValue()},
                             {"min", data.minValue()},
                             {"sections", sections},
                             {"firstDate", securityViewDate(data.firstHistoricalDate())},
                             {"lastDate", securityViewDate(data.lastHistoricalDate())}};
    // The answer already holds its own numbers and text, so nothing in it depends on the document
    // once that is closed.
    document.close();
    return ProbeResult::ok(answer);
}

// Works from the request alone and opens no document.
ProbeResult securityQuotePage(const QJsonObject &request)
{
    mirvo::Error error;
    const auto name = probeRequiredString(request, "name", &error);
    const auto base = probeOptionalString(request, "base", &error);
    // An empty "base" may mean that it was left out or that it was unreadable; only the error
    // tells the two apart, so it is tested besides the name.
    if (!name || error)
        return ProbeResult::fail(error);
    // The argument of value_or is evaluated even when "base" is given, so quotePageBase() runs on
    // each call that gets here.
    const QUrl url = QVTSecurityQuotePage::quotePageURL(base.value_or(QVTSecurityQuotePage::quotePageBase()), *name);
    if (url.isEmpty())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"base\" must be an absolute http or https address")));
    // FullyEncoded keeps percent escapes in the text, so the answer is the address as it would be
    // requested, not a form prettified for display.
    return ProbeResult::ok(QJsonObject{{"url", url.toString(QUrl::FullyEncoded)}});
}

} // namespace

MIRVO_PROBE_OP("doc.securityGraph", docSecurityGraph);
MIRVO_PROBE_OP("security.quotePage", securityQuotePage);
