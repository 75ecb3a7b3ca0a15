// A vCard address book is outside input the user points the checks at:
// whatever its bytes, reading it gives the cards or one sentence saying why
// not, never a crash, and the cards it gives answer every lookup a check
// makes. Inputs are held to 64 KiB: the reader's limits are whole-file
// sizes its tests cover, and a long input only slows the search.
#include "QVTAddressBook.h"
#include "QVTLineItemCheckPrinting.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const std::optional<QVTAddressBook> book = QVTAddressBook::read(bytes, QStringLiteral("me"), QStringLiteral("book.vcf"), &error);
    if (!book) {
        if (error.isNull() || error.localizedDescription().isEmpty())
            __builtin_trap(); // refused without a reason
        return 0;
    }
    if (!error.isNull())
        __builtin_trap(); // read, yet an error
    (void)book->ownNameAndAddress();
    for (const QVTAddressBookCard &card : book->cards()) {
        (void)card.displayName();
        if (const std::optional<QVTAddressBookAddress> address = card.primaryAddress())
            (void)address->formatted();
        // The payee searches of a check, with the card's own names.
        (void)qvtPayeeCardIndex(card.firstName + QLatin1Char(' ') + card.lastName, *book);
        (void)book->cardsWithOrganizationPrefix(card.organization.left(3));
    }
    return 0;
}
