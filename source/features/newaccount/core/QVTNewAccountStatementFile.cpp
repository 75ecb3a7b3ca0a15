/*
 * Reads a statement file, picked by its suffix, into one plain result object. read() hands the
 * path to the QIF or the OFX reader, which records the kind first and then either fills in
 * transactions and balance or returns early with a flag or an error. Callers therefore have to
 * look at those before taking an empty list to mean a statement without transactions.
 * asksForDateFormat() tells beforehand whether read() will need a date format.
 */
#include "QVTNewAccountStatementFile.h"

#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"
#include "primary/QVTAccountModelErrors.h"
#include "readers/QIFUtilities.h"
#include "readers/QVTQIFDateFormatParser.h"
#include "QVTImportDictionaryKeys.h"

#include <QFile>
#include <QFileInfo>

using mirvo::Decimal;

namespace {

bool isQIFPath(const QString &path)
{
    // Only the text after the last dot counts: "june.QIF" matches and "june.qif.txt" does not.
    return QFileInfo(path).suffix().toLower().contains(QLatin1String("qif"));
}

std::optional<Decimal> decimalOf(const QVariant &value)
{
    // NaN becomes no value, so it cannot pass for a balance. Text has to parse exactly once
    // trimmed, and other types, an invalid variant among them, give nothing.
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal number = value.value<Decimal>();
        return number.isNaN() ? std::nullopt : std::optional<Decimal>(number);
    }
    if (value.metaType().id() == QMetaType::QString)
        return Decimal::fromStringExactly(value.toString().trimmed());
    return std::nullopt;
}

void readQIF(QVTNewAccountStatementFile &file, const QString &path, const QString &chosenFormat)
{
    file.kind = QVTNewAccountStatementFile::Kind::QIF;
    QString format = QVTQIFDateFormatParser::fromFileAtPath(path).formatByParsing();
    if (format.isEmpty()) {
        // Stays true even when the chosen format is then used: it says the file's dates settled
        // nothing, not that reading stopped. Without a chosen format the function returns with no
        // error set.
        file.needsDateFormat = true;
        if (chosenFormat.isEmpty())
            return;
        format = chosenFormat;
    }
    auto reader = QIFUtilities::fromFileAtPath(path, format, &file.error);
    if (!reader)
        return;
    QVariantList registers;
    // The registers arrive only through this delegate and are examined right after beginParsing(),
    // which relies on the delegate having run by then.
    reader->setDelegate([&registers](QIFUtilities &, const QVariantList &parsed) { registers = parsed; });
    reader->beginParsing();
    if (registers.size() >= 2) {
        file.multipleAccounts = true;
        return;
    }
    // A file without registers is no error; the kind stays QIF and the list stays empty.
    if (registers.isEmpty())
        return;
    const QVariantMap last = registers.last().toMap();
    file.importDictionaries = last.value(QVTImportKey::transactions).toList();
    file.balance = decimalOf(last.value(QVTImportKey::balance));
}

void readOFX(QVTNewAccountStatementFile &file, const QString &path)
{
    file.kind = QVTNewAccountStatementFile::Kind::OFX;
    QFile data(path);
    if (!data.open(QIODevice::ReadOnly)) {
        file.error = mirvo::Error(QStringLiteral("NSCocoaErrorDomain"), 260, data.errorString());
        return;
    }
    QVTOFXParser parser(data.readAll());
    parser.setPutTransactionsIntoAccounts(true);
    parser.parse();
    if (!parser.parseError().isNull()) {
        file.error = parser.parseError();
        return;
    }
    mirvo::Error mappingError;
    const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::builtIn(&mappingError);
    if (!mappingError.isNull()) {
        file.error = mappingError;
        return;
    }
    // The transaction lists and the balance are taken from the parser only after this conversion.
    parser.convertParsedOFXInfoUsingKeyMappingDictionary(mapping);
    file.importDictionaries = parser.bankTransactions();
    // Investment transactions are used only when there are no bank transactions; the two lists are
    // not joined.
    if (file.importDictionaries.isEmpty())
        file.importDictionaries = parser.investmentTransactions();
    if (const auto balance = parser.balanceInfo())
        file.balance = decimalOf(balance->value(QStringLiteral("balance")));
}

} // namespace

QVTNewAccountStatementFile QVTNewAccountStatementFile::read(const QString &path, const QString &dateFormat)
{
    QVTNewAccountStatementFile file;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A suffix that fits neither reader leaves the kind at NotRead, with no error set.
    if (isQIFPath(path))
        readQIF(file, path, dateFormat);
    else if (suffix.contains(QLatin1String("ofx")) || suffix.contains(QLatin1String("qfx")))
        readOFX(file, path);
    return file;
}

bool QVTNewAccountStatementFile::asksForDateFormat(const QString &path)
{
    // The suffix is tested first, so a file of another kind is not parsed for dates.
    return isQIFPath(path) && QVTQIFDateFormatParser::fromFileAtPath(path).formatByParsing().isEmpty();
}

QString QVTNewAccountStatementFile::multipleAccountsMessage()
{
    return qvtLocalizedString(QStringLiteral("Multiple Accounts Found"));
}

QString QVTNewAccountStatementFile::multipleAccountsInformative()
{
    return qvtLocalizedString(
        QStringLiteral("There is more than one account in the QIF file.  Please choose a different file or skip this step."));
}
