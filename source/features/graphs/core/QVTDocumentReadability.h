#pragma once

#include <QString>

class QVTAccountsPackage;

// Whether the package's store answers a fetch; the lists of accounts take an
// unreadable store for an empty one, which would make every total zero. False
// with the reason when it does not.
bool qvtDocumentIsReadable(QVTAccountsPackage &package, QString *failure);
