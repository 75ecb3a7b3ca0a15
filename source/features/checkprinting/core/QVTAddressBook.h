#pragma once

#include "core/Error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// One postal address of a card.
struct QVTAddressBookAddress
{
    QString street;
    QString city;
    QString region;
    QString postalCode;
    QString country;
    bool preferred = false;

    // The address as lines: street, "City, Region Postal code", country.
    QString formatted() const;
};

// One person or organisation of the address book.
struct QVTAddressBookCard
{
    QString uid;
    QString firstName;
    QString lastName;
    QString organization;
    QList<QVTAddressBookAddress> addresses;

    // The preferred address, else the first; none without addresses.
    std::optional<QVTAddressBookAddress> primaryAddress() const;
    // "First Last", else the organisation.
    QString displayName() const;
};

// The user's address book: the cards of a vCard file (versions 2.1, 3.0
// and 4.0), read once. A file that cannot be read, is too large, is no
// vCard file or is damaged (a card left open) is an error and gives no
// cards; a property the reader does not understand is skipped.
class QVTAddressBook
{
public:
    // Beyond these a file is refused as no address book a person keeps.
    static constexpr qint64 kMaximumFileSize = 32 * 1024 * 1024;
    static constexpr int kMaximumCards = 100000;
    static constexpr qsizetype kMaximumLineLength = 4 * 1024 * 1024;

    enum ErrorCode { Unreadable = 1, TooLarge = 2, NotAVCard = 3, Damaged = 4 };

    QVTAddressBook() = default;
    QVTAddressBook(QList<QVTAddressBookCard> cards, QString meUID);

    static QVTAddressBook readFromFile(const QString &path, const QString &meUID, mirvo::Error *error);
    // The book in the bytes, or none with the error; "name" is the file's
    // name for the error's sentence.
    static std::optional<QVTAddressBook> read(const QByteArray &data, const QString &meUID, const QString &name,
                                              mirvo::Error *error);
    // Lenient: whatever cards the text holds, a damaged end included.
    static QVTAddressBook fromText(const QString &text, const QString &meUID);

    // The user defaults that name the book: the vCard file and the UID of
    // the user's own card in it, chosen in the preferences.
    static QString pathDefaultsKey() { return QStringLiteral("QVTAddressBookPath"); }
    static QString meUIDDefaultsKey() { return QStringLiteral("QVTAddressBookMeUID"); }
    static QVTAddressBook userAddressBook();
    // The desktop's own contacts file where one exists (the first of the
    // usual places), else empty.
    static QString proposedDesktopContactsFile();

    const QList<QVTAddressBookCard> &cards() const { return m_cards; }
    // The user's own card, found by its UID.
    const QVTAddressBookCard *me() const;
    // The user's name, a line break and primary address, as checks print
    // them; none without an own card with an address.
    std::optional<QString> ownNameAndAddress() const;

    // Indexes of the cards, in file order, whose first name, last name or
    // organisation equals the text ignoring case, or whose organisation
    // begins with it. An empty text finds nothing.
    QList<int> cardsWithFirstName(const QString &name) const;
    QList<int> cardsWithLastName(const QString &name) const;
    QList<int> cardsWithOrganization(const QString &name) const;
    QList<int> cardsWithOrganizationPrefix(const QString &prefix) const;

private:
    void buildIndexes();

    QList<QVTAddressBookCard> m_cards;
    QString m_meUID;
    // Folded names to card indexes, so that a thousand checks do not read
    // every card four times each.
    QHash<QString, QList<int>> m_byFirstName;
    QHash<QString, QList<int>> m_byLastName;
    QHash<QString, QList<int>> m_byOrganization;
    std::vector<std::pair<QString, int>> m_organizationsSorted;
};
