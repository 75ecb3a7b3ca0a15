#pragma once

// One OFX answer or QFX/OFX file read into result dictionaries: plain SGML
// of OFX 1.x is read straight into element events, anything else is turned
// into XML and walked with the event-driven XML parser (which gives the same
// events), and the texts of the elements are collected under the result keys
// below. The parser does not judge the answer; its users read status codes,
// messages and account lists from the result. The key mapping
// (convertParsedOFXInfo…) then turns the collected items into import
// dictionaries.

#include "core/Error.h"
#include "locale/TextEncoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <memory>
#include <optional>

// Result keys; each text equals its name.
inline const QString QVTOFXSignOnInfo = QStringLiteral("QVTOFXSignOnInfo");
inline const QString QVTOFXAccountsInfo = QStringLiteral("QVTOFXAccountsInfo");
inline const QString QVTOFXAccounts = QStringLiteral("QVTOFXAccounts");
inline const QString QVTOFXBankTransactionsInfo = QStringLiteral("QVTOFXBankTransactionsInfo");
inline const QString QVTOFXTransactions = QStringLiteral("QVTOFXTransactions");
inline const QString QVTOFXInvestmentTransactionsInfo = QStringLiteral("QVTOFXInvestmentTransactionsInfo");
inline const QString QVTOFXInvestmentPositions = QStringLiteral("QVTOFXInvestmentPositions");
inline const QString QVTOFXLedgerBalanceInfo = QStringLiteral("QVTOFXLedgerBalanceInfo");
inline const QString QVTOFXAvailableBalanceInfo = QStringLiteral("QVTOFXAvailableBalanceInfo");
inline const QString QVTOFXInvestmentBalanceInfo = QStringLiteral("QVTOFXInvestmentBalanceInfo");
inline const QString QVTOFXSecuritiesInfo = QStringLiteral("QVTOFXSecuritiesInfo");
inline const QString QVTOFXSecurities = QStringLiteral("QVTOFXSecurities");
// An account dictionary's positions when transactions go into accounts.
inline const QString QVTOFXAccountPositions = QStringLiteral("INVPOS");
// The converted transactions in the final result.
inline const QString QVTOFXFinalTransactions = QStringLiteral("transactions");

class QVTOFXKeyMapping;

// One result dictionary. Lists hold shared dictionaries, so an account's
// transactions are the very dictionaries of the global list, and the key
// mapping's changes show in both.
struct QVTOFXNode
{
    QVariantMap values;
    QMap<QString, QList<std::shared_ptr<QVTOFXNode>>> lists;

    QVariantMap toVariantMap() const;
    bool isEmpty() const { return values.isEmpty() && lists.isEmpty(); }
};
using QVTOFXNodeRef = std::shared_ptr<QVTOFXNode>;

class QVTOFXParser
{
public:
    // The data as the server or the file gave it, header lines and all.
    // `encoding` is how single-byte text is read when the bytes are neither
    // marked nor valid UTF-8 (file imports pass the file's); by default the
    // header's CHARSET decides, else windows-1252.
    explicit QVTOFXParser(const QByteArray &data, std::optional<mirvo::TextEncoding> encoding = std::nullopt);
    ~QVTOFXParser();
    QVTOFXParser(const QVTOFXParser &) = delete;
    QVTOFXParser &operator=(const QVTOFXParser &) = delete;

    // Prepares the data: decoded, everything before the first "<" dropped,
    // kept as UTF-8.
    void setOFXData(const QByteArray &data);
    const QByteArray &OFXData() const { return m_data; }
    QString rawString() const;
    // False for a web page: "<html>" with "<head>", or "<HTML>" with "<HEAD>".
    bool isValidOFX() const;

    bool putTransactionsIntoAccounts() const { return m_putTransactionsIntoAccounts; }
    void setPutTransactionsIntoAccounts(bool put) { m_putTransactionsIntoAccounts = put; }
    QString ofxVersion() const { return QStringLiteral("103"); }
    // The zone OFX dates without one of their own are read in.
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }
    QTimeZone timeZone() const { return m_zone; }

    // Fills the result; synchronous. Plain SGML is read directly; anything
    // else (XML, attributes, broken markup) through its XML conversion and
    // the XML parser, which give the same result and word the errors.
    void parse();
    // Whether the last parse read the text directly. Turning the direct
    // reading off sends every text through the XML parser, to compare.
    bool wasReadDirectly() const { return m_readDirectly; }
    void setDirectReadingAllowed(bool allowed) { m_directReadingAllowed = allowed; }
    // Set when the markup broke off after its first element: what was read
    // before stays, but the answer is not whole and must not be used.
    const mirvo::Error &parseError() const { return m_parseError; }

    QVariantMap parsedOFXInfo() const;
    QVariantMap finalParsedOFXInfo() const { return m_finalParsedOFXInfo; }
    void setFinalParsedOFXInfo(const QVariantMap &info) { m_finalParsedOFXInfo = info; }

    // The accessors make what they are asked for, as empty dictionaries and lists.
    QVariantMap signOnInfo() { return info(QVTOFXSignOnInfo)->toVariantMap(); }
    QVariantMap accountsInfo() { return info(QVTOFXAccountsInfo)->toVariantMap(); }
    QVariantList accounts() { return variantList(list(QVTOFXAccountsInfo, QVTOFXAccounts)); }
    QVariantMap bankTransactionsInfo() { return info(QVTOFXBankTransactionsInfo)->toVariantMap(); }
    QVariantList bankTransactions() { return variantList(list(QVTOFXBankTransactionsInfo, QVTOFXTransactions)); }
    QVariantMap investmentTransactionsInfo() { return info(QVTOFXInvestmentTransactionsInfo)->toVariantMap(); }
    QVariantList investmentTransactions() { return variantList(list(QVTOFXInvestmentTransactionsInfo, QVTOFXTransactions)); }
    QVariantList investmentPositions() { return variantList(list(QVTOFXInvestmentTransactionsInfo, QVTOFXInvestmentPositions)); }
    QVariantMap securitiesInfo() { return info(QVTOFXSecuritiesInfo)->toVariantMap(); }
    QVariantList securities() { return variantList(list(QVTOFXSecuritiesInfo, QVTOFXSecurities)); }
    QVariantMap ledgerBalanceInfo() { return info(QVTOFXLedgerBalanceInfo)->toVariantMap(); }
    QVariantMap availableBalanceInfo() { return info(QVTOFXAvailableBalanceInfo)->toVariantMap(); }
    QVariantMap investmentBalanceInfo() { return info(QVTOFXInvestmentBalanceInfo)->toVariantMap(); }
    // The ledger balance when it holds anything, else the investment balance; nothing otherwise.
    std::optional<QVariantMap> balanceInfo() const;

    // A copy of the result fit for logs: every ACCTID and BANKID "REDACTED".
    QVariantMap debugInfo() const;

    // The key mapping: turns the items into import dictionaries in place,
    // converts the balances and fills finalParsedOFXInfo.
    void convertParsedOFXInfoUsingKeyMappingDictionary(const QVTOFXKeyMapping &mapping);
    // Each item converted in place; the same items in the same order.
    QList<QVTOFXNodeRef> convertItems(const QList<QVTOFXNodeRef> &items, const QVTOFXKeyMapping &mapping) const;

    // OFX date text read in `zone`; nothing when it is no date.
    static std::optional<QDateTime> calendarDateFromString(const QString &text, const QTimeZone &zone);
    static bool stringContainsNonBlankCharacters(const QString &text);
    static const QStringList &keysToContinuouslyAppend();
    static const QStringList &aggregateBuyKeys();
    static const QStringList &aggregateSellKeys();
    static const QStringList &aggregateSplitKeys();
    static const QStringList &aggregateReturnOfCapitalKeys();

    // The result as held inside, for the key mapping.
    QVTOFXNodeRef info(const QString &key);
    QList<QVTOFXNodeRef> &list(const QString &infoKey, const QString &listKey);

private:
    class Reader;
    friend class Reader;

    static QVariantList variantList(const QList<QVTOFXNodeRef> &nodes);
    QVTOFXNode *balanceNode() const;
    void convertBalance(QVTOFXNode *balance, const QVTOFXKeyMapping &mapping) const;
    bool readDirectly();
    void documentDidEnd();
    void associateInvestmentItemsWithSecurities(const QList<QVTOFXNodeRef> &items);
    void checkInvestmentTransactionCalculations();

    QByteArray m_data;
    QString m_text; // m_data decoded
    std::optional<mirvo::TextEncoding> m_encoding;
    QMap<QString, QVTOFXNodeRef> m_parsed;
    QVariantMap m_finalParsedOFXInfo;
    mirvo::Error m_parseError;
    QTimeZone m_zone;
    bool m_putTransactionsIntoAccounts = false;
    bool m_directReadingAllowed = true;
    bool m_readDirectly = false;
};
