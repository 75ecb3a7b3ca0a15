/*
 * Gathers the texts of one check from a line item, its transaction, its account and the address
 * book, and finds the payee's card from the transaction's title. checkPrintingInfo() works through
 * the fields in turn and leaves out a text that comes out empty; the bank's and the payee's
 * address need a matching card that has a primary address. Where several cards match, both
 * searches take the last one in the list of finds.
 */
#include "QVTLineItemCheckPrinting.h"

#include "QVTAddressBook.h"
#include "WrittenValues.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "base/XNSDate.h"
#include "base/XNSDecimalNumber.h"
#include "locale/DateFormatter.h"

#include <algorithm>

namespace {

int lastOf(const QList<int> &found)
{
    return found.isEmpty() ? -1 : found.last();
}

} // namespace

int qvtPayeeCardIndex(const QString &title, const QVTAddressBook &book)
{
    // A blank title would search with no conditions and match every card.
    if (title.trimmed().isEmpty())
        return -1;
    // The last word is taken as the last name and what stands before it as the first name: "Mary
    // Ann Lee" gives "Mary Ann" and "Lee". A single word counts as a last name.
    const QStringList words = title.split(QLatin1Char(' '));
    const QString lastName = words.last();
    QString firstName;
    if (words.size() == 2)
        firstName = words.first();
    else if (words.size() > 2)
        firstName = words.mid(0, words.size() - 1).join(QLatin1Char(' '));

    // A: both parts that are not empty.
    QList<int> found;
    if (!firstName.isEmpty() && !lastName.isEmpty()) {
        const QList<int> byFirst = book.cardsWithFirstName(firstName);
        // The first name narrows the cards; the last name must then match as a whole, upper and
        // lower case aside.
        const QString lastKey = lastName.toLower();
        for (int i : byFirst)
            if (book.cards()[i].lastName.toLower() == lastKey)
                found.append(i);
    } else if (!firstName.isEmpty()) {
        found = book.cardsWithFirstName(firstName);
    } else if (!lastName.isEmpty()) {
        found = book.cardsWithLastName(lastName);
    }
    if (!found.isEmpty())
        return lastOf(found);
    // B: either name is the whole title.
    found = book.cardsWithFirstName(title) + book.cardsWithLastName(title);
    // The finds by first name and by last name were joined end to end; sorting puts the highest
    // card index last, where lastOf() takes it. A card found by both names is listed twice, which
    // does not change the result.
    std::sort(found.begin(), found.end());
    if (!found.isEmpty())
        return lastOf(found);
    // C: an organisation beginning with the title.
    found = book.cardsWithOrganizationPrefix(title);
    if (!found.isEmpty())
        return lastOf(found);
    // D: the first word and a last name containing the last word.
    if (firstName.contains(QLatin1Char(' '))) {
        // Reached when the earlier searches found nothing, so the list is still empty here. "Mary
        // Ann Lee" now looks for the first name "Mary" with a last name such as "Leeson".
        const QString firstWord = firstName.section(QLatin1Char(' '), 0, 0);
        for (int i : book.cardsWithFirstName(firstWord))
            if (book.cards()[i].lastName.contains(lastName, Qt::CaseInsensitive))
                found.append(i);
    }
    return lastOf(found);
}

QVariantMap checkPrintingInfo(const QVTLineItem *lineItem, const QVTAddressBook &book,
                              const mirvo::DateFormatter *dateFormatter)
{
    QVariantMap info;
    if (!lineItem)
        return info;
    const QVTTransaction *transaction = lineItem->transaction();
    // Null for an account of another kind; the routing number, account number and bank address are
    // then left out.
    const auto *account = dynamic_cast<const QVTPrimaryAccount *>(lineItem->account());
    const auto put = [&info](const char *key, const QString &value) {
        if (!value.isEmpty())
            info.insert(QLatin1String(key), value);
    };

    // Figures and words from one rounding, so that they always agree.
    const mirvo::Decimal amount = WrittenValues::checkAmount(lineItem->accountAmount());
    if (!amount.isNaN())
        put("amount", localizedString(amount));
    if (const std::optional<QString> words = WrittenValues::writtenStringFromValue(amount))
        put("amountAsText", *words);
    if (transaction) {
        put("payee", transaction->title());
        put("memo", transaction->note());
        const QDateTime date = transaction->date();
        // With a formatter, an invalid date becomes an empty text, which put() drops.
        put("date", !dateFormatter ? localizedShortFormatString(date) : date.isValid() ? dateFormatter->format(date) : QString());
    }
    // 1 is used when there is no transaction or it has no number, so this key is present whenever
    // there is a line item.
    const QString checkNumber =
        QString::number(transaction ? transaction->checkNumber().value_or(1) : 1);
    info.insert(QStringLiteral("checkNumber"), checkNumber);
    // The letter "a" is the transit sign in the MICR font and encloses the routing number.
    if (account && !account->bankRoutingNumber().isEmpty())
        put("routingNumber", QLatin1Char('a') + account->bankRoutingNumber() + QLatin1Char('a'));
    // The on-us sign "c", a blank and the check number follow the account: account 12345 with
    // check 7 gives "12345c 7".
    if (account && !account->bankAccountNumber().isEmpty())
        put("accountNumber", account->bankAccountNumber() + QStringLiteral("c ") + checkNumber);

    if (const std::optional<QString> own = book.ownNameAndAddress())
        put("nameAndAddress", *own);
    if (account && !account->bankName().trimmed().isEmpty()) {
        const int bank = lastOf(book.cardsWithOrganization(account->bankName()));
        if (bank >= 0)
            if (const std::optional<QVTAddressBookAddress> address = book.cards()[bank].primaryAddress())
                put("bankNameAndAddress", book.cards()[bank].organization + QLatin1Char('\n') + address->formatted());
    }
    if (transaction) {
        // The payee's address is headed by the title as entered, not by a name from the card,
        // whereas the bank's is headed by the card's organisation.
        const int payee = qvtPayeeCardIndex(transaction->title(), book);
        if (payee >= 0)
            if (const std::optional<QVTAddressBookAddress> address = book.cards()[payee].primaryAddress())
                put("payeeAddress", transaction->title() + QLatin1Char('\n') + address->formatted());
    }
    return info;
}
