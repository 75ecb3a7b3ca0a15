#pragma once

#include "readers/QVTImportProblem.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <utility>
#include <optional>

class QVTImportDateReader;
class TextImportUtility;

// Told when a text reader has read its whole text.
class TextImportUtilityDelegate
{
public:
    virtual ~TextImportUtilityDelegate() = default;
    // tcfUtilities:finishedParsingRegisters:
    virtual void tcfUtilities(TextImportUtility &reader, const QVariantList &registers) = 0;
};

// Reads one-line bank text (tcf and txt statements): one transaction per
// line, fields separated by tabs, split lines below the transaction they
// belong to. Which field position holds which import key, and how the bank's
// labels become transaction type names, are the caller's tables.
//
// A transaction line starts with a field that reads as a date in the date
// format. A line whose date field holds letters or nothing is a split of the
// transaction above; one without letters that still does not read is a date
// that went wrong, and the line is skipped and reported, as is an amount
// without a digit and a split with no transaction above it.
class TextImportUtility
{
public:
    using PartsParsingMap = QMap<QString, QString>; // field position as decimal text → import key
    using TypeNamesMap = QMap<QString, QString>;    // bank label → transaction type name

    // A null text is a reader without text: it reads nothing.
    explicit TextImportUtility(QString contentString);
    ~TextImportUtility();
    TextImportUtility(const TextImportUtility &) = delete;
    TextImportUtility &operator=(const TextImportUtility &) = delete;

    // The layout of a TCF file, as the document hands it in.
    static PartsParsingMap tcfTransactionPartsParsingMap();
    static PartsParsingMap tcfSplitsPartsParsingMap();
    static TypeNamesMap tcfTransactionTypeNamesMap();

    QString contentString() const { return m_contentString; }
    // Percent style ("%d/%m/%y" from the start).
    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString &format) { m_dateFormat = format; m_prepared = false; }
    PartsParsingMap transactionPartsParsingMap() const { return m_transactionPartsParsingMap; }
    void setTransactionPartsParsingMap(const PartsParsingMap &map)
    {
        m_transactionPartsParsingMap = map;
        m_prepared = false;
    }
    PartsParsingMap splitsPartsParsingMap() const { return m_splitsPartsParsingMap; }
    void setSplitsPartsParsingMap(const PartsParsingMap &map)
    {
        m_splitsPartsParsingMap = map;
        m_prepared = false;
    }
    TypeNamesMap transactionTypeNamesMap() const { return m_transactionTypeNamesMap; }
    void setTransactionTypeNamesMap(const TypeNamesMap &map)
    {
        m_transactionTypeNamesMap = map;
        m_prepared = false;
    }
    TextImportUtilityDelegate *delegate() const { return m_delegate; }
    void setDelegate(TextImportUtilityDelegate *delegate) { m_delegate = delegate; }

    // Dates are the start of their day in this zone (the system's from the start).
    QTimeZone timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; m_prepared = false; }
    // The day two-digit years are placed around (today from the start).
    QDate today() const { return m_today; }
    void setToday(QDate today) { m_today = today; m_prepared = false; }

    // The transactions read so far, each with its "splits".
    QVariantList transactions() const;
    // The lines skipped, in file order.
    const QVTImportProblems &problems() const { return m_problems; }
    // One register holding the transactions; none for a reader without text.
    QVariantList registers() const;

    // Reads the whole text (once), then tells the delegate.
    void parse();
    // Reads one line into a dictionary and files it; `lineNumber` is the
    // 1-based line reported with a problem.
    void parseOneLineString(QStringView line, int lineNumber = 0);
    bool stringIsSplitLine(QStringView line);

private:
    enum class LineKind { Transaction, Split, BadDate };
    struct BadField
    {
        QString code;
        QString text;
    };
    // How one field is read; a layout lists them in the order of their keys,
    // so that a line's dictionary is filled front to back.
    enum class FieldKind { Date, Amount, TypeName, Text, Splits };
    struct FieldReading
    {
        qsizetype position = -1; // -1 for the "splits" entry every line has
        QString key;
        FieldKind kind = FieldKind::Text;
        qsizetype keyIndex = 0; // of the key among the layout's distinct keys
    };
    // A line's dictionary starts as a copy of `prototype`, which holds every
    // key of the layout: copying a tree needs no key comparisons, filling
    // and pruning it by position neither.
    struct LineLayout
    {
        QList<FieldReading> readings;
        QVariantMap prototype;
    };

    void prepare();
    LineKind lineKind(const QList<QStringView> &fields, QString *badDate);
    std::optional<QDateTime> dateFromField(QStringView field);
    // The dictionary of one line, or the field that kept it from being read.
    QVariantMap dictionaryForFields(const QList<QStringView> &fields, const LineLayout &layout,
                                    std::optional<BadField> *bad);
    static LineLayout layoutForMap(const PartsParsingMap &map);
    void splitLine(QStringView line);

    QString m_contentString;
    QString m_dateFormat;
    PartsParsingMap m_transactionPartsParsingMap;
    PartsParsingMap m_splitsPartsParsingMap;
    TypeNamesMap m_transactionTypeNamesMap;
    TextImportUtilityDelegate *m_delegate = nullptr;
    QTimeZone m_timeZone;
    QDate m_today;

    QList<QVariantMap> m_transactions;
    // Whether the last transaction line was read: the splits below a skipped
    // one have no transaction to go to.
    bool m_lastTransactionRead = false;
    QVTImportProblems m_problems;

    // Made from the properties when reading starts.
    std::unique_ptr<QVTImportDateReader> m_dateReader;
    bool m_prepared = false;
    LineLayout m_transactionLayout;
    LineLayout m_splitLayout;
    QList<qsizetype> m_datePositions; // of the transaction layout, in order
    QList<QStringView> m_fields;      // of the line being read
    QString m_lastDateText;           // statements repeat a date line after line
    std::optional<QDateTime> m_lastDate;
    QList<std::pair<QString, QString>> m_localizedTypeNames; // bank label, type name
    QHash<QString, std::optional<QDateTime>> m_dates; // statements repeat their dates
};
