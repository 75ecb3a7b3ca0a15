/*
 * Reads a report layout from a URL or from bytes by making the new layout the delegate of an XML
 * parser. The URL entry point loads the bytes and hands them to the data one. As elements start,
 * the layout takes its own attributes from the root and passes the parser on to a new region for
 * each region element it sees. Failures come back as null with the error set.
 */
#include "QVTReportLayout.h"

#include "primary/QVTAccountModelErrors.h"

#include <QFile>

namespace {

constexpr auto kCocoaErrorDomain = "NSCocoaErrorDomain";
constexpr int kFileReadUnknownError = 256;
constexpr int kFileReadNoSuchFileError = 260;

} // namespace

std::optional<bool> qvtReportLayoutBoolWord(const QString &text)
{
    if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QVTReportLayout::QVTReportLayout() = default;

QVTReportLayout::~QVTReportLayout() = default;

std::unique_ptr<QVTReportLayout> QVTReportLayout::reportLayoutWithContentsOfURL(const QUrl &url, mirvo::Error *error)
{
    // The shipped layouts are resources of the application (qrc:/…).
    const QString path = url.isLocalFile()                          ? url.toLocalFile()
                         : url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
                                                                 : QString();
    QFile file(path);
    // An empty path, which a scheme other than file or qrc gives, is reported as a missing file; a
    // file that exists but cannot be opened gets the unknown read error.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        const bool missing = path.isEmpty() || !file.exists();
        mirvo::setError(error, mirvo::Error(QString::fromLatin1(kCocoaErrorDomain),
                                            missing ? kFileReadNoSuchFileError : kFileReadUnknownError,
                                            qvtLocalizedString(QStringLiteral("The layout file “%1” could not be read."))
                                                .arg(path.isEmpty() ? url.toString() : url.fileName())));
        return nullptr;
    }
    return reportLayoutWithData(file.readAll(), error);
}

std::unique_ptr<QVTReportLayout> QVTReportLayout::reportLayoutWithData(const QByteArray &data, mirvo::Error *error)
{
    auto layout = std::make_unique<QVTReportLayout>();
    mirvo::XMLParser parser(data);
    parser.setDelegate(layout.get());
    if (!parser.parse()) {
        mirvo::setError(error, parser.parserError());
        // Returning here destroys the layout along with the regions read before the error.
        return nullptr;
    }
    return layout;
}

QVTReportObjectRegion *QVTReportLayout::addRegion(std::unique_ptr<QVTReportObjectRegion> region)
{
    region->setSuperregion(nullptr);
    region->setReportLayout(this);
    m_regions.push_back(std::move(region));
    // The region itself stays in place when the list grows, so this pointer can serve as the
    // parser's delegate.
    return m_regions.back().get();
}

void QVTReportLayout::didStartElement(mirvo::XMLParser &parser, const QString &name,
                                      const QMap<QString, QString> &attributes)
{
    if (name == QLatin1String("report_layout")) {
        // A missing or unknown word leaves the orientation as it was, portrait by default.
        if (const std::optional<bool> landscape = qvtReportLayoutBoolWord(attributes.value(QStringLiteral("landscape"))))
            m_landscape = *landscape;
        const auto id = attributes.constFind(QStringLiteral("layout_id"));
        // An id that is present but empty is kept as an empty string, distinct from none.
        m_reportLayoutId = id != attributes.cend() ? std::optional<QString>(*id) : std::nullopt;
    } else if (name == QLatin1String("region")) {
        auto region = std::make_unique<QVTReportObjectRegion>(attributes.value(QStringLiteral("object_id")));
        parser.setDelegate(addRegion(std::move(region)));
    }
}
