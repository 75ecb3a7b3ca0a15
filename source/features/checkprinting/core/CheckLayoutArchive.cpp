/*
 * Converts check layout dictionaries to keyed archives and back, with validation on the way in.
 * Reading checks in two stages: the decode functions test ranges while the archive is being read,
 * then unarchive() and its clean helpers copy the known keys, one by one, into a fresh map, so an
 * unknown key simply falls away. registerClasses() pairs each encoder with its decoder and has to
 * run before the archiver or unarchiver is used, which is why the three other public functions
 * call it first. A damaged value spoils the whole layout, except for a text attribute of the wrong
 * type, which is merely dropped.
 */
#include "CheckLayoutArchive.h"

#include "QVTCheckTextAttributes.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace mirvo;

namespace QVTCheckLayoutArchive {

namespace {

// Passed along with the class name in each of the five registrations below.
const QStringList kObject{QStringLiteral("NSObject")};
constexpr double kMaxLength = 100000; // points: far beyond any paper
// Limit in pixels for each side, inclusive. At four bytes a pixel, the largest picture that
// passes, 8000 by 8000, needs 256 million bytes once decoded.
constexpr int kMaxImageSide = 8000;

// Every kind of damage shares this domain and code 1, so only the text tells one cause from
// another.
Error damaged(const QString &why)
{
    return Error(QStringLiteral("QVTCheckLayout"), 1, QStringLiteral("The check layout cannot be read: %1").arg(why));
}

// Both limits are inclusive. The finite test turns away infinities and NaN; callers raise the
// lower limit to 1 for paper sides and to 0 for margins.
bool sane(double value, double low = -kMaxLength)
{
    return std::isfinite(value) && value >= low && value <= kMaxLength;
}

// The keys must match those written by the NSPrintInfo encoder in registerClasses().
QVariant decodePrintInfo(KeyedUnarchiver &u)
{
    CheckPrintInfo info;
    info.paperSize = QSizeF(u.decodeDouble(QStringLiteral("paperWidth")), u.decodeDouble(QStringLiteral("paperHeight")));
    info.margins = QMarginsF(u.decodeDouble(QStringLiteral("leftMargin")), u.decodeDouble(QStringLiteral("topMargin")),
                             u.decodeDouble(QStringLiteral("rightMargin")), u.decodeDouble(QStringLiteral("bottomMargin")));
    info.orientation = u.decodeInt32(QStringLiteral("orientation"));
    info.horizontalPagination = u.decodeInt32(QStringLiteral("horizontalPagination"));
    info.verticalPagination = u.decodeInt32(QStringLiteral("verticalPagination"));
    info.horizontallyCentered = u.decodeBool(QStringLiteral("horizontallyCentered"));
    info.verticallyCentered = u.decodeBool(QStringLiteral("verticallyCentered"));
    const QMarginsF &m = info.margins;
    // Opposite margins must leave some room between them: on paper 612 wide, 36 + 36 = 72 passes,
    // while 306 + 306 = 612 is refused because nothing printable would remain. Testing each value
    // first keeps infinities and NaN out of the sums.
    if (!sane(info.paperSize.width(), 1) || !sane(info.paperSize.height(), 1) || !sane(m.left(), 0) || !sane(m.top(), 0)
        || !sane(m.right(), 0) || !sane(m.bottom(), 0) || m.left() + m.right() >= info.paperSize.width()
        || m.top() + m.bottom() >= info.paperSize.height()) {
        u.failWithError(damaged(QStringLiteral("the paper or its margins are out of range")));
        return {};
    }
    return QVariant::fromValue(info);
}

// The name is fetched as a plain variant so that its type can be tested before use; an archive may
// hold any permitted object under that key. Name length and size are bounded before a font is
// built from them.
QVariant decodeFont(KeyedUnarchiver &u)
{
    const QVariant name = u.decodeObject(QStringLiteral("NSName"));
    const double size = u.decodeDouble(QStringLiteral("NSSize"));
    if (name.typeId() != QMetaType::QString || name.toString().size() > 256 || !std::isfinite(size) || size <= 0
        || size > 1000) {
        u.failWithError(damaged(QStringLiteral("a font is damaged")));
        return {};
    }
    QFont font = QVTCheckText::fontNamed(name.toString(), size);
    font.setBold(u.decodeBool(QStringLiteral("bold")));
    font.setItalic(u.decodeBool(QStringLiteral("italic")));
    return QVariant::fromValue(font);
}

QVariant decodeColor(KeyedUnarchiver &u)
{
    double c[4];
    const char *keys[] = {"red", "green", "blue", "alpha"};
    // Each component must lie in 0 to 1, the range QColor::fromRgbF() expects, and the first bad
    // one ends the decoding.
    for (int i = 0; i < 4; ++i) {
        c[i] = u.decodeDouble(QLatin1String(keys[i]));
        if (!std::isfinite(c[i]) || c[i] < 0 || c[i] > 1) {
            u.failWithError(damaged(QStringLiteral("a colour is damaged")));
            return {};
        }
    }
    return QVariant::fromValue(QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3])));
}

QVariant decodeParagraphStyle(KeyedUnarchiver &u)
{
    const int alignment = u.decodeInt32(QStringLiteral("NSAlignment"));
    // The four horizontal flags combine to the mask 15. Any bit outside it, such as
    // Qt::AlignVCenter (0x80), is refused, while 0, meaning no explicit alignment, passes.
    const int known = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
    if (alignment & ~known) {
        u.failWithError(damaged(QStringLiteral("an alignment is unknown")));
        return {};
    }
    return QVariant::fromValue(QVTParagraphStyle{alignment});
}

QVariant decodeImage(KeyedUnarchiver &u)
{
    QByteArray png = u.decodeBytes(QStringLiteral("PNGData"));
    QBuffer buffer(&png);
    // Naming the format keeps QImageReader to PNG data. The reader opens the buffer itself, as it
    // does for any device that is not yet open.
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    QImage image;
    // The size comes from the picture's header, so the limits are applied before read() allocates
    // memory for the pixels. The order of these tests matters: read() must stay last.
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide || !reader.read(&image)) {
        u.failWithError(damaged(QStringLiteral("a picture is damaged")));
        return {};
    }
    return image;
}

// Only the keys a text field's attributes have, with their own types.
std::optional<QVariantMap> cleanTextAttributes(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap in = value.toMap();
    QVariantMap out;
    // A missing key gives an invalid variant, whose type matches none of the three, so missing and
    // mistyped values are both left out without failing the field.
    const auto keep = [&](const char *key, QMetaType type) {
        const QVariant v = in.value(QLatin1String(key));
        if (v.metaType() == type)
            out.insert(QLatin1String(key), v);
    };
    keep(QVTCheckText::kFontKey, QMetaType::fromType<QFont>());
    keep(QVTCheckText::kColorKey, QMetaType::fromType<QColor>());
    keep(QVTCheckText::kParagraphStyleKey, QMetaType::fromType<QVTParagraphStyle>());
    return out;
}

// Rebuilds one field from its five known keys. An absent key stays absent in the result, but a key
// with a bad value gives none, and unarchive() then refuses the whole layout.
std::optional<QVariantMap> cleanGraphic(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap in = value.toMap();
    QVariantMap out;
    const QVariant identifier = in.value(QStringLiteral("identifier"));
    if (identifier.isValid()) {
        if (identifier.typeId() != QMetaType::QString || identifier.toString().size() > 256)
            return std::nullopt;
        out.insert(QStringLiteral("identifier"), identifier);
    }
    // The text is parsed only to prove that it is a rectangle; the original string is what is
    // kept, since Graphic::setAttribute() takes the bounds as a string.
    const QVariant bounds = in.value(QStringLiteral("boundsFromString"));
    if (bounds.isValid()) {
        if (bounds.typeId() != QMetaType::QString || !QVTCheckText::rectFromString(bounds.toString()))
            return std::nullopt;
        out.insert(QStringLiteral("boundsFromString"), bounds);
    }
    const QVariant frameType = in.value(QStringLiteral("frameType"));
    if (frameType.isValid()) {
        bool ok = false;
        const qlonglong type = frameType.toLongLong(&ok);
        // 15 is all four edge bits of Graphic::drawFrame() together (1 + 2 + 4 + 8), the same
        // range Graphic::setAttribute() accepts.
        if (!ok || type < 0 || type > 15)
            return std::nullopt;
        out.insert(QStringLiteral("frameType"), type);
    }
    // Tests contains() where the other keys test isValid(), so a key that is present with an
    // invalid value is refused and not taken for absent.
    if (in.contains(QStringLiteral("textAttributes"))) {
        const std::optional<QVariantMap> text = cleanTextAttributes(in.value(QStringLiteral("textAttributes")));
        if (!text)
            return std::nullopt;
        out.insert(QStringLiteral("textAttributes"), *text);
    }
    const QVariant image = in.value(QStringLiteral("image"));
    if (image.isValid()) {
        if (image.metaType() != QMetaType::fromType<QImage>())
            return std::nullopt;
        out.insert(QStringLiteral("image"), image);
    }
    return out;
}

} // namespace

// The static initialiser runs the registrations once, even with several threads calling, so
// calling this repeatedly costs next to nothing. A class added here also needs its name in the
// allowed list of unarchive(), or stored layouts using it cannot be read.
void registerClasses()
{
    static const bool registered = [] {
        KeyedArchiveRegistry &r = KeyedArchiveRegistry::shared();
        r.registerValueClass<CheckPrintInfo>(
            QStringLiteral("NSPrintInfo"), kObject,
            [](KeyedArchiver &a, const CheckPrintInfo &info) {
                a.encodeDouble(info.paperSize.width(), QStringLiteral("paperWidth"));
                a.encodeDouble(info.paperSize.height(), QStringLiteral("paperHeight"));
                a.encodeDouble(info.margins.left(), QStringLiteral("leftMargin"));
                a.encodeDouble(info.margins.top(), QStringLiteral("topMargin"));
                a.encodeDouble(info.margins.right(), QStringLiteral("rightMargin"));
                a.encodeDouble(info.margins.bottom(), QStringLiteral("bottomMargin"));
                a.encodeInt32(info.orientation, QStringLiteral("orientation"));
                a.encodeInt32(info.horizontalPagination, QStringLiteral("horizontalPagination"));
                a.encodeInt32(info.verticalPagination, QStringLiteral("verticalPagination"));
                a.encodeBool(info.horizontallyCentered, QStringLiteral("horizontallyCentered"));
                a.encodeBool(info.verticallyCentered, QStringLiteral("verticallyCentered"));
            },
            decodePrintInfo);
        r.registerValueClass<QFont>(
            QStringLiteral("NSFont"), kObject,
            [](KeyedArchiver &a, const QFont &font) {
                a.encodeObject(font.family(), QStringLiteral("NSName"));
                a.encodeDouble(font.pointSizeF(), QStringLiteral("NSSize"));
                // The style flags are written only when set, so a plain font stores just its name
                // and size.
                if (font.bold())
                    a.encodeBool(true, QStringLiteral("bold"));
                if (font.italic())
                    a.encodeBool(true, QStringLiteral("italic"));
            },
            decodeFont);
        r.registerValueClass<QColor>(
            QStringLiteral("NSColor"), kObject,
            [](KeyedArchiver &a, const QColor &color) {
                // A colour may be held in another model such as HSV; converting it first gives the
                // red, green and blue parts that decodeColor() reads.
                const QColor rgb = color.toRgb();
                a.encodeDouble(rgb.redF(), QStringLiteral("red"));
                a.encodeDouble(rgb.greenF(), QStringLiteral("green"));
                a.encodeDouble(rgb.blueF(), QStringLiteral("blue"));
                a.encodeDouble(rgb.alphaF(), QStringLiteral("alpha"));
            },
            decodeColor);
        r.registerValueClass<QVTParagraphStyle>(
            QStringLiteral("NSParagraphStyle"), kObject,
            [](KeyedArchiver &a, const QVTParagraphStyle &style) {
                a.encodeInt32(style.alignment, QStringLiteral("NSAlignment"));
            },
            decodeParagraphStyle);
        r.registerValueClass<QImage>(
            QStringLiteral("NSImage"), kObject,
            [](KeyedArchiver &a, const QImage &image) {
                // The picture is encoded to PNG in memory, which keeps transparency and is the one
                // format decodeImage() reads.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                a.encodeBytes(png, QStringLiteral("PNGData"));
            },
            decodeImage);
        return true;
    }();
    (void)registered;
}

QByteArray archive(const QVariantMap &layout, Error *error)
{
    registerClasses();
    return KeyedArchiver::archivedDataWithRootObject(layout, error);
}

// The root here is the bare print settings and not a dictionary, so unarchive() does not accept
// the result.
QByteArray archivePrintInfo(const CheckPrintInfo &info, Error *error)
{
    registerClasses();
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(info), error);
}

std::optional<QVariantMap> unarchive(const QByteArray &data, Error *error)
{
    registerClasses();
    // Empty data gives none but leaves the error untouched, unlike the failures below.
    if (data.isEmpty())
        return std::nullopt;
    QStringList allowed = KeyedUnarchiver::propertyListClasses();
    allowed << QStringLiteral("NSPrintInfo") << QStringLiteral("NSFont") << QStringLiteral("NSColor")
            << QStringLiteral("NSParagraphStyle") << QStringLiteral("NSImage");
    // Errors are gathered locally because the caller may pass a null pointer; fail() copies one
    // out only when there is somewhere to put it.
    Error readError;
    const QVariant root = KeyedUnarchiver::unarchive(data, allowed, &readError);
    const auto fail = [error](Error why) -> std::optional<QVariantMap> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (!readError.isNull())
        return fail(readError);
    if (root.typeId() != QMetaType::QVariantMap)
        return fail(damaged(QStringLiteral("it is no dictionary")));
    const QVariantMap in = root.toMap();
    QVariantMap out;
    const QVariant style = in.value(QStringLiteral("checkStyle"));
    if (style.isValid()) {
        bool ok = false;
        const qlonglong value = style.toLongLong(&ok);
        // The range is that of CheckLayout::Style. The type test is needed because toLongLong()
        // would also convert a string such as "2".
        if (!ok || value < 0 || value > 3 || style.typeId() == QMetaType::QString)
            return fail(damaged(QStringLiteral("the check style is unknown")));
        out.insert(QStringLiteral("checkStyle"), int(value));
    }
    const QVariant frame = in.value(QStringLiteral("checkFrame"));
    if (frame.isValid()) {
        const std::optional<QRectF> rect =
            frame.typeId() == QMetaType::QString ? QVTCheckText::rectFromString(frame.toString()) : std::nullopt;
        // The check's frame needs a positive width and height, a stricter rule than for a field's
        // bounds, which only have to parse.
        if (!rect || rect->width() <= 0 || rect->height() <= 0)
            return fail(damaged(QStringLiteral("the check's frame is damaged")));
        out.insert(QStringLiteral("checkFrame"), frame);
    }
    const QVariant graphics = in.value(QStringLiteral("graphicsAttributes"));
    if (graphics.isValid()) {
        if (graphics.typeId() != QMetaType::QVariantList)
            return fail(damaged(QStringLiteral("the fields are damaged")));
        QVariantList list;
        // Entries keep their stored order, and a single bad one discards the layout, so a caller
        // never gets a check with some fields silently missing.
        for (const QVariant &entry : graphics.toList()) {
            const std::optional<QVariantMap> graphic = cleanGraphic(entry);
            if (!graphic)
                return fail(damaged(QStringLiteral("a field is damaged")));
            list.append(*graphic);
        }
        out.insert(QStringLiteral("graphicsAttributes"), list);
    }
    const QVariant printInfo = in.value(QStringLiteral("printInfo"));
    if (printInfo.isValid()) {
        // The margins and paper size were tested in decodePrintInfo(); what remains is to make
        // sure the value is print settings at all and not some other permitted object.
        if (printInfo.metaType() != QMetaType::fromType<CheckPrintInfo>())
            return fail(damaged(QStringLiteral("the print settings are damaged")));
        out.insert(QStringLiteral("printInfo"), printInfo);
    }
    return out;
}

} // namespace QVTCheckLayoutArchive
