/*
 * Converts property lists between their stored forms and QVariant trees. read() picks the form
 * from the first bytes and hands the whole data to the reader for it. The binary and XML readers
 * first run checks on the raw bytes, then let libplist parse them, and fromPlist() copies the
 * nodes into QVariants; the ASCII form is decoded to text and goes to OpenStepPropertyListReader.
 * write() uses BinaryPropertyListWriter for binary and toPlist() with libplist for XML. An invalid
 * QVariant, a null node or an empty byte array marks failure, so a nil value has no place inside a
 * tree.
 */
#include "archive/PropertyList.h"

#include "archive/BinaryPropertyListCheck.h"
#include "archive/BinaryPropertyListWriter.h"
#include "archive/OpenStepPropertyListReader.h"
#include "archive/PlistUid.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QTimeZone>

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace mirvo {

namespace {

// Freeing a node frees its children too, so only the root of a tree may be held by a PlistPtr. A
// child must be given to its container as a raw pointer.
struct PlistFree
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

Error readError(int code, const QString &text)
{
    return Error(QString::fromLatin1(kPropertyListErrorDomain), code, text);
}

Error writeError(const QString &text)
{
    return Error(QString::fromLatin1(kPropertyListErrorDomain), PropertyListWriteInvalid, text);
}

// Property-list dates count from the start of 2001 in UTC; both directions of the conversion use
// this one value, which is built on first use.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// The values a file may expand to: a few per byte, as no honest writer
// shares containers much; a file without shared containers never expands
// beyond one value per reference.
std::int64_t expansionLimit(qsizetype size)
{
    // A file of 1,000 bytes may expand to 5,024 values; the constant part leaves room for very
    // small files. The size is widened first so that the product is formed in 64 bits.
    return 1024 + 4 * std::int64_t(size);
}

// Milliseconds from the reference date. The library answers the seconds
// truncated toward zero and the size of the fraction, so the fraction of an
// earlier date counts backwards; within the second before the reference
// date the sign is lost, and the node's own binary form has the exact value.
qint64 dateMSecs(plist_t node)
{
    // With the library's answers as described, 1.5 seconds arrives as 1 and 500000 and gives 1500,
    // and -1.5 arrives as -1 and 500000 and gives -1500. Both 0.5 and -0.5 arrive as 0 and 500000,
    // which is why the last case needs another source for the sign.
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // Rounding may give a full 1000, as for 999600 microseconds; adding it to the seconds carries
    // it over correctly.
    const qint64 fraction = std::llround(microseconds / 1000.0);
    if (seconds > 0 || microseconds == 0)
        return qint64(seconds) * 1000 + fraction;
    if (seconds < 0)
        return qint64(seconds) * 1000 - fraction;
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    double value = 0;
    // A lone date: header, the marker at 8, eight bytes of seconds.
    if (bytes && length >= 17 && static_cast<unsigned char>(bytes[8]) == 0x33) {
        // The eight bytes are stored with the highest first, so shifting them in one by one builds
        // the number whatever the byte order of the machine.
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | static_cast<unsigned char>(bytes[9 + i]);
        std::memcpy(&value, &bits, sizeof value);
    }
    plist_to_bin_free(bytes);
    // Only the sign is taken from the binary form; the size of the fraction is already known. If
    // the form could not be read, the value stays 0 and the fraction counts as positive.
    return value < 0 ? -fraction : fraction;
}

// Copies a node and everything below it. The root has depth 0, and xmlUids is passed down
// unchanged. An invalid QVariant means failure, and each container gives up at its first bad
// member; empty strings, data and containers are valid values and do not count as failure.
QVariant fromPlist(plist_t node, int depth, bool xmlUids, Error *error)
{
    if (depth > PropertyList::kMaxDepth) {
        setError(error, readError(PropertyListReadTooComplex, QStringLiteral("The property list nests too deeply.")));
        return QVariant();
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
        return plist_bool_val_is_true(node) != 0;
    case PLIST_UINT: {
        // Integers travel as 64-bit two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast restores negative numbers: 2^64-1 comes back as -1.
        return QVariant::fromValue<qint64>(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // The pointer leads into the node's own storage, so it must not be freed; the QString is a
        // copy that outlives the tree.
        const char *text = plist_get_string_ptr(node, &length);
        return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    }
    case PLIST_DATE:
        return referenceDate().addMSecs(dateMSecs(node));
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(PlistUid(value));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        // Walked with an iterator: indexed access is linear in parsed arrays.
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item)
                break;
            QVariant value = fromPlist(item, depth + 1, xmlUids, error);
            if (!value.isValid()) {
                // The iterator is allocated by the library and released by the caller, so it must
                // be freed on this early exit as well as after the loop.
                free(it);
                return QVariant();
            }
            list.append(std::move(value));
        }
        free(it);
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // The missing value marks the end of the dictionary. The key is a copy owned by this
            // loop and is freed on both paths, in the normal one after the name has been taken
            // from it.
            if (!value) {
                free(key);
                break;
            }
            const QString name = QString::fromUtf8(key);
            free(key);
            QVariant converted = fromPlist(value, depth + 1, xmlUids, error);
            if (!converted.isValid()) {
                free(it);
                return QVariant();
            }
            map.insert(name, std::move(converted));
        }
        free(it);
        // XML has no uid element: references are written as {CF$UID = n}.
        if (xmlUids && map.size() == 1) {
            // Only a dictionary with this single key and a non-negative integer is a reference:
            // {CF$UID = 3} becomes PlistUid(3). With a negative number, another type or a second
            // key it stays a dictionary.
            const QVariant uid = map.value(QStringLiteral("CF$UID"));
            if (uid.metaType().id() == QMetaType::LongLong && uid.toLongLong() >= 0)
                return QVariant::fromValue(PlistUid(quint64(uid.toLongLong())));
        }
        return map;
    }
    case PLIST_KEY:
    case PLIST_NONE:
        break;
    }
    setError(error, readError(PropertyListReadCorrupt, QStringLiteral("The property list holds an unknown value.")));
    return QVariant();
}

// Nesting of <array> and <dict> elements, found without parsing the rest, so
// that a deeply nested file is refused before the parser walks it.
int xmlNestingDepth(const QByteArray &data, int limit)
{
    int depth = 0;
    int deepest = 0;
    qsizetype pos = 0;
    const qsizetype size = data.size();
    // Moves behind the end mark, or to the end of the data when there is none, which also ends the
    // outer loop. Skipping comments and CDATA keeps tags that are mere text from being counted.
    auto skipTo = [&](const char *end) {
        const qsizetype found = data.indexOf(end, pos);
        pos = found < 0 ? size : found + qsizetype(qstrlen(end));
    };
    while ((pos = data.indexOf('<', pos)) >= 0) {
        const QByteArrayView rest = QByteArrayView(data).sliced(pos);
        if (rest.startsWith("<!--")) {
            skipTo("-->");
        } else if (rest.startsWith("<![CDATA[")) {
            skipTo("]]>");
        } else if (rest.startsWith("<?")) {
            skipTo("?>");
        } else if (rest.startsWith("</array") || rest.startsWith("</dict")) {
            // A stray closing tag cannot take the depth below zero, where it would hide the levels
            // opened after it.
            depth = std::max(0, depth - 1);
            ++pos;
        } else if (rest.startsWith("<array") || rest.startsWith("<dict")) {
            const qsizetype close = data.indexOf('>', pos);
            if (close < 0)
                break;
            // A slash before the bracket marks an empty element such as <dict/>, which opens no
            // level and has no closing tag to undo one.
            if (data[close - 1] != '/') {
                deepest = std::max(deepest, ++depth);
                // One level over the limit is all the caller needs to know, so the rest of the
                // data is not scanned.
                if (deepest > limit)
                    return deepest;
            }
            pos = close + 1;
        } else {
            ++pos;
        }
    }
    return deepest;
}

// NUL characters, raw or as character references, which the parser cannot
// keep in keys.
bool hasXmlNul(const QByteArray &data)
{
    // The scan works on the raw bytes and does not look at context, so a NUL reference inside a
    // comment is refused too.
    if (data.contains('\0'))
        return true;
    qsizetype pos = 0;
    while ((pos = data.indexOf("&#", pos)) >= 0) {
        pos += 2;
        const bool hex = pos < data.size() && (data[pos] == 'x' || data[pos] == 'X');
        if (hex)
            ++pos;
        qsizetype digits = pos;
        while (digits < data.size() && data[digits] == '0')
            ++digits;
        // At least one zero and then the semicolon are needed: &#0; and &#x00; match, while &#10;
        // has no leading zero and &#048; goes on with another digit.
        if (digits > pos && digits < data.size() && data[digits] == ';')
            return true;
    }
    return false;
}

// Text is handed to libplist as C strings, which end at the first NUL, so without this test "a",
// NUL, "b" would be written as just "a".
bool hasEmbeddedNul(const QString &text)
{
    return text.contains(QChar(0));
}

// Builds the node for a value and everything below it. The caller owns the result and must free it
// or give it to a container; null means failure with the error set.
plist_t toPlist(const QVariant &value, int depth, Error *error)
{
    if (depth > PropertyList::kMaxDepth) {
        setError(error, writeError(QStringLiteral("The value nests too deeply for a property list.")));
        return nullptr;
    }
    const QMetaType type = value.metaType();
    // Tested ahead of the switch because the id of a custom type is assigned at run time and
    // cannot be a case label.
    if (type == QMetaType::fromType<PlistUid>())
        return plist_new_uid(value.value<PlistUid>().value());

    switch (type.id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        // A negative number travels as its two's complement, -1 as 2^64-1, and the cast in
        // fromPlist() reverses this.
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        // A larger number would come back negative, since fromPlist() reads the same 64 bits as
        // signed: 2^63 would turn into -2^63.
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            setError(error, writeError(QStringLiteral("Integers above 2^63-1 cannot be written.")));
            return nullptr;
        }
        return plist_new_uint(number);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        if (hasEmbeddedNul(text)) {
            setError(error, writeError(QStringLiteral("Strings with NUL characters cannot be written.")));
            return nullptr;
        }
        return plist_new_string(text.toUtf8().constData());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            setError(error, writeError(QStringLiteral("An invalid date cannot be written.")));
            return nullptr;
        }
        const qint64 msecs = referenceDate().msecsTo(date);
        // Rounds the seconds down, not toward zero, so that the remainder is never negative: -1500
        // ms gives -2 seconds and a rest of 500 ms, which add up to -1.5 seconds.
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        const qint64 rest = msecs - seconds * 1000;
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
            setError(error, writeError(QStringLiteral("Dates before 1933 or after 2069 cannot be written.")));
            return nullptr;
        }
        return plist_new_date(int32_t(seconds), int32_t(rest * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // Held by a PlistPtr while it is filled, so a member that fails frees the array and the
        // members already added.
        PlistPtr array(plist_new_array());
        for (const QVariant &element : value.toList()) {
            plist_t item = toPlist(element, depth + 1, error);
            if (!item)
                return nullptr;
            // The array takes over the item here, so the item must not be freed separately.
            plist_array_append_item(array.get(), item);
        }
        return array.release();
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        PlistPtr dict(plist_new_dict());
        // A hash has no stable order, so its entries go through a sorted map first; equal contents
        // then give the same order of keys.
        const QVariantMap map = type.id() == QMetaType::QVariantMap ? value.toMap() : [&] {
            QVariantMap sorted;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                sorted.insert(it.key(), it.value());
            return sorted;
        }();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (hasEmbeddedNul(it.key())) {
                setError(error, writeError(QStringLiteral("Keys with NUL characters cannot be written.")));
                return nullptr;
            }
            plist_t item = toPlist(it.value(), depth + 1, error);
            if (!item)
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), item);
        }
        return dict.release();
    }
    default:
        break;
    }
    setError(error, writeError(value.isValid()
                                   ? QStringLiteral("A %1 value has no property-list form.")
                                         .arg(QString::fromLatin1(type.name()))
                                   : QStringLiteral("A nil value has no property-list form.")));
    return nullptr;
}

bool fitsLibplist(const QByteArray &data, Error *error)
{
    // The library takes 32-bit lengths. Without this test the casts in the readers would cut the
    // size, and 2^32+10 bytes would be parsed as 10.
    if (quint64(data.size()) >= std::numeric_limits<uint32_t>::max()) {
        setError(error, readError(PropertyListReadTooComplex, QStringLiteral("The property list is too large.")));
        return false;
    }
    return true;
}

} // namespace

QVariant PropertyList::readBinary(const QByteArray &data, Error *error)
{
    if (!fitsLibplist(data, error))
        return QVariant();
    // The check gets the nesting limit that fromPlist() also applies and the value budget for this
    // size. It has to pass before the library sees the bytes.
    BinaryPropertyListCheck check(data, kMaxDepth, expansionLimit(data.size()));
    if (!check.run(error))
        return QVariant();
    plist_t root = nullptr;
    plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    PlistPtr owner(root);
    if (!root) {
        setError(error, readError(PropertyListReadCorrupt, QStringLiteral("The binary property list is damaged.")));
        return QVariant();
    }
    // Binary files have a uid type of their own, so a dictionary that happens to hold CF$UID is
    // left as it is.
    return fromPlist(root, 0, false, error);
}

QVariant PropertyList::readXml(const QByteArray &data, Error *error)
{
    if (!fitsLibplist(data, error))
        return QVariant();
    if (hasXmlNul(data)) {
        setError(error, readError(PropertyListReadCorrupt,
                                  QStringLiteral("The XML property list holds a NUL character.")));
        return QVariant();
    }
    // fromPlist() has a depth limit too, but it runs only after the parser has walked the whole
    // nesting, so the raw text is measured first.
    if (xmlNestingDepth(data, kMaxDepth) > kMaxDepth) {
        setError(error, readError(PropertyListReadTooComplex, QStringLiteral("The property list nests too deeply.")));
        return QVariant();
    }
    plist_t root = nullptr;
    plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    PlistPtr owner(root);
    if (!root) {
        setError(error, readError(PropertyListReadCorrupt, QStringLiteral("The XML property list is damaged.")));
        return QVariant();
    }
    return fromPlist(root, 0, true, error);
}

QVariant PropertyList::readOpenStep(const QByteArray &data, Error *error)
{
    QString text;
    // A byte-order mark selects UTF-16 and its byte order, and is cut off before decoding; text
    // without one is taken as UTF-8.
    if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(data.startsWith("\xFE\xFF") ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
        text = decoder(QByteArrayView(data).sliced(2));
        if (decoder.hasError()) {
            setError(error, readError(PropertyListReadCorrupt, QStringLiteral("The property list is not valid UTF-16.")));
            return QVariant();
        }
    } else {
        // Stateless treats the data as the whole text, so a sequence cut off at the end is an
        // error and does not wait for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(data.startsWith("\xEF\xBB\xBF") ? QByteArrayView(data).sliced(3) : QByteArrayView(data));
        if (decoder.hasError()) {
            setError(error, readError(PropertyListReadCorrupt, QStringLiteral("The property list is not valid UTF-8.")));
            return QVariant();
        }
    }
    // The reader keeps only a view, so the decoded text has to stay alive in this function until
    // read() returns.
    return OpenStepPropertyListReader(text, kMaxDepth).read(error);
}

QVariant PropertyList::read(const QByteArray &data, Error *error, Format *format)
{
    if (data.startsWith("bplist")) {
        if (format)
            *format = Format::Binary;
        return readBinary(data, error);
    }
    // This view is trimmed only to recognise the form; the readers get the untouched data and deal
    // with a byte-order mark themselves.
    QByteArrayView start(data);
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.sliced(3);
    while (!start.isEmpty() && (start[0] == ' ' || start[0] == '\t' || start[0] == '\r' || start[0] == '\n'))
        start = start.sliced(1);
    // Blank data is an error here, and the format is left unset. Text with only a comment does go
    // on to the ASCII reader, which gives an empty dictionary.
    if (start.isEmpty()) {
        setError(error, readError(PropertyListReadCorrupt, QStringLiteral("The property list is empty.")));
        return QVariant();
    }
    // A lone "<" is not enough to mean XML, because ASCII data such as <0fa8> starts with it as
    // well. The format is set before parsing, so the caller has it even when reading fails.
    if (start.startsWith("<?xml") || start.startsWith("<!DOCTYPE") || start.startsWith("<plist")
        || start.startsWith("<!--")) {
        if (format)
            *format = Format::Xml;
        return readXml(data, error);
    }
    if (format)
        *format = Format::OpenStep;
    return readOpenStep(data, error);
}

QByteArray PropertyList::write(const QVariant &value, Format format, Error *error)
{
    if (format == Format::OpenStep) {
        setError(error, writeError(QStringLiteral("The old ASCII property-list form is read only.")));
        return QByteArray();
    }
    if (format == Format::Binary)
        return BinaryPropertyListWriter().write(value, error);
    PlistPtr root(toPlist(value, 0, error));
    if (!root)
        return QByteArray();
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &bytes, &length);
    if (!bytes) {
        setError(error, writeError(QStringLiteral("The property list could not be written.")));
        return QByteArray();
    }
    // The bytes are copied first, since the buffer belongs to the library and is released by its
    // own function.
    QByteArray result(bytes, qsizetype(length));
    plist_to_xml_free(bytes);
    return result;
}

} // namespace mirvo
