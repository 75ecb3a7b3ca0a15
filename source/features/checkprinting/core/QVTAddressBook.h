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
};

// The user's address book: the cards of a vCard file (versions 2.1, 3.0
// and 4.0), read once. A file that cannot be read is an error and gives
// no cards; a card the reader does not understand is skipped.
class QVTAddressBook
{
public:
    QVTAddressBook() = default;
    QVTAddressBook(QList<QVTAddressBookCard> cards, QString meUID);

    static QVTAddressBook readFromFile(const QString &path, const QString &meUID, mirvo::Error *error);
    static QVTAddressBook fromText(const QString &text, const QString &meUID);
    // The user defaults' book: "QVTAddressBookPath" and "QVTAddressBookMeUID".
    static QVTAddressBook userAddressBook();

    const QList<QVTAddressBookCard> &cards() const { return m_cards; }
    // The user's own card, found by its UID.
    const QVTAddressBookCard *me() const;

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
