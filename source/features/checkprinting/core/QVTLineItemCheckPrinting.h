#pragma once

#include <QVariantMap>

namespace mirvo {
class DateFormatter;
}
class QVTAddressBook;
class QVTLineItem;

// The check content dictionary of a line item: the texts of one check keyed
// by field identifier ("payee", "amount", "amountAsText", "memo", "date",
// "checkNumber", "routingNumber", "accountNumber", "nameAndAddress",
// "bankNameAndAddress", "payeeAddress"); a key whose value is missing is
// absent. Reads the address book; changes nothing.
// The date is the short style of the user's locale unless a formatter is given.
QVariantMap checkPrintingInfo(const QVTLineItem *lineItem, const QVTAddressBook &addressBook,
                              const mirvo::DateFormatter *dateFormatter = nullptr);

// The card the payee's title names, by the four searches in turn (both
// names; either name the whole title; an organisation beginning with it;
// the first word and a last name containing the last word); -1 for none
// and for a blank title.
int qvtPayeeCardIndex(const QString &title, const QVTAddressBook &addressBook);
