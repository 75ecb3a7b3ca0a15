#pragma once
// The text of a QIF file: the exported accounts, every category, one
// register per account and the securities. Builds text only; the caller
// saves it. Every value is written on one line.

#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "locale/NumberFormatter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

class QVTAccount;
class QVTCategory;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTQIFRegisterRows;
class QVTSecurity;

namespace mirvo {
class Decimal;
}

class QVTQIFWriter
{
public:
    // Dates in the locale's short style in the zone; numbers in its decimal style.
    explicit QVTQIFWriter(const mirvo::Locale &locale = mirvo::Locale::current(),
                          const QTimeZone &timeZone = QTimeZone::systemTimeZone());

    void writeQIFDataForAccounts(const QList<QVTPrimaryAccount *> &accounts);
    void writeQIFDataForCategories(const QList<QVTCategory *> &categories);
    // The account's line items in register order.
    void writeQIFDataForLineItems(const QList<QVTLineItem *> &lineItems, QVTPrimaryAccount *account);
    // The same from the saved rows of a register: its account is the
    // rows' account of that index.
    void writeQIFDataForRegisterRows(const QVTQIFRegisterRows &rows, qsizetype index, QVTPrimaryAccount *account);
    void writeQIFDataForSecurities(const QList<QVTSecurity *> &securities);

    // Room for this many more register entries.
    void reserve(qsizetype entries);

    // Null before the first write.
    const QString &qifString() const { return m_qifString; }

    QString accountStringForAccount(const QVTPrimaryAccount *account) const;
    static QString qifTypeForAccountType(qint32 accountType);
    static QString qifTransactionTypeForLineItem(const QVTLineItem *lineItem);

    // The decimal style with the separator always shown and every fraction
    // digit the value has (the style's three would cut 10.1234 shares).
    QString numberText(const mirvo::Decimal &number) const;
    QString dateText(const QDateTime &date) const;
    // The same of milliseconds since 1970 UTC; empty for none.
    QString dateText(const std::optional<qint64> &milliseconds) const;

private:
    void writeLineItem(const QVTLineItem *lineItem);
    void writeSecurityLineItem(const QVTLineItem *lineItem);
    void begin();
    void appendHeader(QLatin1StringView header);
    void appendField(char letter, const QString &value);
    void appendField(char letter) { appendField(letter, QString()); }
    void appendNumberField(char letter, const std::optional<mirvo::Decimal> &number);
    void appendEnd() { appendHeader(QLatin1StringView("^")); }
    void writeRegisterHeader(QVTPrimaryAccount *account);
    const QString &targetOfLeg(const QVTLineItem *leg) { return targetOfAccount(leg->account()); }
    const QString &targetOfAccount(const QVTAccount *account);

    // The locale's decimal style written without the formatter, for speed;
    // used only when it gives what the formatter gives on sample numbers.
    struct FastDecimalStyle
    {
        bool usable = false;
        QString decimalSeparator, groupingSeparator, negativePrefix, negativeSuffix;
        int primaryGrouping = 0, secondaryGrouping = 0;
        QString format(const mirvo::Decimal &number) const;
        void appendTo(QString &text, const mirvo::Decimal &number) const;
    };

    QString m_qifString;
    mirvo::NumberFormatter m_numbers;
    FastDecimalStyle m_fastNumbers;
    mirvo::DateFormatter m_dates;
    mutable QHash<qint64, QString> m_dateTexts;
    QHash<const QVTAccount *, QString> m_targets;
};
