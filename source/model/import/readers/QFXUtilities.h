#pragma once

#include "readers/QVTImportProblem.h"

#include "core/Error.h"
#include "xml/XMLParser.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class QFXUtilities;

// Told when a QFX reader has read its text.
class QFXUtilitiesDelegate
{
public:
    virtual ~QFXUtilitiesDelegate() = default;
    // qfxUtilities:finishedParsingTransactions:
    virtual void qfxUtilities(QFXUtilities &reader, const QVariantList &registers) = 0;
};

// The older reader of QFX and OFX text: statement and investment
// transactions, and the security list that names the securities of the
// investment ones. The SGML form is made well-formed XML before it is
// parsed, so unclosed leaf elements are read like closed ones.
//
// Values belong to the transaction (STMTTRN, TRANSFER, REINVEST) or the
// security (SECINFO) whose element holds them; anything outside both is not
// read, so a statement's dates or the security list never overwrite the
// last transaction. A date that does not read is left out and an amount
// without a digit reads as zero, as statements were always read, but both
// are reported with their line. On malformed XML the reader keeps the
// transactions whose element had ended and reports the parser's error.
class QFXUtilities : private mirvo::XMLParserDelegate
{
public:
    QFXUtilities();
    ~QFXUtilities() override;
    QFXUtilities(const QFXUtilities &) = delete;
    QFXUtilities &operator=(const QFXUtilities &) = delete;

    // Kept with the custom escapes applied, so that apostrophes and
    // "&amp;" pass the parser untouched; a null text is no text.
    void setQFXString(const QString &text);
    QString qfxString() const { return m_qfxString; }
    // When set, the file is read and parsed instead of the text.
    void setFileURL(const QString &path) { m_fileURL = path; }
    QString fileURL() const { return m_fileURL; }
    QFXUtilitiesDelegate *delegate() const { return m_delegate; }
    void setDelegate(QFXUtilitiesDelegate *delegate) { m_delegate = delegate; }
    // Dates are read in this zone (the system's from the start).
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    void setToday(QDate today) { m_today = today; }

    // Reads the text (or the file), then tells the delegate. False with
    // error() when the file could not be read or the XML is malformed; the
    // delegate is told in the second case, with what was read whole.
    bool beginParsing();
    // Whether the text holds an investment transaction list.
    bool isInvestmentOFX() const;

    QVariantList registers() const;
    const QVTImportProblems &problems() const { return m_problems; }
    mirvo::Error error() const { return m_error; }

private:
    enum class Code { None, Date, Amount, Shares, Price, Payee, Memo, CheckNumber, UniqueID, Symbol, SecurityName };

    void reset();
    void parseText(const QString &escapedText);
    void finishTransaction();
    void finishSecurity();
    void storeValue();
    std::optional<QDateTime> dateFromText(const QString &text) const;
    static Code codeForElement(const QString &name);

    void parserDidEndDocument(mirvo::XMLParser &parser) override;
    void didStartElement(mirvo::XMLParser &parser, const QString &name,
                         const QMap<QString, QString> &attributes) override;
    void didEndElement(mirvo::XMLParser &parser, const QString &name) override;
    void foundCharacters(mirvo::XMLParser &parser, const QString &text) override;
    void parseErrorOccurred(mirvo::XMLParser &parser, const mirvo::Error &error) override;

    QString m_qfxString;
    QString m_fileURL;
    QString m_fileText; // the file's text as last read
    QFXUtilitiesDelegate *m_delegate = nullptr;
    QTimeZone m_timeZone;
    QDate m_today;

    QList<QVariantMap> m_items;
    QHash<QString, QVariantMap> m_securities;
    QVTImportProblems m_problems;
    mirvo::Error m_error;

    // The element being read.
    int m_lineOffset = 0; // lines of the header taken off before parsing
    std::optional<QVariantMap> m_transaction;
    QString m_transactionElement;
    bool m_transactionOpen = false;
    QVTImportProblems m_transactionProblems; // reported once the transaction is whole
    std::optional<QVariantMap> m_security;
    int m_securityDepth = 0;
    Code m_code = Code::None;
    QString m_codeElement;
    QString m_value;
    int m_valueLine = 0;
};
