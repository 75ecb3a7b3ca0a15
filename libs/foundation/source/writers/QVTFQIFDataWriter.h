#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"
#include "locale/DateFormatter.h"
#include "locale/NumberFormatter.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Writes QIF (Quicken Interchange Format) records to a stream: account and
// category lists and the transactions of bank and investment accounts.
//
// Each record is built whole in memory and written with one write, so a
// record that fails to encode leaves nothing of itself in the stream. Lines
// end with "\n". Texts passed as a null QString and amounts passed as
// nullopt are missing: their lines are left out (descriptions also when
// empty). Amounts written "formatted" go through amountFormatter(); "plain"
// ones are the Decimal's own text; dates go through dateFormatter().
class QVTFQIFDataWriter
{
public:
    // The domain and code of a record the encoding cannot hold; the user
    // info carries the encoding number under kStringEncodingErrorKey.
    static constexpr const char *kCocoaErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kInapplicableStringEncodingError = 517;
    static constexpr const char *kStringEncodingErrorKey = "NSStringEncodingErrorKey";
    // Write failures of the stream, with the device's error text.
    static constexpr const char *kStreamErrorDomain = "NSPOSIXErrorDomain";

    QVTFQIFDataWriter();
    ~QVTFQIFDataWriter();
    QVTFQIFDataWriter(const QVTFQIFDataWriter &) = delete;
    QVTFQIFDataWriter &operator=(const QVTFQIFDataWriter &) = delete;

    // The output; an in-memory buffer (a QBuffer) is made on first use when
    // none was set.
    std::shared_ptr<QIODevice> stream();
    void setStream(std::shared_ptr<QIODevice> stream);

    // The encoding number of every write (TextEncoding's numbers); UTF-8 (4)
    // at first.
    std::uint32_t encoding() const { return m_encoding; }
    void setEncoding(std::uint32_t encoding) { m_encoding = encoding; }

    // Made on first use: the short date style without time, and the decimal
    // style with at least two fraction digits, in the user's locale.
    const mirvo::DateFormatter &dateFormatter();
    void setDateFormatter(const mirvo::DateFormatter &formatter);
    const mirvo::NumberFormatter &amountFormatter();
    void setAmountFormatter(const mirvo::NumberFormatter &formatter);

    // Opens the stream for writing unless it is open already.
    bool beginWriting(mirvo::Error *error);
    // Writes nothing; the stream stays open.
    bool endWriting(mirvo::Error *error);

    bool writeExportHeaderName(const QString &name, const QString &type, mirvo::Error *error);

    bool beginAccountList(mirvo::Error *error);
    bool writeAccountName(const QString &name, std::int32_t type, const QString &description,
                          const std::optional<mirvo::Decimal> &balance, const std::optional<mirvo::Decimal> &creditLimit,
                          const std::optional<mirvo::Decimal> &salesTaxRate, mirvo::Error *error);
    bool endAccountList(mirvo::Error *error);

    bool beginCategoryList(mirvo::Error *error);
    bool writeCategoryName(const QString &name, std::int32_t type, const QString &description, bool taxible,
                           const QString &taxCode, mirvo::Error *error);
    bool endCategoryList(mirvo::Error *error);

    bool beginTransactionListAccountName(const QString &name, std::int32_t type, mirvo::Error *error);

    // Bank transactions. A missing amount counts as zero; cleared state 1
    // writes "Cc", 2 "CR", anything else no line. The address is taken and
    // not written.
    bool writeRawNonInvesmtmentTransactionAmount(const std::optional<mirvo::Decimal> &amount, const QDateTime &date,
                                                 std::int32_t cleared, const QString &refNum, const QString &payee,
                                                 const QString &memo, const QString &address, const QString &lField,
                                                 mirvo::Error *error);
    bool writeNonInvesmtmentTransactionAmount(const std::optional<mirvo::Decimal> &amount, const QDateTime &date,
                                              std::int32_t cleared, const QString &refNum, const QString &payee,
                                              const QString &memo, const QString &address, const QString &category,
                                              mirvo::Error *error);
    bool writeNonInvesmtmentTransferAmount(const std::optional<mirvo::Decimal> &amount, const QDateTime &date,
                                           std::int32_t cleared, const QString &refNum, const QString &payee,
                                           const QString &memo, const QString &address, const QString &account,
                                           mirvo::Error *error);
    bool writeNonInvesmtmentSplitTransactionAmount(const std::optional<mirvo::Decimal> &amount, const QDateTime &date,
                                                   std::int32_t cleared, const QString &refNum, const QString &payee,
                                                   const QString &memo, const QString &address, mirvo::Error *error);

    // Split items: the amount is written negated (zero when missing).
    bool writeRawNonInvesmtmentSplitItemAmount(const std::optional<mirvo::Decimal> &amount, const QString &memo,
                                               const QString &sField, mirvo::Error *error);
    bool writeNonInvesmtmentSplitItemAmount(const std::optional<mirvo::Decimal> &amount, const QString &memo,
                                            const QString &category, mirvo::Error *error);
    bool writeNonInvesmtmentSplitTransferItemAmount(const std::optional<mirvo::Decimal> &amount, const QString &memo,
                                                    const QString &account, mirvo::Error *error);

    // Investment transactions; `type` is the action number.
    bool writeRawInvesmtmentTransactionType(std::int32_t type, const QString &security, const QDateTime &date,
                                            const std::optional<mirvo::Decimal> &price,
                                            const std::optional<mirvo::Decimal> &qField,
                                            const std::optional<mirvo::Decimal> &commission,
                                            const std::optional<mirvo::Decimal> &transactionAmount,
                                            std::int32_t cleared, const QString &payee, const QString &memo,
                                            const QString &lField, const std::optional<mirvo::Decimal> &lFieldAmount,
                                            mirvo::Error *error);
    bool writeInvesmtmentTransactionType(std::int32_t type, const QString &security, const QDateTime &date,
                                         const std::optional<mirvo::Decimal> &price,
                                         const std::optional<mirvo::Decimal> &quantity,
                                         const std::optional<mirvo::Decimal> &commission,
                                         const std::optional<mirvo::Decimal> &transactionAmount, std::int32_t cleared,
                                         const QString &payee, const QString &memo, mirvo::Error *error);
    bool writeInvesmtmentSplitSecurity(const QString &security, const QDateTime &date,
                                       const std::optional<mirvo::Decimal> &ratio, std::int32_t cleared,
                                       const QString &memo, mirvo::Error *error);
    bool writeInvesmtmentTransferType(std::int32_t type, const QString &security, const QDateTime &date,
                                      const std::optional<mirvo::Decimal> &price,
                                      const std::optional<mirvo::Decimal> &quantity,
                                      const std::optional<mirvo::Decimal> &commission,
                                      const std::optional<mirvo::Decimal> &transactionAmount, std::int32_t cleared,
                                      const QString &payee, const QString &memo, const QString &account,
                                      const std::optional<mirvo::Decimal> &transferAmount, mirvo::Error *error);

    bool endTransaction(mirvo::Error *error);
    bool endTransactionList(mirvo::Error *error);

    // "Bank", "Cash", "CCard", "Invst", "MutualFund", "401k/403B", "Oth A",
    // "Oth L" for 0 to 7; "Bank" for any other number.
    static QString stringForAccountType(std::int32_t type);
    // "Buy" for 1 to "StkSplit" for 34; "Cash" for 0 and any other number.
    static QString stringForInvestmentAction(std::int32_t action);

    // The text in encoding(), losslessly, in one write.
    bool wrtieStringToStream(const QString &string, mirvo::Error *error);

private:
    QString formatted(const mirvo::Decimal &amount);
    QString formattedDate(const QDateTime &date);
    void assertName(const QString &name, const char *method, int line);

    std::shared_ptr<QIODevice> m_stream;
    std::uint32_t m_encoding = 4;
    std::optional<mirvo::DateFormatter> m_dateFormatter;
    std::optional<mirvo::NumberFormatter> m_amountFormatter;
};
