/*
 * Reads vCard text into cards and answers lookups by name, organization and the user's own UID. A
 * file passes from readFromFile to read, which checks size and encoding, and on to readCards,
 * which unfolds the lines and fills one card between each BEGIN and END. read then turns the flags
 * readCards left into errors, or builds the book. The constructor indexes the cards by their
 * position in the list, and the lookups return those positions.
 */
#include "QVTAddressBook.h"

#include "defaults/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace {

QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // An escaped n or N becomes a line break, and any other escaped character stands for
        // itself, so "Main\, 5" gives "Main, 5". A lone backslash at the very end is kept.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : next;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits at unescaped separators, keeping the escapes for unescaped().
QList<QStringView> components(QStringView value, QChar separator)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Stepping over the escaped character keeps an escaped separator inside its part: "a\;b;c"
        // splits into "a\;b" and "c". The parts are views into the caller's text, which must
        // outlive them.
        if (value[i] == QLatin1Char('\\')) {
            ++i;
        } else if (value[i] == separator) {
            parts.append(value.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(value.mid(start));
    return parts;
}

QString component(const QList<QStringView> &parts, qsizetype index)
{
    // Trailing fields may be left out of a value; a missing one reads as empty.
    return index < parts.size() ? unescaped(parts[index]).trimmed() : QString();
}

// "TYPE=home,pref", "TYPE=PREF" (2.1 writes bare "PREF") or "PREF=1".
bool isPreferred(const QList<QStringView> &params)
{
    // Starts at 1 because the first part is the property name. Any "pref=" counts, whatever its
    // number.
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QString param = params[i].toString().toLower();
        if (param == QLatin1String("pref") || param.startsWith(QLatin1String("pref=")))
            return true;
        if (param.startsWith(QLatin1String("type=")))
            for (const QString &type : param.mid(5).remove(QLatin1Char('"')).split(QLatin1Char(',')))
                if (type == QLatin1String("pref"))
                    return true;
    }
    return false;
}

QStringList unfoldedLines(const QString &text)
{
    QStringList lines;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A line starting with a space or tab continues the one before. Only that one character is
        // dropped, so "NOTE:ab" followed by " cd" joins to "NOTE:abcd".
        if (!lines.isEmpty() && (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))))
            lines.last() += line.mid(1);
        else
            lines.append(line);
    }
    return lines;
}

} // namespace

QString QVTAddressBookAddress::formatted() const
{
    QStringList lines;
    if (!street.isEmpty())
        lines.append(street);
    // Separators are added only between parts that exist: city, region and code give "Springfield,
    // IL 62701", while a region alone has no leading comma.
    QString place = city;
    if (!region.isEmpty())
        place += (place.isEmpty() ? QString() : QStringLiteral(", ")) + region;
    if (!postalCode.isEmpty())
        place += (place.isEmpty() ? QString() : QStringLiteral(" ")) + postalCode;
    if (!place.isEmpty())
        lines.append(place);
    if (!country.isEmpty())
        lines.append(country);
    return lines.join(QLatin1Char('\n'));
}

std::optional<QVTAddressBookAddress> QVTAddressBookCard::primaryAddress() const
{
    // The first address marked preferred wins; without one, the first in the card is used.
    for (const QVTAddressBookAddress &address : addresses)
        if (address.preferred)
            return address;
    if (addresses.isEmpty())
        return std::nullopt;
    return addresses.first();
}

QString QVTAddressBookCard::displayName() const
{
    QString name = firstName;
    if (!lastName.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + lastName;
    // The organization stands in only when both personal names are empty.
    return name.isEmpty() ? organization : name;
}

QVTAddressBook::QVTAddressBook(QList<QVTAddressBookCard> cards, QString meUID)
    : m_cards(std::move(cards)), m_meUID(std::move(meUID))
{
    buildIndexes();
}

namespace {

mirvo::Error bookError(QVTAddressBook::ErrorCode code, const QString &text)
{
    return mirvo::Error(QStringLiteral("QVTAddressBook"), code, text);
}

// What reading the cards met: the cards, and whether the text held any
// card at all or left one open.
struct CardsRead
{
    QList<QVTAddressBookCard> cards;
    bool sawBegin = false;
    bool leftOpen = false;
    bool tooManyCards = false;
    bool lineTooLong = false;
};

CardsRead readCards(const QString &text)
{
    CardsRead read;
    std::optional<QVTAddressBookCard> card;
    for (const QString &line : unfoldedLines(text)) {
        // The length is measured after unfolding, so a value folded over many short lines counts
        // as a whole. Cards completed before this point stay in the result.
        if (line.size() > QVTAddressBook::kMaximumLineLength) {
            read.lineTooLong = true;
            break;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QStringView head = QStringView(line).left(colon);
        const QStringView value = QStringView(line).mid(colon + 1);
        // The first part is the property name; the rest are the parameters that isPreferred
        // examines.
        const QList<QStringView> params = components(head, QLatin1Char(';'));
        QString name = params.first().toString().toUpper();
        if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
            name = name.mid(dot + 1); // grouped properties: "item1.ADR"
        if (name == QLatin1String("BEGIN") && value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            read.sawBegin = true;
            // A card begun inside another: the first never ended.
            read.leftOpen = read.leftOpen || card.has_value();
            card = QVTAddressBookCard();
        } else if (!card) {
            // Properties outside a card are ignored.
            continue;
        } else if (name == QLatin1String("END")) {
            // Tested before appending, so a book of exactly kMaximumCards is accepted and the next
            // END stops the reading.
            if (read.cards.size() >= QVTAddressBook::kMaximumCards) {
                read.tooManyCards = true;
                break;
            }
            read.cards.append(*card);
            card.reset();
        } else if (name == QLatin1String("UID")) {
            card->uid = unescaped(value).trimmed();
        } else if (name == QLatin1String("N")) {
            // The family name comes first in N: "Doe;Jane;;;" gives last name Doe and first name
            // Jane.
            const QList<QStringView> parts = components(value, QLatin1Char(';'));
            card->lastName = component(parts, 0);
            card->firstName = component(parts, 1);
        } else if (name == QLatin1String("ORG")) {
            // Only the first part is kept; the organizational units that may follow are ignored.
            card->organization = component(components(value, QLatin1Char(';')), 0);
        } else if (name == QLatin1String("ADR")) {
            // The first two ADR parts, post office box and extended address, are skipped: ";;1
            // Main St;Springfield;IL;62701;USA" fills street to country from parts 2 to 6. A card
            // may collect several addresses.
            const QList<QStringView> parts = components(value, QLatin1Char(';'));
            QVTAddressBookAddress address;
            address.street = component(parts, 2);
            address.city = component(parts, 3);
            address.region = component(parts, 4);
            address.postalCode = component(parts, 5);
            address.country = component(parts, 6);
            address.preferred = isPreferred(params);
            card->addresses.append(address);
        }
    }
    read.leftOpen = read.leftOpen || card.has_value();
    return read;
}

} // namespace

QVTAddressBook QVTAddressBook::readFromFile(const QString &path, const QString &meUID, mirvo::Error *error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = bookError(Unreadable, QStringLiteral("The address book \"%1\" cannot be read.").arg(name));
        return {};
    }
    if (file.size() > kMaximumFileSize) {
        if (error)
            *error = bookError(TooLarge, QStringLiteral("The address book \"%1\" is too large.").arg(name));
        return {};
    }
    // A device that reports no size (a pipe) is read no further than the limit.
    const QByteArray data = file.read(kMaximumFileSize + 1);
    // The one byte asked for beyond the limit lets the size check in read tell an oversized stream
    // from one that just fits.
    std::optional<QVTAddressBook> book = read(data, meUID, name, error);
    return book ? std::move(*book) : QVTAddressBook();
}

std::optional<QVTAddressBook> QVTAddressBook::read(const QByteArray &data, const QString &meUID, const QString &name,
                                                   mirvo::Error *error)
{
    const auto fail = [&](ErrorCode code, const char *sentence) -> std::optional<QVTAddressBook> {
        if (error)
            *error = bookError(code, QString::fromLatin1(sentence).arg(name));
        return std::nullopt;
    };
    if (data.size() > kMaximumFileSize)
        return fail(TooLarge, "The address book \"%1\" is too large.");
    // Text in UTF-8 or Latin-1 has no use for zero bytes, so their presence marks binary data or
    // another encoding such as UTF-16.
    if (data.contains('\0'))
        return fail(NotAVCard, "The file \"%1\" is not a vCard address book.");
    // vCard 3.0 and 4.0 are UTF-8; older 2.1 files were often written in Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    // Latin-1 gives every byte a character, so this second decoding cannot fail.
    if (utf8.hasError())
        text = QString::fromLatin1(data);
    const CardsRead read = readCards(text);
    // Both limits stop readCards in mid-card, which also sets leftOpen. They are tested before it
    // so that the error names the real cause.
    if (read.tooManyCards)
        return fail(TooLarge, "The address book \"%1\" holds too many cards.");
    if (read.lineTooLong)
        return fail(Damaged, "The address book \"%1\" is damaged: one of its lines is too long.");
    // Blank data is not an error: it gives an empty book.
    if (!read.sawBegin && !text.trimmed().isEmpty())
        return fail(NotAVCard, "The file \"%1\" is not a vCard address book.");
    if (read.leftOpen)
        return fail(Damaged, "The address book \"%1\" is damaged: a card has no end.");
    return QVTAddressBook(read.cards, meUID);
}

QVTAddressBook QVTAddressBook::fromText(const QString &text, const QString &meUID)
{
    // The flags are ignored here, so damaged text still yields the cards that were completed.
    return QVTAddressBook(readCards(text).cards, meUID);
}

QVTAddressBook QVTAddressBook::userAddressBook()
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QString path = defaults.stringForKey(pathDefaultsKey());
    if (path.isEmpty())
        return {};
    // No error is asked for, so an unreadable file gives the same empty book as an unset path.
    return readFromFile(path, defaults.stringForKey(meUIDDefaultsKey()), nullptr);
}

QString QVTAddressBook::proposedDesktopContactsFile()
{
    // Where desktop address books keep a vCard file of their own: the
    // KDE address book's standard file, older and newer places, and a
    // contacts file exported to the home folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString home = QDir::homePath();
    const QStringList candidates{
        data + QStringLiteral("/kabc/std.vcf"),
        data + QStringLiteral("/contacts/std.vcf"),
        home + QStringLiteral("/.kde/share/apps/kabc/std.vcf"),
        home + QStringLiteral("/.kde4/share/apps/kabc/std.vcf"),
        home + QStringLiteral("/Contacts.vcf"),
        home + QStringLiteral("/contacts.vcf"),
    };
    // The order of the candidates is their priority. A directory of the same name does not count.
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return path;
    return QString();
}

std::optional<QString> QVTAddressBook::ownNameAndAddress() const
{
    const QVTAddressBookCard *card = me();
    if (!card)
        return std::nullopt;
    const std::optional<QVTAddressBookAddress> address = card->primaryAddress();
    if (!address)
        return std::nullopt;
    // The organization does not stand in here as it does in displayName, so the first line can be
    // empty.
    QString name = card->firstName;
    if (!card->lastName.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + card->lastName;
    return name + QLatin1Char('\n') + address->formatted();
}

const QVTAddressBookCard *QVTAddressBook::me() const
{
    // Cards without a UID have an empty one, so an empty m_meUID would otherwise match the first
    // of them. The pointer returned below refers into m_cards and lives no longer than the book.
    if (m_meUID.isEmpty())
        return nullptr;
    for (const QVTAddressBookCard &card : m_cards)
        if (card.uid == m_meUID)
            return &card;
    return nullptr;
}

void QVTAddressBook::buildIndexes()
{
    // Keys are lower case to make lookups ignore case. Cards sharing a name collect in one list in
    // ascending position, and empty names are not indexed.
    for (int i = 0; i < m_cards.size(); ++i) {
        const QVTAddressBookCard &card = m_cards[i];
        if (!card.firstName.isEmpty())
            m_byFirstName[card.firstName.toLower()].append(i);
        if (!card.lastName.isEmpty())
            m_byLastName[card.lastName.toLower()].append(i);
        if (!card.organization.isEmpty()) {
            m_byOrganization[card.organization.toLower()].append(i);
            m_organizationsSorted.emplace_back(card.organization.toLower(), i);
        }
    }
    std::sort(m_organizationsSorted.begin(), m_organizationsSorted.end());
}

QList<int> QVTAddressBook::cardsWithFirstName(const QString &name) const
{
    return name.isEmpty() ? QList<int>() : m_byFirstName.value(name.toLower());
}

QList<int> QVTAddressBook::cardsWithLastName(const QString &name) const
{
    return name.isEmpty() ? QList<int>() : m_byLastName.value(name.toLower());
}

QList<int> QVTAddressBook::cardsWithOrganization(const QString &name) const
{
    return name.isEmpty() ? QList<int>() : m_byOrganization.value(name.toLower());
}

QList<int> QVTAddressBook::cardsWithOrganizationPrefix(const QString &prefix) const
{
    QList<int> found;
    if (prefix.isEmpty())
        return found;
    const QString key = prefix.toLower();
    // Index -1 sorts before every real position, so the search lands on the first name not below
    // the prefix. Names with the prefix lie side by side from there: for "ac", the pairs ("ace",
    // 4) and ("acme", 0) match and "bolt" ends the loop.
    auto it = std::lower_bound(m_organizationsSorted.begin(), m_organizationsSorted.end(), std::pair(key, -1));
    for (; it != m_organizationsSorted.end() && it->first.startsWith(key); ++it)
        found.append(it->second);
    // Matches were found in name order; sorting restores card order, here 0 then 4.
    std::sort(found.begin(), found.end());
    return found;
}
