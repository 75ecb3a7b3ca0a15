/*
 * Builds a tree of layout regions from XML elements and fills their typed properties. The region
 * that is the parser's delegate receives the events: a nested region element becomes its child and
 * the new delegate, and the closing tag passes control back up, at the root to the layout. A
 * param's attributes become one QVariant in paramValue, which setLayoutProperty converts to the
 * type of the named field. The layout pointer is handed down the tree, since the root needs it
 * when its element closes.
 */
#include "QVTReportObjectRegion.h"

#include "QVTReportLayout.h"

#include <QLoggingCategory>

#include <charconv>
#include <cmath>

Q_LOGGING_CATEGORY(qvtReportLayoutLog, "mirvo.reports.layout")

namespace {

const QString kRegionElement = QStringLiteral("region");
const QString kParamElement = QStringLiteral("param");

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The number `text` begins with, in the C locale; nullopt when it does not
// begin with one. `whole` asks for the text to be nothing but the number.
std::optional<double> leadingNumber(const QString &text, bool whole)
{
    QByteArray bytes = text.toUtf8();
    qsizetype start = 0;
    while (start < bytes.size() && isBlank(QLatin1Char(bytes.at(start))))
        ++start;
    qsizetype end = bytes.size();
    if (whole) {
        while (end > start && isBlank(QLatin1Char(bytes.at(end - 1))))
            --end;
    }
    // from_chars takes no plus sign; a minus it reads itself.
    if (start < end && bytes.at(start) == '+' && (start + 1 == end || bytes.at(start + 1) != '-'))
        ++start;
    // A text such as "+-5" still has its plus here and therefore fails, instead of being read as
    // -5.
    const char *first = bytes.constData() + start;
    const char *last = bytes.constData() + end;
    double value = 0;
    const auto [stop, failure] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars reads "inf" and "nan" without an error, so the finite check keeps them out of the
    // measures. Empty or blank text fails through the error code.
    if (failure != std::errc() || !std::isfinite(value))
        return std::nullopt;
    // With `whole`, "12pt" is refused; without it, the same text gives 12.
    if (whole && stop != last)
        return std::nullopt;
    return value;
}

// A text given to a flag: true when, after blanks, a sign and leading
// zeros, it begins with Y, T or a digit 1 to 9.
bool boolFromText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    // Empty, blank and all-zero texts end here. Otherwise one character decides: "+01" is true by
    // its 1, while "0.5" is false because the scan stops at the point.
    if (i == text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

// Text never fails here: "12pt" gives 12 and "wide" gives 0. An invalid variant, or a type not
// listed, an int included, gives nullopt.
std::optional<double> numberValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
        return leadingNumber(value.toString(), false).value_or(0.0);
    default:
        return std::nullopt;
    }
}

// A number is true when it is not zero, negatives and fractions included. Text always yields an
// answer, so "no" is false and not a refusal.
std::optional<bool> flagValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return boolFromText(value.toString());
    default:
        return std::nullopt;
    }
}

// The value of a param element: its `string`, else its `number`, else its
// `bool`; invalid when none of them gives one.
QVariant paramValue(const QMap<QString, QString> &attributes)
{
    // Being present is enough: an empty `string` still wins over the other two attributes, and
    // later converts to 0 or false.
    const auto text = attributes.constFind(QStringLiteral("string"));
    if (text != attributes.cend())
        return *text;
    const QString number = attributes.value(QStringLiteral("number"));
    // A number that is empty or has trailing text does not end the search; `bool` is tried next.
    if (!number.isEmpty()) {
        if (const std::optional<double> value = leadingNumber(number, true))
            return *value;
    }
    const auto flag = attributes.constFind(QStringLiteral("bool"));
    if (flag != attributes.cend()) {
        if (const std::optional<bool> value = qvtReportLayoutBoolWord(*flag))
            return *value;
    }
    return {};
}

} // namespace

QVTReportObjectRegion::QVTReportObjectRegion(QString reportObjectId) : m_reportObjectId(std::move(reportObjectId)) {}

QVTReportObjectRegion::~QVTReportObjectRegion() = default;

// Recursion reaches children that were added before the layout was known; later ones get it in
// addSubregion.
void QVTReportObjectRegion::setReportLayout(QVTReportLayout *layout)
{
    m_reportLayout = layout;
    for (const auto &region : m_subregions)
        region->setReportLayout(layout);
}

// The region must not be null. This object owns it from here on, and the returned pointer stays
// valid until the child is destroyed, for example by setSubregions.
QVTReportObjectRegion *QVTReportObjectRegion::addSubregion(std::unique_ptr<QVTReportObjectRegion> region)
{
    region->setSuperregion(this);
    region->setReportLayout(m_reportLayout);
    m_subregions.push_back(std::move(region));
    return m_subregions.back().get();
}

void QVTReportObjectRegion::setSubregions(Regions regions)
{
    m_subregions.clear();
    for (auto &region : regions) {
        if (region)
            addSubregion(std::move(region));
    }
}

// With margins of 10 left and 15 right, a rect 100 wide at x 0 becomes 75 wide at x 10. Nothing is
// clamped, so margins larger than the rect give a negative size.
QRectF QVTReportObjectRegion::insetRectWithMargins(const QRectF &rect) const
{
    return QRectF(rect.x() + m_leftMargin, rect.y() + m_topMargin, rect.width() - m_leftMargin - m_rightMargin,
                  rect.height() - m_topMargin - m_bottomMargin);
}

// Returns true only when the name, compared case-sensitively, is in one of the tables and the
// value converts; otherwise the field keeps its earlier value. Ranges are not checked, so negative
// numbers are stored too.
bool QVTReportObjectRegion::setLayoutProperty(const QString &name, const QVariant &value)
{
    struct NumberProperty
    {
        const char *name;
        double QVTReportObjectRegion::*field;
    };
    struct FlagProperty
    {
        const char *name;
        bool QVTReportObjectRegion::*field;
    };
    static constexpr NumberProperty numbers[] = {
        {"width", &QVTReportObjectRegion::m_width},
        {"maxHeight", &QVTReportObjectRegion::m_maxHeight},
        {"remainingHeight", &QVTReportObjectRegion::m_remainingHeight},
        {"expanse", &QVTReportObjectRegion::m_expanse},
        {"leftMargin", &QVTReportObjectRegion::m_leftMargin},
        {"rightMargin", &QVTReportObjectRegion::m_rightMargin},
        {"topMargin", &QVTReportObjectRegion::m_topMargin},
        {"bottomMargin", &QVTReportObjectRegion::m_bottomMargin},
    };
    static constexpr FlagProperty flags[] = {
        {"constrainsHeight", &QVTReportObjectRegion::m_constrainsHeight},
        {"layoutHorizontal", &QVTReportObjectRegion::m_layoutHorizontal},
        {"repeatable", &QVTReportObjectRegion::m_repeatable},
        {"drawBackground", &QVTReportObjectRegion::m_drawBackground},
    };
    for (const NumberProperty &property : numbers) {
        if (name == QLatin1String(property.name)) {
            const std::optional<double> number = numberValue(value);
            if (number)
                this->*property.field = *number;
            return number.has_value();
        }
    }
    for (const FlagProperty &property : flags) {
        if (name == QLatin1String(property.name)) {
            const std::optional<bool> flag = flagValue(value);
            if (flag)
                this->*property.field = *flag;
            return flag.has_value();
        }
    }
    return false;
}

void QVTReportObjectRegion::didStartElement(mirvo::XMLParser &parser, const QString &name,
                                            const QMap<QString, QString> &attributes)
{
    if (name == kRegionElement) {
        auto region = std::make_unique<QVTReportObjectRegion>(attributes.value(QStringLiteral("object_id")));
        // The child joins the tree before it becomes the delegate, because its closing tag needs
        // the superregion set there to find the way back.
        parser.setDelegate(addSubregion(std::move(region)));
    } else if (name == kParamElement) {
        const QString property = attributes.value(QStringLiteral("name"));
        // A param without a name is skipped without a warning.
        if (property.isEmpty())
            return;
        // A name or value outside the format is left out rather than
        // refusing the whole layout: the rest of the report still shows.
        if (!setLayoutProperty(property, paramValue(attributes)))
            qCWarning(qvtReportLayoutLog) << "Layout param ignored:" << property << "on line" << parser.lineNumber();
    }
}

// The closing tag reaches the region it closes, as that one is the delegate by then. With B inside
// A, closing B returns control to A, and closing A returns it to the layout. The end of a param
// changes nothing.
void QVTReportObjectRegion::didEndElement(mirvo::XMLParser &parser, const QString &name)
{
    if (name != kRegionElement)
        return;
    if (m_superregion)
        parser.setDelegate(m_superregion);
    else
        parser.setDelegate(m_reportLayout);
}
