#pragma once

#include <QString>

#include <memory>

class QVTAccountsPackage;

// Whether the package's store answers a fetch; the lists of accounts take an
// unreadable store for an empty one, which would make every total zero. False
// with the reason when it does not.
bool qvtDocumentIsReadable(QVTAccountsPackage &package, QString *failure);

// A background copy of the document for a calculation off the main thread,
// checked readable; null with the reason when there is no document or its
// store does not answer.
std::shared_ptr<QVTAccountsPackage> qvtReadableBackgroundPackage(const std::shared_ptr<QVTAccountsPackage> &package,
                                                                 QString *failure);
