#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

// The object a command names: "application", "document:N" (N counting
// from 1 in the document controller's order) or
// "document:N/account:<uniqueID>".
class QVTScriptObjectSpecifier
{
public:
    enum class Kind { Application, Document, Account };

    static std::optional<QVTScriptObjectSpecifier> fromString(const QString &text, mirvo::Error *error);

    Kind kind() const { return m_kind; }
    // Counting from 1; 0 for the application.
    int documentNumber() const { return m_documentNumber; }
    QString accountIdentifier() const { return m_accountIdentifier; }
    // "application", "document" or "account": the class whose properties apply.
    QString objectClass() const;

private:
    Kind m_kind = Kind::Application;
    int m_documentNumber = 0;
    QString m_accountIdentifier;
};
