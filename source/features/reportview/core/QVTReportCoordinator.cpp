/*
 * Keeps a history of report layouts with their data sources and shows one at a time. Pushes and
 * moves back or forward go through setCurrentReportIndex, which empties the object cache and calls
 * reportChanged; that asks the current source to load and posts the notification. A source still
 * computing answers later through doneLoadingReportDataForDataSource, which posts again. Report
 * objects are cached by region id alone, so the cache holds for one layout and must be emptied
 * before another is shown.
 */
#include "QVTReportCoordinator.h"

#include "QVTReportObject.h"
#include "QVTReportStyle.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"

namespace {

// A localized format with Cocoa-style conversions: "%@" and "%d" (also
// "%ld", "%lu" and numbered, "%2$d") take the next or the numbered argument,
// "%%" is a percent sign. Arguments are already text; what is substituted is
// never read again, so a date holding "%d" stays as it is.
QString formatWithArguments(const QString &format, const QStringList &arguments)
{
    // One pass from left to right that writes to a separate string. With arguments A, B, C, "%@
    // %d" gives "A B", while "%2$d %@" gives "B A": a numbered conversion does not advance `next`.
    QString result;
    result.reserve(format.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 == format.size()) {
            result += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i = j;
            continue;
        }
        qsizetype position = -1;
        qsizetype k = j;
        while (k < format.size() && format.at(k).isDigit())
            ++k;
        // Digits count only when a '$' follows: "%2$d" gives position 1, since the numbers start
        // at one, while "%5d" leaves j on the 5, matches no conversion and comes out unchanged.
        if (k > j && k < format.size() && format.at(k) == QLatin1Char('$')) {
            position = format.mid(j, k - j).toLongLong() - 1;
            j = k + 1;
        }
        while (j < format.size() && (format.at(j) == QLatin1Char('l') || format.at(j) == QLatin1Char('q')))
            ++j;
        if (j < format.size()
            && (format.at(j) == QLatin1Char('@') || format.at(j) == QLatin1Char('d') || format.at(j) == QLatin1Char('u')
                || format.at(j) == QLatin1Char('i'))) {
            const qsizetype index = position >= 0 ? position : next++;
            // A number past the last argument gives an empty string from value(), not an
            // out-of-range access.
            result += arguments.value(index);
            i = j;
            continue;
        }
        // For an unknown conversion only the percent sign is copied here; the loop then copies
        // what follows it as plain text.
        result += c;
    }
    return result;
}

} // namespace

QVTReportCoordinator::QVTReportCoordinator(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
}

QVTReportCoordinator::~QVTReportCoordinator()
{
    // Objects a data source still holds must not point back at us.
    for (const auto &[id, object] : m_reportObjects)
        object->setReportCoordinator(nullptr);
}

void QVTReportCoordinator::setRootReportLayout(std::unique_ptr<QVTReportLayout> layout,
                                               std::shared_ptr<QVTReportCoordinatorDataSource> dataSource)
{
    invalidateLayout();
    m_reportData.clear();
    // The reset makes the push count as a change of index. With an old index of 0 left in place,
    // setCurrentReportIndex(0) would see no difference and would neither load nor announce the new
    // root.
    m_currentReport = kNotFound;
    pushReportLayout(std::move(layout), std::move(dataSource));
}

void QVTReportCoordinator::pushReportLayout(std::unique_ptr<QVTReportLayout> layout,
                                            std::shared_ptr<QVTReportCoordinatorDataSource> dataSource)
{
    invalidateLayout();
    // With no current record, kNotFound + 1 lies beyond any count: nothing goes.
    if (m_currentReport + 1 < m_reportData.size())
        m_reportData.erase(m_reportData.begin() + qsizetype(m_currentReport + 1), m_reportData.end());
    // With records 0, 1, 2 and current 0, records 1 and 2 are gone by now and the new one gets
    // index 1. It differs from the current index, so setCurrentReportIndex loads it.
    m_reportData.emplace_back(std::move(layout), std::move(dataSource));
    setCurrentReportIndex(m_reportData.size() - 1);
}

bool QVTReportCoordinator::canGoBack() const
{
    // No record is no place to go back from.
    return m_currentReport != 0 && currentLayoutRecord() != nullptr;
}

bool QVTReportCoordinator::canGoForward() const
{
    // kNotFound is the largest signed value held in an unsigned type, so adding one does not wrap
    // to 0 and the test is false without a current record.
    return m_currentReport + 1 < m_reportData.size();
}

void QVTReportCoordinator::goBack()
{
    if (canGoBack())
        setCurrentReportIndex(m_currentReport - 1);
}

void QVTReportCoordinator::goForward()
{
    if (canGoForward())
        setCurrentReportIndex(m_currentReport + 1);
}

void QVTReportCoordinator::setCurrentReportIndex(quint64 index)
{
    Q_EMIT canGoForwardAboutToChange();
    Q_EMIT canGoBackAboutToChange();
    // kNotFound passes through as the choice of no record; another index past the end is clamped,
    // so 9 with three records becomes 2.
    if (index != kNotFound && index >= m_reportData.size())
        index = m_reportData.empty() ? kNotFound : m_reportData.size() - 1;
    if (index != m_currentReport) {
        // The index moves first because reportChanged finds the source to load through it. Asking
        // for the index already current skips this block, so nothing is loaded again.
        m_currentReport = index;
        invalidateLayout();
        reportChanged();
    }
    Q_EMIT canGoBackChanged(canGoBack());
    Q_EMIT canGoForwardChanged(canGoForward());
}

const QVTReportCoordinatorLayoutRecord *QVTReportCoordinator::currentLayoutRecord() const
{
    // kNotFound fails this test like any index past the end. The pointer leads into m_reportData,
    // so it must not be kept across a push or a new root.
    return m_currentReport < m_reportData.size() ? &m_reportData[m_currentReport] : nullptr;
}

QVTReportCoordinatorDataSource *QVTReportCoordinator::dataSource() const
{
    const QVTReportCoordinatorLayoutRecord *record = currentLayoutRecord();
    return record ? record->dataSource() : nullptr;
}

QVTReportLayout *QVTReportCoordinator::reportLayout() const
{
    const QVTReportCoordinatorLayoutRecord *record = currentLayoutRecord();
    return record ? record->reportLayout() : nullptr;
}

int QVTReportCoordinator::orientation() const
{
    const QVTReportLayout *layout = reportLayout();
    return layout && layout->landscape() ? 1 : 0;
}

const QVTReportObjectRegion::Regions &QVTReportCoordinator::reportRegions() const
{
    static const QVTReportObjectRegion::Regions none;
    const QVTReportLayout *layout = reportLayout();
    return layout ? layout->regions() : none;
}

std::shared_ptr<QVTReportObject> QVTReportCoordinator::reportObjectForRegion(const QVTReportObjectRegion &region)
{
    const QString &id = region.reportObjectId();
    // A cached object keeps the expanse and layoutHorizontal value of the region that first asked
    // for it; another region with the same id gets it unchanged.
    if (const auto cached = m_reportObjects.find(id); cached != m_reportObjects.end())
        return cached->second;
    QVTReportCoordinatorDataSource *source = dataSource();
    if (!source)
        return nullptr;
    std::shared_ptr<QVTReportObject> object = source->reportCoordinatorNewReportObjectForId(*this, id);
    if (!object)
        return nullptr;
    object->setReportCoordinator(this);
    if (!object->reportStyle())
        object->setReportStyle(reportStyle());
    object->setExpanse(region.expanse());
    object->setLayoutHorizontal(region.layoutHorizontal());
    m_reportObjects.emplace(id, object);
    return object;
}

std::optional<QVTAttributedString> QVTReportCoordinator::reportHeaderForPageNumber(qsizetype pageNumber,
                                                                                    qsizetype lastPageNumber)
{
    QVTReportCoordinatorDataSource *source = dataSource();
    if (source && source->respondsToHeaderForPageNumber())
        return source->reportCoordinatorHeaderForPageNumber(*this, pageNumber, lastPageNumber);
    return std::nullopt;
}

std::optional<QVTAttributedString> QVTReportCoordinator::reportFooterForPageNumber(qsizetype pageNumber,
                                                                                    qsizetype lastPageNumber)
{
    QVTReportCoordinatorDataSource *source = dataSource();
    // A source that responds but answers none for a page gets none here either; the default is for
    // sources that do not respond.
    if (source && source->respondsToFooterForPageNumber())
        return source->reportCoordinatorFooterForPageNumber(*this, pageNumber, lastPageNumber);
    return defaultFooter(pageNumber, lastPageNumber);
}

QVTAttributedString QVTReportCoordinator::defaultFooter(qsizetype pageNumber, qsizetype lastPageNumber)
{
    if (!m_footerDates) {
        m_footerDates.emplace();
        m_footerDates->setDateStyle(mirvo::DateFormatter::Style::Short);
        m_footerDates->setTimeStyle(mirvo::DateFormatter::Style::None);
    }
    const QString format = qvtLocalizedString(QStringLiteral("Prepared with Mirvo on %@\tPage %d of %d"));
    // The arguments are the date, the page and the last page, in that order. A translation that
    // needs another order uses numbered conversions, such as "%3$d" for the last page.
    const QString text = formatWithArguments(
        format, {m_footerDates->format(m_clock()), QString::number(pageNumber), QString::number(lastPageNumber)});
    return reportStyle()->reportPageHeaderAttribedStringFromString(text);
}

const std::shared_ptr<QVTReportStyle> &QVTReportCoordinator::reportStyle()
{
    if (!m_reportStyle)
        m_reportStyle = std::make_shared<QVTReportStyle>();
    return m_reportStyle;
}

void QVTReportCoordinator::invalidateLayout()
{
    // An object may call back into us as it forgets its pieces.
    const auto objects = std::exchange(m_reportObjects, {});
    for (const auto &[id, object] : objects)
        object->invalidateLayout();
    // A click on one of them may be what pushed the drill-down: they live
    // until control is back in the event loop.
    if (!objects.empty())
        QMetaObject::invokeMethod(this, [kept = objects] { Q_UNUSED(kept); }, Qt::QueuedConnection);
}

void QVTReportCoordinator::invalidateReportsData()
{
    // Dropping is finished before the load starts; otherwise a source shared by several records
    // could be told to drop the data it had just begun to load.
    dropReportsData();
    reportChanged();
}

void QVTReportCoordinator::dropReportsData()
{
    invalidateLayout();
    // By index: a source told to drop its data cannot pull a record away
    // from under the loop.
    for (std::size_t i = 0; i < m_reportData.size(); ++i) {
        const QVTReportCoordinatorLayoutRecord &record = m_reportData[i];
        // The copy keeps the source alive through the call. A source shared by two records is
        // called once for each, with that record's layout id.
        const std::shared_ptr<QVTReportCoordinatorDataSource> source = record.sharedDataSource();
        if (source)
            source->reportCoordinatorLoaderInvalidateDataForReport(*this, record.reportLayoutId());
    }
}

void QVTReportCoordinator::reportChanged()
{
    const QVTReportCoordinatorLayoutRecord *record = currentLayoutRecord();
    // Nothing shown, or nothing to fill it: nothing to wait for.
    const std::shared_ptr<QVTReportCoordinatorDataSource> source = record ? record->sharedDataSource() : nullptr;
    if (source) {
        m_requestingLoad = true;
        m_doneWhileRequesting = false;
        const bool ready = source->reportCoordinatorLoaderLoadDataForReport(*this, record->reportLayoutId());
        m_requestingLoad = false;
        // If the source answers false but reported its end during the call, m_doneWhileRequesting
        // is true and m_loadingData ends up false.
        m_loadingData = !(ready || m_doneWhileRequesting);
    } else {
        m_loadingData = false;
    }
    // Posted after m_loadingData is settled, so an observer reading loadingData() gets the state
    // of this request.
    postReportChanged();
}

void QVTReportCoordinator::doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource)
{
    // A source left behind by a move may finish late. Its notice can be dropped, since
    // setCurrentReportIndex asks it again when its record becomes current.
    if (&dataSource != this->dataSource())
        return;
    if (m_requestingLoad) {
        // Done before it answered: the answer's announcement covers it.
        m_doneWhileRequesting = true;
        return;
    }
    m_loadingData = false;
    postReportChanged();
}

void QVTReportCoordinator::postReportChanged() const
{
    mirvo::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(kReportChangedNotification),
                                                                    this);
}
