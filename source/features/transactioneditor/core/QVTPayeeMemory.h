#pragma once

#include <QString>

class QVTLineItem;
class QVTTransactionTemplate;

// After a commit: the memorized payee of the committed transaction takes
// its amount, type, note, title and split lines, made when the payee is
// new. Scheduled templates are left alone, as is a memorized transfer seen
// from its other account; a security transaction memorizes no new payee.
namespace QVTPayeeMemory {
// The template written, or null when none was.
QVTTransactionTemplate *updatePayee(const QString &payee, QVTLineItem &mainLineItem);
}
