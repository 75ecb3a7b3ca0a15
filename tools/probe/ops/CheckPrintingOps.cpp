// Check printing: amounts in words, check content, the check view, pages of
// checks, the check printing window and printing checks.
//
// {"op":"check.words","values":["123.45",null]} -> {"texts":[" One Hundred Twenty Three and 45/100",null]}
//   null for a value with no words (not a number, 10^21 and above).
// {"op":"check.content","path","password","lineItems":["uniqueID"],"locale","timeZone",
//  "addressBook":"a.vcf","meUID":null} -> {"checks":[{"payee","amount",...}]}  (absent keys left out)
// {"op":"check.view","style":3,"frame":[x,y,w,h],"defaults":{},"steps":[{"addField":0},
//  {"select":["memo"]|"all"},{"delete":true},{"movePart":["memo",8,[dx,dy]]},{"move":["memo",[dx,dy]]},
//  {"drag":[[x,y],[x,y]...],"shift":false},{"font":{"family","size"}},{"color":"#rrggbb"},
//  {"apply":[attributes]},{"content":{...}}]}
//   -> {"fields":[{"identifier","class":"text|fill|fixed|image","bounds":[x,y,w,h],"resize","text",
//                 "font":{"family","size"},"selected","readOut"}],"graphicsAttributes":[…],
//       "micr":{"family","size"}|null}
// {"op":"check.pages","paper":[w,h],"margins":[t,l,b,r],"checksPerPage","topMargin","leftMargin",
//  "checkHeight","checkWidth","checks":n}
//   -> {"frames":[[x,y,w,h]],"pages","viewSize":[w,h],"rectForPage":[[…]] per page,"slots":[[…]] page 1 slots 0-2}
// {"op":"check.setup","path","password","account","paper":[w,h],"defaults":{},"addressBook","meUID",
//  "steps":[{"checkStyle":2},
//  {"addField":0},{"pageLayout":{"paper":[w,h],"margins":[t,l,b,r]}},{"drawsGrid":false},{"checkHeight":h},
//  {"checkWidth":w},{"topMargin":t},{"leftMargin":l},{"save":true}]}
//   -> {"title","checkViews":[{"frame","selectable","style","fields":[identifiers],"texts":{identifier:text}}],
//       "checksPerPage",
//       "layoutInfo":{"checkStyle","checkFrame","graphicsAttributes","printInfo"},"defaults"}
//   Opened as the window opens (the user's own name and address from "addressBook" or the user's
//   address book, the standard checks, the account's stored layout); "save" stores the layout.
// {"op":"check.print","path","password","account","lineItems":[…],"pdf":"out.pdf","locale","timeZone",
//  "addressBook","meUID","layout":null}
//   -> {"setupWindow":false,"checks":[{"page","frame"}],"pages","log":[…]}; an account without a
//      stored layout: {"setupWindow":true} and no file. "layout":null prints with no layout.
//
// Graphic attributes in JSON: {"identifier","boundsFromString","frameType","textAttributes":
// {"font":{"family","size","bold","italic"},"color":"#rrggbbaa","alignment":"left|right|center|justified"},
// "image":{"width","height"}} (an applied "image" is a base64 PNG). "defaults" are user defaults set for
// the request alone ("AppleMeasurementUnits", "useFontInBundle", "MICRFontPath", "checkViewDrawsGrid").
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "CheckLayout.h"
#include "CheckLayoutArchive.h"
#include "ImageGraphic.h"
#include "MultiplePageCheckLayout.h"
#include "QVTAddressBook.h"
#include "QVTCheckLayoutStore.h"
#include "QVTCheckPagePainter.h"
#include "QVTCheckPrintingSetup.h"
#include "QVTCheckTextAttributes.h"
#include "QVTLineItemCheckPrinting.h"
#include "QVTMicrFont.h"
#include "TextGraphic.h"
#include "WrittenValues.h"

#include "checkprinting/QVTPrintCheck.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "defaults/UserDefaults.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimeZone>

using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// --- JSON forms -------------------------------------------------------------

QJsonArray rectJson(const QRectF &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Position and size may be negative or zero; only the shape and the magnitude are checked. A value
// that is not an array converts to an empty one, so reading it before the test does no harm.
std::optional<QRectF> readRect(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    if (!value.isArray() || a.size() != 4)
        return std::nullopt;
    for (const QJsonValue &v : a)
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || std::abs(v.toDouble()) > 1e6)
            return std::nullopt;
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

std::optional<QSizeF> readSize(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    // The size is tested first, so the element reads after it stay in range. Both sides must be
    // above zero and at most 1e5.
    if (!value.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble() || a[0].toDouble() <= 0
        || a[1].toDouble() <= 0 || a[0].toDouble() > 1e5 || a[1].toDouble() > 1e5)
        return std::nullopt;
    return QSizeF(a[0].toDouble(), a[1].toDouble());
}

// [t, l, b, r] as the requests give margins.
std::optional<QMarginsF> readMargins(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    if (!value.isArray() || a.size() != 4)
        return std::nullopt;
    for (const QJsonValue &v : a)
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 1e5)
            return std::nullopt;
    // QMarginsF takes left, top, right, bottom, so the elements are reordered: [10, 20, 30, 40]
    // becomes left 20, top 10, right 40, bottom 30.
    return QMarginsF(a[1].toDouble(), a[0].toDouble(), a[3].toDouble(), a[2].toDouble());
}

// Bold and italic are written only when set, so a missing key means false. readFont takes a
// missing key the same way.
QJsonObject fontJson(const QFont &font)
{
    QJsonObject json{{QStringLiteral("family"), font.family()}, {QStringLiteral("size"), font.pointSizeF()}};
    if (font.bold())
        json.insert(QStringLiteral("bold"), true);
    if (font.italic())
        json.insert(QStringLiteral("italic"), true);
    return json;
}

std::optional<QFont> readFont(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    // Family and size are both required, and the size must be above 0 and at most 1000. The style
    // flags are optional.
    if (!value.isObject() || !o.value(QStringLiteral("family")).isString() || !o.value(QStringLiteral("size")).isDouble()
        || o.value(QStringLiteral("size")).toDouble() <= 0 || o.value(QStringLiteral("size")).toDouble() > 1000)
        return std::nullopt;
    QFont font = QVTCheckText::fontNamed(o.value(QStringLiteral("family")).toString(),
                                         o.value(QStringLiteral("size")).toDouble());
    font.setBold(o.value(QStringLiteral("bold")).toBool());
    font.setItalic(o.value(QStringLiteral("italic")).toBool());
    return font;
}

// Shared by textAttributesJson and readTextAttributes, so a name that one writes is a name the
// other accepts. A new alignment needs an entry only here.
const QList<std::pair<Qt::Alignment, const char *>> kAlignments = {
    {Qt::AlignLeft, "left"}, {Qt::AlignRight, "right"}, {Qt::AlignHCenter, "center"}, {Qt::AlignJustify, "justified"}};

QJsonObject textAttributesJson(const QVariantMap &attributes)
{
    QJsonObject json;
    if (const std::optional<QFont> font = QVTCheckText::font(attributes))
        json.insert(QStringLiteral("font"), fontJson(*font));
    if (const std::optional<QColor> color = QVTCheckText::color(attributes))
        json.insert(QStringLiteral("color"), color->name(QColor::HexArgb));
    // Alignment is reported only when a paragraph style is present, so that attributes without one
    // are not shown with an alignment they do not hold.
    if (attributes.contains(QLatin1String(QVTCheckText::kParagraphStyleKey))) {
        const Qt::Alignment alignment = QVTCheckText::alignment(attributes);
        for (const auto &[flag, name] : kAlignments)
            if (alignment & flag)
                json.insert(QStringLiteral("alignment"), QLatin1String(name));
    }
    return json;
}

// Absent keys are left out of the map rather than filled with defaults, and unknown keys are
// ignored. One malformed known key refuses the whole object.
std::optional<QVariantMap> readTextAttributes(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    QVariantMap attributes;
    if (o.contains(QStringLiteral("font"))) {
        const std::optional<QFont> font = readFont(o.value(QStringLiteral("font")));
        if (!font)
            return std::nullopt;
        attributes.insert(QLatin1String(QVTCheckText::kFontKey), QVariant::fromValue(*font));
    }
    if (o.contains(QStringLiteral("color"))) {
        // A value that is not a string reads as empty text, which is no valid colour, so it is
        // refused along with misspelt names.
        const QColor color = QColor::fromString(o.value(QStringLiteral("color")).toString());
        if (!color.isValid())
            return std::nullopt;
        attributes.insert(QLatin1String(QVTCheckText::kColorKey), QVariant::fromValue(color));
    }
    if (o.contains(QStringLiteral("alignment"))) {
        const QString name = o.value(QStringLiteral("alignment")).toString();
        auto it = std::find_if(kAlignments.begin(), kAlignments.end(),
                               [&name](const auto &a) { return name == QLatin1String(a.second); });
        if (it == kAlignments.end())
            return std::nullopt;
        // The alignment flag is kept as a plain integer inside the paragraph style.
        attributes.insert(QLatin1String(QVTCheckText::kParagraphStyleKey), QVariant::fromValue(QVTParagraphStyle{int(it->first)}));
    }
    return attributes;
}

// Chooses the JSON form by key, not by the type stored in the variant. Keys without a branch of
// their own are written as text, so a new attribute that is not text needs its own branch here and
// in readAttributesList.
QJsonObject attributesJson(const QVariantMap &attributes)
{
    QJsonObject json;
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        if (it.key() == QLatin1String("textAttributes")) {
            json.insert(it.key(), textAttributesJson(it.value().toMap()));
        } else if (it.key() == QLatin1String("image")) {
            // Only the pixel size is reported, not the image data, so this output cannot be given
            // back to "apply" to restore an image.
            const QImage image = it.value().value<QImage>();
            json.insert(it.key(), QJsonObject{{QStringLiteral("width"), image.width()}, {QStringLiteral("height"), image.height()}});
        } else if (it.key() == QLatin1String("frameType")) {
            json.insert(it.key(), it.value().toLongLong());
        } else {
            json.insert(it.key(), it.value().toString());
        }
    }
    return json;
}

QJsonArray attributesListJson(const QVariantList &list)
{
    QJsonArray array;
    for (const QVariant &entry : list)
        array.append(attributesJson(entry.toMap()));
    return array;
}

// Reads what "apply" takes. An entry that is not an object, bad text attributes or a frame type
// that is not a number refuses the whole list, so no part of a faulty list reaches the view.
std::optional<QVariantList> readAttributesList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QVariantList list;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject o = entry.toObject();
        QVariantMap map;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            if (it.key() == QLatin1String("textAttributes")) {
                const std::optional<QVariantMap> text = readTextAttributes(it.value());
                if (!text)
                    return std::nullopt;
                map.insert(it.key(), *text);
            } else if (it.key() == QLatin1String("image")) {
                // Data that does not decode as PNG gives a null QImage, which is put in the map
                // like any other; the list is not refused for it.
                map.insert(it.key(), QImage::fromData(QByteArray::fromBase64(it.value().toString().toLatin1()), "PNG"));
            } else if (it.key() == QLatin1String("frameType")) {
                if (!it.value().isDouble())
                    return std::nullopt;
                map.insert(it.key(), qint64(it.value().toDouble()));
            } else if (it.value().isString()) {
                // Keys without a branch of their own are kept only when their value is a string;
                // others are dropped without an error.
                map.insert(it.key(), it.value().toString());
            }
        }
        list.append(map);
    }
    return list;
}

// Margins are written top, left, bottom, right, the order readMargins takes, so they can be copied
// from an answer into a request.
QJsonObject printInfoJson(const CheckPrintInfo &info)
{
    const QMarginsF &m = info.margins;
    return {{QStringLiteral("paper"), QJsonArray{info.paperSize.width(), info.paperSize.height()}},
            {QStringLiteral("margins"), QJsonArray{m.top(), m.left(), m.bottom(), m.right()}},
            {QStringLiteral("orientation"), info.orientation},
            {QStringLiteral("horizontalPagination"), info.horizontalPagination},
            {QStringLiteral("horizontallyCentered"), info.horizontallyCentered},
            {QStringLiteral("verticallyCentered"), info.verticallyCentered}};
}

// Keys missing from the map do not fail: the style becomes 0, the frame an empty string, the
// attribute list empty and the print info a default CheckPrintInfo.
QJsonObject layoutInfoJson(const QVariantMap &layout)
{
    return {{QStringLiteral("checkStyle"), layout.value(QStringLiteral("checkStyle")).toInt()},
            {QStringLiteral("checkFrame"), layout.value(QStringLiteral("checkFrame")).toString()},
            {QStringLiteral("graphicsAttributes"), attributesListJson(layout.value(QStringLiteral("graphicsAttributes")).toList())},
            {QStringLiteral("printInfo"), printInfoJson(layout.value(QStringLiteral("printInfo")).value<CheckPrintInfo>())}};
}

// Returns string literals, so the pointer stays valid. Kinds without a case of their own are
// reported as "text".
const char *className(const Graphic &g)
{
    switch (g.kind()) {
    case Graphic::Kind::Fill: return "fill";
    case Graphic::Kind::Fixed: return "fixed";
    case Graphic::Kind::Image: return "image";
    default: return "text";
    }
}

// Lists the graphics in the order the layout holds them, with the selection and drag state of that
// moment, so it has to run after the steps.
QJsonArray fieldsJson(const GraphicLayout &layout)
{
    QJsonArray fields;
    for (const auto &g : layout.graphics()) {
        QJsonObject field{{QStringLiteral("identifier"), g->identifier()},
                          {QStringLiteral("class"), QLatin1String(className(*g))},
                          {QStringLiteral("bounds"), rectJson(g->bounds())},
                          {QStringLiteral("resize"), qint64(g->resizeConstraints())},
                          {QStringLiteral("selected"), layout.isGraphicSelected(g.get())},
                          {QStringLiteral("readOut"), g->isBeingDragged() ? QJsonValue(g->boundsIndicatorText()) : QJsonValue()}};
        // The cast also accepts classes derived from TextGraphic. Other graphics get no "text" or
        // "font" key, while a text graphic without a font attribute gets a null font.
        if (const auto *text = dynamic_cast<const TextGraphic *>(g.get())) {
            field.insert(QStringLiteral("text"), text->text());
            const std::optional<QFont> font = QVTCheckText::font(text->textAttributes());
            field.insert(QStringLiteral("font"), font ? QJsonValue(fontJson(*font)) : QJsonValue());
        }
        fields.append(field);
    }
    return fields;
}

// Has to run while the request's ProbeDefaultsScope is alive; after that the attributes are
// computed from the restored defaults.
QJsonValue micrJson()
{
    const std::optional<QFont> font = QVTCheckText::font(QVTMicrFont::micrFontAttributes());
    return font ? QJsonValue(fontJson(*font)) : QJsonValue();
}

// --- request helpers ----------------------------------------------------------

// The request's user defaults, set for the op alone; the MICR attributes are
// computed again inside and after.
class ProbeDefaultsScope
{
public:
    // The check printing defaults are exactly the request's: those it does
    // not give are unset for it.
    bool set(const QJsonValue &value, Error *error)
    {
        // A missing or null value is accepted and treated as an empty object, which still unsets
        // the four check printing keys below.
        if (!value.isUndefined() && !value.isNull() && !value.isObject()) {
            *error = probeMalformed(QStringLiteral("\"defaults\" must be an object"));
            return false;
        }
        mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
        const QJsonObject given = value.toObject();
        // The keys to change are those of the request plus the check printing keys it leaves out.
        // With only "useFontInBundle" given, the other three are added and find no value in the
        // request, so they are unset.
        QStringList keys = given.keys();
        for (const char *key : {"checkViewDrawsGrid", "useFontInBundle", "MICRFontPath", "AppleMeasurementUnits"})
            if (!keys.contains(QLatin1String(key)))
                keys.append(QLatin1String(key));
        for (const QString &key : keys) {
            // The old value is saved before it is replaced. A key that had no value is saved as an
            // invalid QVariant and goes back to being unset.
            m_saved.append({key, defaults.objectForKey(key)});
            const QJsonValue v = given.value(key);
            defaults.setObject(v.isUndefined() || v.isNull() ? QVariant() : v.toVariant(), key);
        }
        // Done once all keys are in place, so that the next use of the MICR font sees the complete
        // set of defaults.
        QVTMicrFont::resetForTesting();
        return true;
    }
    // Runs on each way out of an op, early failures included, so one request's defaults do not
    // reach the next.
    ~ProbeDefaultsScope()
    {
        mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
        // Goes backwards so that the oldest value wins if a key was saved twice: with A saved
        // first and B second, B is written back and then A.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it)
            defaults.setObject(it->second, it->first);
        // When set() refused its value or was not called, no default was changed and nothing needs
        // computing again.
        if (!m_saved.isEmpty())
            QVTMicrFont::resetForTesting();
    }

private:
    QList<std::pair<QString, QVariant>> m_saved;
};

// Reads the current defaults, so inside a ProbeDefaultsScope it shows the request's values
// together with what the steps changed. A key without a value is written as null.
QJsonObject defaultsJson()
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    QJsonObject json;
    for (const char *key : {"checkViewDrawsGrid", "useFontInBundle", "MICRFontPath"}) {
        const QVariant value = defaults.objectForKey(QLatin1String(key));
        json.insert(QLatin1String(key), value.isValid() ? QJsonValue::fromVariant(value) : QJsonValue());
    }
    return json;
}

// Log lines of the op's categories, for the answers that report them.
class ProbeLogCapture
{
public:
    // Qt takes a plain function pointer as handler, so the lambda can capture nothing and reaches
    // the list through the static pointer. That allows one capture at a time: a second one would
    // redirect the first one's lines and clear the pointer when it ends.
    ProbeLogCapture()
    {
        s_lines = &m_lines;
        // Takes each message whatever its type or category and does not pass it on to the previous
        // handler, so captured lines appear only in the answer.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            if (s_lines)
                s_lines->append(message);
        });
    }
    ~ProbeLogCapture()
    {
        // The old handler goes back first and the pointer is cleared afterwards, so the temporary
        // handler is out of use before its list goes away.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Holds what check content is made with. The locale is process-wide, so the current one is saved
// on construction and put back on destruction; construct this before anything changes the locale.
struct ContentContext
{
    mirvo::Locale savedLocale = mirvo::Locale::current();
    // Null until readContentContext has got past its checks, so use it only after that function
    // returned true.
    std::unique_ptr<mirvo::DateFormatter> dates;
    QVTAddressBook book;
    ~ContentContext() { mirvo::Locale::setCurrent(savedLocale); }
};

// Fills the context from the request. On failure the locale may already have been changed; the
// destructor of ContentContext undoes that, so callers can simply return.
bool readContentContext(const QJsonObject &request, ContentContext *context, Error *error)
{
    const std::optional<QString> localeId = probeOptionalString(request, "locale", error);
    const std::optional<QString> zoneId = probeOptionalString(request, "timeZone", error);
    const std::optional<QString> bookPath = probeOptionalString(request, "addressBook", error);
    const std::optional<QString> meUID = probeOptionalString(request, "meUID", error);
    if (!error->isNull())
        return false;
    // Without "timeZone" dates are formatted in UTC, so the answer does not depend on the
    // machine's zone.
    QTimeZone zone = QTimeZone::utc();
    if (zoneId) {
        zone = QTimeZone(zoneId->toUtf8());
        if (!zone.isValid()) {
            *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zoneId));
            return false;
        }
    }
    // Has to come before the formatter is made, since that is built from the current locale.
    if (localeId)
        mirvo::Locale::setCurrent(mirvo::Locale(*localeId));
    context->dates = std::make_unique<mirvo::DateFormatter>(mirvo::Locale::current());
    context->dates->setDateStyle(mirvo::DateFormatter::Style::Short);
    context->dates->setTimeStyle(mirvo::DateFormatter::Style::None);
    context->dates->setTimeZone(zone);
    // Without "addressBook" the book stays as constructed and "meUID" has no effect. Unlike
    // checkSetup, this does not fall back to the user's own address book.
    if (bookPath) {
        context->book = QVTAddressBook::readFromFile(*bookPath, meUID.value_or(QString()), error);
        if (!error->isNull())
            return false;
    }
    return true;
}

// Items are appended in request order, and an id given twice appears twice. An empty list is
// accepted. The first unknown id ends the reading with the earlier items still in the list, so use
// the list only when this returns true.
bool readLineItems(const QJsonObject &request, mirvo::ManagedObjectContext *context, QList<QVTLineItem *> *items,
                   Error *error)
{
    const QJsonValue value = request.value(QStringLiteral("lineItems"));
    if (!value.isArray()) {
        *error = probeMalformed(QStringLiteral("\"lineItems\" must be a list of unique ids"));
        return false;
    }
    for (const QJsonValue &id : value.toArray()) {
        QVTLineItem *item = id.isString() ? QVTLineItem::lineItemForId(id.toString(), context) : nullptr;
        if (!item) {
            *error = probeMalformed(QStringLiteral("No line item has the id %1").arg(id.toString()));
            return false;
        }
        items->append(item);
    }
    return true;
}

// Accepts either the full name or the unique id, hence the name given twice. Exactly one match is
// needed: with none or with two accounts of the same name the result is null, so an op does not
// pick one of several by chance.
QVTPrimaryAccount *accountNamed(mirvo::ManagedObjectContext *context, const QString &name)
{
    const mirvo::FetchRequest request(QStringLiteral("PrimaryAccount"),
                                      mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    return found.size() == 1 ? dynamic_cast<QVTPrimaryAccount *>(found.first()) : nullptr;
}

// Values are written as text whatever type they have, and keys absent from the content stay
// absent.
QJsonObject contentJson(const QVariantMap &content)
{
    QJsonObject json;
    for (auto it = content.constBegin(); it != content.constEnd(); ++it)
        json.insert(it.key(), it.value().toString());
    return json;
}

// --- ops ------------------------------------------------------------------------

ProbeResult checkWords(const QJsonObject &request)
{
    const QJsonValue values = request.value(QStringLiteral("values"));
    if (!values.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"values\" must be a list of amounts")));
    QJsonArray texts;
    for (const QJsonValue &value : values.toArray()) {
        // Anything that is neither a string nor a number stays not-a-number and ends up as null in
        // the answer. Each input therefore gives exactly one entry, and positions in "texts" match
        // those in "values".
        mirvo::Decimal amount = mirvo::Decimal::notANumber();
        // Strings are parsed as decimals directly. JSON numbers are doubles and go through their
        // shortest exact text first, so 0.1 is read as "0.1" and not with the long tail of its
        // binary value.
        if (value.isString())
            amount = mirvo::Decimal::fromString(value.toString());
        else if (value.isDouble())
            amount = mirvo::Decimal::fromString(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        const std::optional<QString> text = WrittenValues::writtenStringFromValue(amount);
        texts.append(text ? QJsonValue(*text) : QJsonValue());
    }
    return ProbeResult::ok(QJsonObject{{QStringLiteral("texts"), texts}});
}

ProbeResult checkContent(const QJsonObject &request)
{
    Error error;
    // Declared before the document, so it is destroyed after it: the request's locale holds for as
    // long as the document is open.
    ContentContext context;
    if (!readContentContext(request, &context, &error))
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QList<QVTLineItem *> items;
    if (!readLineItems(request, document.context(), &items, &error))
        return ProbeResult::fail(error);
    QJsonArray checks;
    // The content is read from the line items while the document is still open, and nothing is
    // saved.
    for (QVTLineItem *item : items)
        checks.append(contentJson(checkPrintingInfo(item, context.book, context.dates.get())));
    return ProbeResult::ok(QJsonObject{{QStringLiteral("checks"), checks}});
}

// Runs one step on the view. The first key found in the order of the tests below decides, so a
// step with two actions runs only one of them. "shift" and "hold" only modify a drag. Steps build
// on each other, as the selection and positions carry over to the next.
bool runViewStep(CheckLayout &check, const QJsonObject &step, Error *error)
{
    // Reports the unknown name itself, so callers only test for null and return false.
    const auto graphicNamed = [&check, error](const QJsonValue &id) -> Graphic * {
        Graphic *g = id.isString() ? check.graphicWithIdentifier(id.toString()) : nullptr;
        if (!g)
            *error = probeMalformed(QStringLiteral("No field is named %1").arg(id.toString()));
        return g;
    };
    if (step.contains(QStringLiteral("addField"))) {
        check.addFieldOfType(step.value(QStringLiteral("addField")).toInt());
    } else if (step.contains(QStringLiteral("select"))) {
        const QJsonValue which = step.value(QStringLiteral("select"));
        // A select step replaces the selection instead of adding to it; an empty list therefore
        // just clears it.
        check.deselectAllGraphics();
        // A list converts to an empty string, so it cannot be mistaken for "all".
        if (which.toString() == QLatin1String("all")) {
            for (const auto &g : check.graphics())
                check.selectGraphic(g.get());
        } else {
            for (const QJsonValue &id : which.toArray()) {
                Graphic *g = graphicNamed(id);
                if (!g)
                    return false;
                check.selectGraphic(g);
            }
        }
    } else if (step.contains(QStringLiteral("delete"))) {
        // Works on the selection that the earlier steps left.
        check.tryDeleteOfSelectedGraphics();
    } else if (step.contains(QStringLiteral("movePart"))) {
        const QJsonArray a = step.value(QStringLiteral("movePart")).toArray();
        // Reading past the end of a QJsonArray gives an undefined value, which converts to 0, so a
        // missing offset moves nothing in that direction.
        const QJsonArray d = a.at(2).toArray();
        Graphic *g = graphicNamed(a.at(0));
        if (!g)
            return false;
        // Calls the graphic itself with the number of the part, whereas a "move" step goes through
        // the layout.
        g->movePart(a.at(1).toInt(), QSizeF(d.at(0).toDouble(), d.at(1).toDouble()));
    } else if (step.contains(QStringLiteral("move"))) {
        const QJsonArray a = step.value(QStringLiteral("move")).toArray();
        const QJsonArray d = a.at(1).toArray();
        Graphic *g = graphicNamed(a.at(0));
        if (!g)
            return false;
        check.moveGraphic(g, QSizeF(d.at(0).toDouble(), d.at(1).toDouble()));
    } else if (step.contains(QStringLiteral("drag"))) {
        const QJsonArray points = step.value(QStringLiteral("drag")).toArray();
        const auto point = [](const QJsonValue &p) { return QPointF(p.toArray().at(0).toDouble(), p.toArray().at(1).toDouble()); };
        if (points.isEmpty()) {
            *error = probeMalformed(QStringLiteral("\"drag\" needs points"));
            return false;
        }
        // The first point is the press and the remaining ones are drag positions, so a single
        // point amounts to a click: press and release with no movement between.
        check.mouseDown(point(points.first()), step.value(QStringLiteral("shift")).toBool());
        for (qsizetype i = 1; i < points.size(); ++i)
            check.mouseDragged(point(points[i]));
        // With "hold" the button is not released, so the drag is still going on when fieldsJson
        // runs and the read-out appears in the answer.
        if (!step.value(QStringLiteral("hold")).toBool())
            check.mouseUp();
    } else if (step.contains(QStringLiteral("font"))) {
        const std::optional<QFont> font = readFont(step.value(QStringLiteral("font")));
        if (!font) {
            *error = probeMalformed(QStringLiteral("\"font\" must have a family and a size"));
            return false;
        }
        check.changeFont(*font);
    } else if (step.contains(QStringLiteral("color"))) {
        const QColor color = QColor::fromString(step.value(QStringLiteral("color")).toString());
        if (!color.isValid()) {
            *error = probeMalformed(QStringLiteral("\"color\" must be a colour"));
            return false;
        }
        check.changeColor(color);
    } else if (step.contains(QStringLiteral("apply"))) {
        const std::optional<QVariantList> list = readAttributesList(step.value(QStringLiteral("apply")));
        if (!list) {
            *error = probeMalformed(QStringLiteral("\"apply\" must be a list of field attributes"));
            return false;
        }
        // The list was read completely before this, so the view is untouched when an entry is
        // malformed.
        check.layoutGraphicsWithAttributes(*list);
    } else if (step.contains(QStringLiteral("content"))) {
        check.setContentInfo(step.value(QStringLiteral("content")).toObject().toVariantMap());
    } else if (step.contains(QStringLiteral("style"))) {
        check.setCheckStyle(step.value(QStringLiteral("style")).toInt());
    } else {
        *error = probeMalformed(QStringLiteral("Unknown check view step"));
        return false;
    }
    return true;
}

ProbeResult checkView(const QJsonObject &request)
{
    Error error;
    // Declared before the view, so the request's defaults are in force from its construction to
    // its destruction.
    ProbeDefaultsScope defaults;
    if (!defaults.set(request.value(QStringLiteral("defaults")), &error))
        return ProbeResult::fail(error);
    const std::optional<int> style = probeOptionalInt(request, "style", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Used when the request names no frame; the height equals the default "checkHeight" of
    // checkPages.
    QRectF frame(0, 0, 612, 252);
    if (request.contains(QStringLiteral("frame"))) {
        const std::optional<QRectF> given = readRect(request.value(QStringLiteral("frame")));
        if (!given)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"frame\" must be [x, y, width, height]")));
        frame = *given;
    }
    CheckLayout check(frame);
    // Applied before the steps, so they start from the requested style. Without "style" the view
    // keeps the one it was constructed with.
    if (style)
        check.setCheckStyle(*style);
    // A missing "steps" reads as an empty list and the view is reported as built. An entry that is
    // not an object becomes an empty one and is refused as an unknown step. The first failure ends
    // the op without an answer.
    for (const QJsonValue &step : request.value(QStringLiteral("steps")).toArray())
        if (!runViewStep(check, step.toObject(), &error))
            return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{{QStringLiteral("fields"), fieldsJson(check)},
                                       {QStringLiteral("graphicsAttributes"), attributesListJson(check.graphicsAttributes())},
                                       {QStringLiteral("checkStyle"), check.checkStyle()},
                                       {QStringLiteral("micr"), micrJson()}});
}

// Lays out the given number of empty checks and reports where they land. No document is needed, as
// only the geometry is asked for.
ProbeResult checkPages(const QJsonObject &request)
{
    MultiplePageCheckLayout pages;
    CheckPrintInfo info;
    if (request.contains(QStringLiteral("paper"))) {
        const std::optional<QSizeF> paper = readSize(request.value(QStringLiteral("paper")));
        if (!paper)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"paper\" must be [width, height]")));
        info.paperSize = *paper;
    }
    if (request.contains(QStringLiteral("margins"))) {
        const std::optional<QMarginsF> margins = readMargins(request.value(QStringLiteral("margins")));
        if (!margins)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"margins\" must be [top, left, bottom, right]")));
        info.margins = *margins;
    }
    // Paper and margins go in before the check sizes and before any check is added, so the layout
    // starts from the requested page.
    pages.setPrintInfo(info);
    // A missing value or one that is not a number silently takes the fallback instead of failing
    // the request.
    const auto number = [&request](const char *key, double fallback) {
        const QJsonValue v = request.value(QLatin1String(key));
        return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : fallback;
    };
    const double checksPerPage = number("checksPerPage", 3);
    const double count = number("checks", 0);
    // Tested as doubles, before the casts to integers. A fraction that passes is cut off, so 2.9
    // checks per page counts as 2, while 0.5 is refused for being below 1.
    if (checksPerPage < 1 || checksPerPage > 1000 || count < 0 || count > 100000)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"checksPerPage\" and \"checks\" must be counts")));
    pages.setNumberOfChecksPerPage(qint64(checksPerPage));
    pages.setTopMargin(number("topMargin", 0));
    pages.setLeftMargin(number("leftMargin", 0));
    pages.setCheckHeight(number("checkHeight", 252));
    // The default is the full paper width, read after any "paper" in the request has replaced the
    // default size.
    pages.setCheckWidth(number("checkWidth", info.paperSize.width()));
    QList<QRectF> frames;
    for (qint64 i = 0; i < qint64(count); ++i) {
        // The placeholder is added first so that the callback has an element to write to: on the
        // first pass the list has one entry and index 0 is passed. The callback goes through the
        // list by index because appending may move the elements.
        frames.append(QRectF());
        pages.setChecks(frames.size() - 1, [&frames](qsizetype index, const QRectF &f) { frames[index] = f; });
        pages.addCheck();
    }
    QJsonArray framesJson, rects, slotRects;
    for (const QRectF &f : frames)
        framesJson.append(rectJson(f));
    // Page numbers start at 1 and the last page is included.
    for (qint64 page = 1; page <= pages.numberOfPages(); ++page)
        rects.append(rectJson(pages.rectForPage(page)));
    // Three slots of page 1 are reported whatever "checksPerPage" is, while slot numbers, unlike
    // page numbers, start at 0.
    for (int slot = 0; slot < 3; ++slot)
        slotRects.append(rectJson(pages.checkRectForPageNumber(1, slot)));
    // The label is that of page 2, or of the last page when there are fewer: 5 pages give page 2,
    // a single page gives page 1.
    const QVTPageLabel label = qvtPageLabel(std::min<qint64>(2, pages.numberOfPages()), pages.numberOfPages(), info);
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("frames"), framesJson},
        {QStringLiteral("pages"), pages.numberOfPages()},
        {QStringLiteral("viewSize"), QJsonArray{pages.viewSize().width(), pages.viewSize().height()}},
        {QStringLiteral("rectForPage"), rects},
        {QStringLiteral("slots"), slotRects},
        {QStringLiteral("documentSizeInPage"), QJsonArray{pages.documentSizeInPage().width(), pages.documentSizeInPage().height()}},
        {QStringLiteral("pageLabel"), QJsonObject{{QStringLiteral("text"), label.text}, {QStringLiteral("rect"), rectJson(label.rect)}}}});
}

// Applies one step to the set-up. As in runViewStep, the first key found decides. The steps take
// effect at once except "save", which only sets the flag that checkSetup looks at after the last
// step.
bool runSetupStep(QVTCheckPrintingSetup &setup, const QJsonObject &step, bool *save, Error *error)
{
    const auto number = [&step](const char *key) { return step.value(QLatin1String(key)).toDouble(); };
    if (step.contains(QStringLiteral("checkStyle"))) {
        // A value that is not a whole number gives -1 and so fails the range test, instead of
        // passing as style 0.
        const int style = step.value(QStringLiteral("checkStyle")).toInt(-1);
        if (style < 0 || style > 3) {
            *error = probeMalformed(QStringLiteral("\"checkStyle\" must be 0 to 3"));
            return false;
        }
        setup.setCheckStyle(style);
    } else if (step.contains(QStringLiteral("addField"))) {
        setup.addFieldOfType(step.value(QStringLiteral("addField")).toInt());
    } else if (step.contains(QStringLiteral("pageLayout"))) {
        const QJsonObject page = step.value(QStringLiteral("pageLayout")).toObject();
        // Starts from the current print info, so a step that gives only the margins keeps the
        // paper, and the orientation and centring settings stay as they are.
        CheckPrintInfo info = setup.printInfo();
        if (page.contains(QStringLiteral("paper"))) {
            const std::optional<QSizeF> paper = readSize(page.value(QStringLiteral("paper")));
            if (!paper) {
                *error = probeMalformed(QStringLiteral("\"paper\" must be [width, height]"));
                return false;
            }
            info.paperSize = *paper;
        }
        if (page.contains(QStringLiteral("margins"))) {
            const std::optional<QMarginsF> margins = readMargins(page.value(QStringLiteral("margins")));
            if (!margins) {
                *error = probeMalformed(QStringLiteral("\"margins\" must be [top, left, bottom, right]"));
                return false;
            }
            info.margins = *margins;
        }
        // The flag tells the set-up whether the page layout was accepted; "cancel" passes false
        // together with the edited info, as when the user dismisses the panel.
        setup.didEndPageLayout(!page.value(QStringLiteral("cancel")).toBool(), info);
    } else if (step.contains(QStringLiteral("drawsGrid"))) {
        setup.setDrawsGrid(step.value(QStringLiteral("drawsGrid")).toBool());
    } else if (step.contains(QStringLiteral("checkHeight"))) {
        setup.setCheckHeight(number("checkHeight"));
    } else if (step.contains(QStringLiteral("checkWidth"))) {
        setup.setCheckWidth(number("checkWidth"));
    } else if (step.contains(QStringLiteral("topMargin"))) {
        setup.setTopMargin(number("topMargin"));
    } else if (step.contains(QStringLiteral("leftMargin"))) {
        setup.setLeftMargin(number("leftMargin"));
    } else if (step.contains(QStringLiteral("save"))) {
        *save = step.value(QStringLiteral("save")).toBool();
    } else {
        *error = probeMalformed(QStringLiteral("Unknown check setup step"));
        return false;
    }
    return true;
}

// Opens the set-up for one account, runs the steps on it and reports the state they lead to. The
// layout is stored only when a "save" step asks for it and no step failed.
ProbeResult checkSetup(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> accountName = probeRequiredString(request, "account", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Steps can change defaults too, for instance through "drawsGrid". The four check printing
    // keys are saved here before that, so such changes show in the answer but do not outlive the
    // request.
    ProbeDefaultsScope defaults;
    if (!defaults.set(request.value(QStringLiteral("defaults")), &error))
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = accountNamed(document.context(), *accountName);
    if (!account)
        return ProbeResult::fail(probeMalformed(QStringLiteral("No single account is named \"%1\"").arg(*accountName)));

    QVTCheckPrintingSetup setup;
    int beeps = 0;
    // Counts the beeps instead of sounding them, so a test can see how often the set-up objected.
    setup.beep = [&beeps] { ++beeps; };
    if (request.contains(QStringLiteral("paper"))) {
        const std::optional<QSizeF> paper = readSize(request.value(QStringLiteral("paper")));
        if (!paper)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"paper\" must be [width, height]")));
        // Set before prepareSetupForAccount, so the preparation already finds this paper size.
        setup.setPaperSize(*paper);
    }
    // The window's address book unless the request names one.
    const std::optional<QString> bookPath = probeOptionalString(request, "addressBook", &error);
    const std::optional<QString> meUID = probeOptionalString(request, "meUID", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    QVTAddressBook book = QVTAddressBook::userAddressBook();
    if (bookPath) {
        // "meUID" picks a person only in a book named by the request; without "addressBook" it has
        // no effect.
        book = QVTAddressBook::readFromFile(*bookPath, meUID.value_or(QString()), &error);
        if (!error.isNull())
            return ProbeResult::fail(error);
    }
    // Comes after the paper and the address book are settled and before the steps, which act on
    // the prepared set-up.
    QVTCheckLayoutStore::prepareSetupForAccount(setup, account, book);
    bool save = false;
    for (const QJsonValue &step : request.value(QStringLiteral("steps")).toArray())
        if (!runSetupStep(setup, step.toObject(), &save, &error))
            return ProbeResult::fail(error);

    QJsonArray views;
    for (const auto &view : setup.checkViews()) {
        QJsonArray ids;
        QJsonObject texts;
        for (const auto &g : view->graphics()) {
            // Each graphic is listed by identifier, but only text graphics get an entry in
            // "texts", so the two can differ in size.
            ids.append(g->identifier());
            if (const auto *text = dynamic_cast<const TextGraphic *>(g.get()))
                texts.insert(g->identifier(), text->text());
        }
        views.append(QJsonObject{{QStringLiteral("frame"), rectJson(view->frame())},
                                 {QStringLiteral("selectable"), view->selectable()},
                                 {QStringLiteral("style"), view->checkStyle()},
                                 {QStringLiteral("drawsGrid"), view->drawsGrid()},
                                 {QStringLiteral("fields"), ids},
                                 {QStringLiteral("texts"), texts}});
    }
    // Taken once, after the last step, and used both for the answer and for storing, so the answer
    // shows the very layout that is saved.
    const QVariantMap layout = setup.checkLayoutInfo();
    const QJsonObject answer{{QStringLiteral("title"), QVTCheckLayoutStore::windowTitle(account)},
                             {QStringLiteral("checkViews"), views},
                             {QStringLiteral("checksPerPage"), setup.pageView().numberOfChecksPerPage()},
                             {QStringLiteral("pages"), setup.numberOfPages()},
                             {QStringLiteral("checkHeight"), setup.checkHeight()},
                             {QStringLiteral("checkWidth"), setup.checkWidth()},
                             {QStringLiteral("beeps"), beeps},
                             {QStringLiteral("layoutInfo"), layoutInfoJson(layout)},
                             {QStringLiteral("defaults"), defaultsJson()}};
    // The flag holds the value of the last "save" step, so a later {"save":false} takes back an
    // earlier true.
    if (!save) {
        document.close();
        return ProbeResult::ok(answer);
    }
    if (!QVTCheckLayoutStore::storeLayout(account, layout, &error))
        return ProbeResult::fail(error);
    // The answer was put together beforehand, while the account and the set-up could still be
    // read, and the document now turns it into the op's result.
    return document.answerAfterSaving(answer);
}

// Lays out the checks for the line items and, if "pdf" is given, writes them to that file. The
// arguments, the document, the account and the items are all checked first, so a bad request
// leaves no file behind.
ProbeResult checkPrint(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> accountName = probeRequiredString(request, "account", &error);
    const std::optional<QString> pdf = probeOptionalString(request, "pdf", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    ContentContext context;
    if (!readContentContext(request, &context, &error))
        return ProbeResult::fail(error);
    ProbeDefaultsScope defaults;
    if (!defaults.set(request.value(QStringLiteral("defaults")), &error))
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = accountNamed(document.context(), *accountName);
    if (!account)
        return ProbeResult::fail(probeMalformed(QStringLiteral("No single account is named \"%1\"").arg(*accountName)));
    QList<QVTLineItem *> items;
    if (!readLineItems(request, document.context(), &items, &error))
        return ProbeResult::fail(error);

    // Starts only after the document is open and the items are found, so "log" covers the stored
    // layout, the laying out and the PDF, but not messages from opening.
    ProbeLogCapture log;
    std::optional<QVariantMap> layout;
    // Only an explicit null asks for printing without a layout. A missing key, and any other
    // value, means the account's stored layout; the value itself is not read.
    const bool nilLayout = request.contains(QStringLiteral("layout")) && request.value(QStringLiteral("layout")).isNull();
    if (!nilLayout) {
        // The print action: no stored layout opens the set-up window instead.
        if (!QVTCheckLayoutStore::hasStoredLayout(account))
            return ProbeResult::ok(QJsonObject{{QStringLiteral("setupWindow"), true}});
        layout = QVTCheckLayoutStore::storedLayout(account);
    }
    QVTCheckPrintingSetup setup;
    // Laying out fills the set-up as well as the job. The PDF is drawn from the set-up, so this
    // has to come first, while pages and frames in the answer come from the job.
    const QVTCheckPrintJob job = QVTCheckPrintJob::layOut(setup, items, layout, context.book, context.dates.get());
    // Without "pdf" the write is skipped and the answer still tells where each check would be
    // placed.
    if (pdf && !qvtWriteCheckPDF(*pdf, setup, &error))
        return ProbeResult::fail(error);
    QJsonArray checks;
    for (const QVTPrintedCheck &check : job.checks)
        checks.append(QJsonObject{{QStringLiteral("page"), check.page}, {QStringLiteral("frame"), rectJson(check.frame)}});
    return ProbeResult::ok(QJsonObject{{QStringLiteral("setupWindow"), false},
                                       {QStringLiteral("checks"), checks},
                                       {QStringLiteral("pages"), job.pages},
                                       {QStringLiteral("log"), QJsonArray::fromStringList(log.lines())}});
}

} // namespace

// The strings are the "op" values that requests send, as listed at the top, so a function can be
// renamed freely while a changed string breaks existing requests.
MIRVO_PROBE_OP("check.words", checkWords);
MIRVO_PROBE_OP("check.content", checkContent);
MIRVO_PROBE_OP("check.view", checkView);
MIRVO_PROBE_OP("check.pages", checkPages);
MIRVO_PROBE_OP("check.setup", checkSetup);
MIRVO_PROBE_OP("check.print", checkPrint);
