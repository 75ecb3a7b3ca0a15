#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QString>
#include <QVariantList>

#include <optional>

// A statement file brought to the web-import step, read by its extension
// (in any case): "qif" files by the QIF reader, "ofx" and "qfx" files as OFX
// statements; any other file is not read.
struct QVTNewAccountStatementFile
{
    enum class Kind { NotRead, QIF, OFX };
    Kind kind = Kind::NotRead;
    QVariantList importDictionaries;
    std::optional<mirvo::Decimal> balance;
    // A QIF file of several accounts is refused.
    bool multipleAccounts = false;
    // No date format could be found: the user picks one in the date sheet.
    bool needsDateFormat = false;
    mirvo::Error error;

    // `dateFormat`: the date sheet's answer, used when the file's dates
    // settle on no format.
    static QVTNewAccountStatementFile read(const QString &path, const QString &dateFormat = QString());

    // A QIF file whose dates settle on no format: the date sheet asks first.
    static bool asksForDateFormat(const QString &path);

    static QString multipleAccountsMessage();
    static QString multipleAccountsInformative();
};
