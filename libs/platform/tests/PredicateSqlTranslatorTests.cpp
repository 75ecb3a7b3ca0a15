/*
 * Checks that a predicate turned into a SQL condition selects the same rows as the predicate
 * evaluated in memory. One table of rows, kRows, feeds both sides: the fixture inserts it into an
 * in-memory SQLite database, and objectOf turns each row into the variant map that evaluate reads.
 * For each entry of kCases the translator either refuses with a reason, or its clause runs through
 * select and the ids are compared with those from evaluated. The resolver, the joins in select and
 * the stored forms in SetUp have to agree, since the clause names their aliases and its parameters
 * are compared with the stored values. The remaining tests cover the folding function, values kept
 * out of the SQL text, the parameter limit, and the default bindings.
 */
#include "core/VariantSet.h"
#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "predicate/PredicateSqlTranslator.h"
#include "predicate/PredicateValues.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace mirvo;

namespace {

// Gives the std::string that the assertion messages stream.
std::string text(const QString &s)
{
    return s.toStdString();
}

// Parses an ISO time with milliseconds. setTimeZone keeps the clock reading and changes the zone,
// so text ending in Z keeps its instant, while text with another offset would be moved.
QDateTime utc(const char *iso)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    d.setTimeZone(QTimeZone::utc());
    return d;
}

// Goes through text rather than a double, so that digits such as those of 0.1000000000000000000001
// survive into the Decimal.
QVariant dec(const char *s)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromUtf8(s)));
}

// One record in the neutral form from which both the database row and the in-memory object are
// built. An invalid variant becomes NULL on one side and an absent key on the other; cents is the
// amount in hundredths, and parent is the id of another row.
struct Row
{
    qint64 id;
    QVariant name, hidden, count, cents, rate, date, code, data, parent;
    QStringList accounts; // of the row's items; "" is an item without account
};

// Rows chosen for the edges: NULLs, case and accents, characters beyond the
// BMP and above the surrogates (code-point order), wildcard characters.
const Row kRows[] = {
    {1, QString::fromUtf8("Caf\u00e9"), false, 3, 1250, 0.1, utc("2012-05-10T12:00:00.000Z"), QStringLiteral("Caf\u00e9"),
     QByteArray("\x01\x02", 2), {}, {QStringLiteral("A1"), QStringLiteral("B2")}},
    {2, QStringLiteral("CAFE"), true, 1, -500, 0.30000000000000004, utc("2012-05-11T00:00:00.000Z"), QStringLiteral("cafe"),
     QByteArray("\x01", 1), 1, {QStringLiteral("A1")}},
    {3, QStringLiteral("Stra\u00dfe"), {}, {}, 0, {}, {}, QStringLiteral("ZZZ"), {}, 1, {}},
    {4, {}, false, 2, {}, 2.5, utc("2001-01-01T00:00:00.000Z"), {}, QByteArray(), 2, {QStringLiteral("B2"), QString()}},
    {5, QString::fromUtf8("\U0001F4B6 cash"), true, 10, 99999, -1.0, utc("2030-01-01T00:00:00.001Z"), QStringLiteral("\U0001F4B6 cash"),
     {}, 3, {QStringLiteral("C3")}},
    {6, QString::fromUtf8("\uff21 wide"), {}, 0, 1, 1e300, {}, QStringLiteral("a"), {}, 4, {QString()}},
    {7, QStringLiteral("a[b]*c?"), false, -3, 1250, 0.1, utc("2012-05-10T11:59:59.999Z"), QStringLiteral("a[b]*c?"), {}, {},
     {QStringLiteral("A1"), QStringLiteral("A2")}},
    {8, QString(), false, 2, 1251, 0.25, {}, QString(), {}, 7, {}},
    {9, QStringLiteral("x' OR 1=1 --"), true, 5, 12, 3.0, {}, QStringLiteral("%_"), QByteArray("\x02", 1), {}, {}},
};

// Builds the map that stands for a row in memory. The parent is nested one level only, because the
// recursive call passes withParent as false; this matches the single parent join in select.
QVariantMap objectOf(const Row &row, bool withParent = true)
{
    QVariantMap m;
    // Leaves the key out for an invalid variant, which is how the map says NULL. A variant holding
    // an empty string is valid and is inserted, so empty and missing stay different.
    const auto put = [&m](const char *key, const QVariant &v) {
        if (v.isValid())
            m.insert(QLatin1String(key), v);
    };
    put("name", row.name);
    put("hidden", row.hidden);
    // The literals in kRows hold count as int; the map carries it as a 64-bit integer.
    put("count", row.count.isValid() ? QVariant(qint64(row.count.toLongLong())) : QVariant());
    // Rebuilds the decimal from magnitude, exponent -2 and sign: 1250 becomes 12.5, and -500
    // becomes 500 with exponent -2 and the negative flag, so -5.
    put("amount", row.cents.isValid() ? QVariant::fromValue(Decimal::fromParts(Decimal::Mantissa(std::abs(row.cents.toLongLong())), -2,
                                                                               row.cents.toLongLong() < 0))
                                      : QVariant());
    put("rate", row.rate);
    put("date", row.date);
    put("code", row.code);
    put("data", row.data);
    if (withParent && row.parent.isValid()) {
        // Finds the parent by id, as the join does: row 4 has parent 2, so its map gets the name,
        // count and other values of row 2.
        for (const Row &p : kRows) {
            if (p.id == row.parent.toLongLong())
                m.insert(QStringLiteral("parent"), objectOf(p, false));
        }
    }
    // One member per item, an empty map for an item without account. No row of kRows lists an
    // account twice, so collecting them in a set loses nothing.
    VariantSet items;
    for (const QString &account : row.accounts)
        items.insert(account.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("account"), account}});
    // Inserted even when the set is empty, so a row without items shows an empty collection and
    // not a missing key.
    m.insert(QStringLiteral("items"), QVariant::fromValue(items));
    return m;
}

// One deleter for both handle types, chosen by overload. Statements have to be finalized before
// their connection closes, since sqlite3_close refuses while one is open; here they are locals of
// the helpers and tests, and the connection belongs to the fixture, which outlives them.
struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};

// Stored forms of the test table: amounts as integer cents, dates as
// milliseconds; a value these cannot hold exactly is refused.
std::optional<QVariant> bindCents(const QVariant &value)
{
    // Turns the compared value into a Decimal first, whatever number type it came in. Text, dates
    // and other types are refused, which makes the whole predicate untranslatable.
    Decimal amount;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        amount = value.value<Decimal>();
    else if (value.typeId() == QMetaType::Double)
        amount = Decimal::fromDouble(value.toDouble());
    else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        amount = Decimal(std::int64_t(value.toLongLong()));
    else
        return std::nullopt;
    // Shifts the point by two places and lets the integer binding judge the result: 12.5 becomes
    // 1250 and is bound, while 12.505 becomes 1250.5 and is refused instead of rounded.
    return PredicateSqlTranslator::defaultBinding(SqlColumnType::Integer, QVariant::fromValue(amount.multiplyByPowerOf10(2)));
}

std::optional<QVariant> bindDate(const QVariant &value)
{
    // A plain number is not taken as a time, so date == 5 is refused.
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    // The same conversion as in SetUp, so that bound and stored dates compare as integers.
    return QVariant(value.toDateTime().toMSecsSinceEpoch());
}

// Tells the translator which SQL expression stands for a key path. The aliases r and p are those
// of the FROM clause in select and have to change together with it; an unknown path gives nullopt.
std::optional<SqlColumn> resolveColumn(const QString &path)
{
    // Columns whose stored form is that of the value itself, so they need no binding function of
    // their own. The parent paths read the joined row p.
    const struct
    {
        const char *path;
        const char *sql;
        SqlColumnType type;
    } columns[] = {
        {"name", "r.name", SqlColumnType::Text},     {"hidden", "r.hidden", SqlColumnType::Integer},
        {"count", "r.count", SqlColumnType::Integer}, {"rate", "r.rate", SqlColumnType::Real},
        {"code", "r.code", SqlColumnType::Text},      {"data", "r.data", SqlColumnType::Blob},
        {"parent.name", "p.name", SqlColumnType::Text}, {"parent.count", "p.count", SqlColumnType::Integer},
    };
    for (const auto &c : columns) {
        if (path == QLatin1String(c.path))
            return SqlColumn{QString::fromLatin1(c.sql), c.type, {}, {}, {}};
    }
    // Type Other has no default binding, so amount and date each bring the function that converts
    // a compared value to the stored form.
    if (path == QLatin1String("amount"))
        return SqlColumn{QStringLiteral("r.cents"), SqlColumnType::Other, bindCents, {}, {}};
    if (path == QLatin1String("date"))
        return SqlColumn{QStringLiteral("r.date"), SqlColumnType::Other, bindDate, {}, {}};
    // A to-many path also names the table to look in and the condition that ties its rows to the
    // outer row r. The alias i is used by these three strings only and does not appear in select.
    if (path == QLatin1String("items.account"))
        return SqlColumn{QStringLiteral("i.account"), SqlColumnType::Text, {}, QStringLiteral("items i"),
                         QStringLiteral("i.row_id = r.id")};
    return std::nullopt;
}

// Googletest builds a new fixture object for each test, so each one starts with a freshly filled
// database of its own.
class PredicateSql : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        m_db.reset(raw);
        exec("CREATE TABLE rows (id INTEGER PRIMARY KEY, name TEXT, hidden INTEGER, count INTEGER, cents INTEGER, "
             "rate REAL, date INTEGER, code TEXT, data BLOB, parent INTEGER)");
        exec("CREATE TABLE items (id INTEGER PRIMARY KEY, row_id INTEGER, account TEXT)");
        for (const Row &row : kRows) {
            // Milliseconds since the epoch, the form that bindDate produces for the values in a
            // predicate.
            const QVariant date = row.date.isValid() ? QVariant(row.date.toDateTime().toMSecsSinceEpoch()) : QVariant();
            // Booleans are stored as 1 and 0, and an unset hidden stays NULL, so that hidden ==
            // nil can tell it from NO.
            insert("INSERT INTO rows VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {row.id, row.name, row.hidden.isValid() ? QVariant(row.hidden.toBool() ? 1 : 0) : QVariant(), row.count,
                    row.cents, row.rate, date, row.code, row.data, row.parent});
            // An item without account still gets a row, with NULL in account, so the item itself
            // is not lost.
            for (const QString &account : row.accounts)
                insert("INSERT INTO items (row_id, account) VALUES (?, ?)", {row.id, account.isEmpty() ? QVariant() : account});
        }
        // The functions belong to this connection and are registered in each test. Whether a
        // translator may use them is a separate switch, setFunctionsRegistered.
        ASSERT_TRUE(PredicateSqlTranslator::registerFunctions(m_db.get()));
    }

    // A failed assertion returns from this helper only; the caller carries on with the failure
    // recorded.
    void exec(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db.get());
    }

    // Binds the values in the order of the question marks. An INSERT yields no row, so a single
    // step has to answer SQLITE_DONE.
    void insert(const char *sql, const QVariantList &values)
    {
        sqlite3_stmt *raw = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db.get(), sql, -1, &raw, nullptr), SQLITE_OK);
        // Takes ownership before the next assertions, which may return early, so the statement is
        // finalized on those paths too.
        std::unique_ptr<sqlite3_stmt, SqliteCloser> statement(raw);
        ASSERT_TRUE(PredicateSqlTranslator::bindParameters(raw, values));
        ASSERT_EQ(sqlite3_step(raw), SQLITE_DONE);
    }

    // Runs a translated clause and returns the ids it selects. The order by id is also the order
    // of kRows, so the list can be compared directly with that of evaluated.
    QList<qint64> select(const SqlWhereClause &clause)
    {
        // The LEFT JOIN keeps rows without a parent, with NULL in the columns of p. With an inner
        // join, parent.name == nil could not find them.
        const QByteArray sql = "SELECT r.id FROM rows r LEFT JOIN rows p ON p.id = r.parent WHERE " + clause.sql.toUtf8()
            + " ORDER BY r.id";
        sqlite3_stmt *raw = nullptr;
        QList<qint64> ids;
        const int rc = sqlite3_prepare_v2(m_db.get(), sql.constData(), -1, &raw, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sql.constData() << ": " << sqlite3_errmsg(m_db.get());
        // ASSERT macros can't be used in a function that returns a value, so a failed prepare is
        // recorded by EXPECT and then left by hand.
        if (rc != SQLITE_OK)
            return ids;
        std::unique_ptr<sqlite3_stmt, SqliteCloser> statement(raw);
        // Catches a clause with more or fewer placeholders than values, before the binding starts.
        EXPECT_EQ(sqlite3_bind_parameter_count(raw), clause.parameters.size()) << sql.constData();
        EXPECT_TRUE(PredicateSqlTranslator::bindParameters(raw, clause.parameters));
        while (sqlite3_step(raw) == SQLITE_ROW)
            ids.append(sqlite3_column_int64(raw, 0));
        return ids;
    }

    // The reference answer: the ids of the rows whose map satisfies the predicate, in the order of
    // kRows.
    static QList<qint64> evaluated(const Predicate &p)
    {
        QList<qint64> ids;
        for (const Row &row : kRows) {
            if (p.evaluate(objectOf(row)))
                ids.append(row.id);
        }
        return ids;
    }

    std::unique_ptr<sqlite3, SqliteCloser> m_db;
};

// When a case may become SQL: with any translator, only with one told that the functions are
// registered, or not at all.
enum class Translates { Always, WithFunctions, Never };

struct SqlCase
{
    const char *format;
    QVariantList args;
    Translates translates;
};

// Each entry is run with and without the functions. Among the Never entries are values the column
// can't hold exactly (count < 2.5, amount < 12.505), an unknown key, a variable without value, and
// a to-many path without ANY or ALL. One such part refuses the whole: count == 1 OR unknown == 1
// is not translated by halves.
const SqlCase kCases[] = {
    {"name == 'Caf\u00e9'", {}, Translates::Always},
    {"name != 'Caf\u00e9'", {}, Translates::Always},
    {"name == nil", {}, Translates::Always},
    {"name != nil AND NOT name == ''", {}, Translates::Always},
    {"hidden == NO", {}, Translates::Always},
    {"((hidden = NO) || (hidden = nil))", {}, Translates::Always},
    {"NOT (hidden == YES)", {}, Translates::Always},
    {"count > 2", {}, Translates::Always},
    {"count <= 2 OR count >= 2.0", {}, Translates::Always},
    {"2 < count AND 10 >= count", {}, Translates::Always},
    {"NOT count < 3", {}, Translates::Always},
    {"count < 2.5", {}, Translates::Never},
    {"count == 'x'", {}, Translates::Never},
    {"amount > 10", {}, Translates::Always},
    {"amount == 12.5 OR amount == %@", {-5}, Translates::Always},
    {"amount < %@", {QVariant::fromValue(Decimal::fromString(QStringLiteral("12.505")))}, Translates::Never},
    {"amount BETWEEN {1, 20}", {}, Translates::Always},
    {"NOT amount BETWEEN {%@, %@}", {dec("-5"), 12.5}, Translates::Always},
    {"rate < 0.3", {}, Translates::Always},
    {"rate == 0.1 OR rate == %@ OR rate > 1e299", {0.30000000000000004}, Translates::Always},
    {"rate > %@", {dec("0.1000000000000000000001")}, Translates::Never},
    {"rate >= 0 AND rate < 3", {}, Translates::Always},
    {"date > %@", {utc("2012-05-10T12:00:00.000Z")}, Translates::Always},
    {"date BETWEEN %@", {QVariant(QVariantList{utc("2012-05-10T00:00:00.000Z"), utc("2012-05-10T12:00:00.000Z")})},
     Translates::Always},
    {"date == 5", {}, Translates::Never},
    {"name BEGINSWITH 'Ca' OR name BEGINSWITH '\U0001F4B6'", {}, Translates::Always},
    {"name ENDSWITH '\u00e9' OR name ENDSWITH 'cash'", {}, Translates::Always},
    {"name CONTAINS 'a'", {}, Translates::Always},
    {"name CONTAINS '' OR name BEGINSWITH '' OR name ENDSWITH ''", {}, Translates::Always},
    {"NOT name CONTAINS 'a'", {}, Translates::Always},
    {"name LIKE 'C*'", {}, Translates::Always},
    {"name LIKE '?af\u00e9' OR name LIKE '? cash'", {}, Translates::Always},
    {"name LIKE 'a[b]\\\\*c\\\\?' OR name LIKE '*[*'", {}, Translates::Always},
    {"name LIKE '*'", {}, Translates::Always},
    {"name IN {'Caf\u00e9', 'CAFE', nil}", {}, Translates::Always},
    {"name IN {}", {}, Translates::Always},
    {"NOT count IN %@", {QVariant::fromValue(VariantSet({1, 3}))}, Translates::Always},
    {"name IN 'Caf\u00e9 au lait'", {}, Translates::Never},
    {"name ==[c] 'caf\u00c9'", {}, Translates::WithFunctions},
    {"name ==[cd] 'cafe' OR name ==[c,128] 'STRASSE'", {}, Translates::WithFunctions},
    {"name CONTAINS[cd] 'AFE' AND NOT name BEGINSWITH[c] 'c'", {}, Translates::WithFunctions},
    {"name ENDSWITH[d] 'e'", {}, Translates::WithFunctions},
    {"name LIKE[c] 'caf*'", {}, Translates::WithFunctions},
    {"name IN[c] {'cafe', 'strasse'}", {}, Translates::WithFunctions},
    {"name BETWEEN[c] {'c', 'd'}", {}, Translates::WithFunctions},
    {"name MATCHES '[A-Z].*' OR name MATCHES[c] 'caf.'", {}, Translates::WithFunctions},
    {"NOT name MATCHES '.*a.*'", {}, Translates::WithFunctions},
    {"name < 'D'", {}, Translates::Always},
    {"name > '\uff21' OR name < '\U0001F4B6'", {}, Translates::Always},
    {"name >[c] 'c'", {}, Translates::WithFunctions},
    {"code == name", {}, Translates::Always},
    {"code != name", {}, Translates::Always},
    {"code < name", {}, Translates::Always},
    {"code ==[c] name", {}, Translates::WithFunctions},
    {"count == rate", {}, Translates::Never},
    {"ANY items.account == 'A1'", {}, Translates::Always},
    {"ALL items.account BEGINSWITH 'A'", {}, Translates::Always},
    {"NONE items.account IN {'A1', 'B2'}", {}, Translates::Always},
    {"ANY items.account == nil", {}, Translates::Always},
    {"ALL items.account != nil", {}, Translates::Always},
    {"ANY items.account LIKE[c] 'a*'", {}, Translates::WithFunctions},
    {"items.account == 'A1'", {}, Translates::Never},
    {"parent.name == 'Caf\u00e9'", {}, Translates::Always},
    {"parent.name == nil", {}, Translates::Always},
    {"parent.count > count", {}, Translates::Always},
    {"ANY parent.name == 'Caf\u00e9'", {}, Translates::Always},
    {"ALL parent.name == 'Caf\u00e9'", {}, Translates::Always},
    {"data == %@ OR data == %@", {QByteArray("\x01\x02", 2), QByteArray()}, Translates::Always},
    {"data != %@", {QByteArray("\x01", 1)}, Translates::Always},
    {"data < %@", {QByteArray("\x01", 1)}, Translates::Never},
    {"name == %@", {QStringLiteral("x' OR 1=1 --")}, Translates::Always},
    {"name == %@", {QString(QChar(0xD800))}, Translates::Never},
    {"TRUEPREDICATE", {}, Translates::Always},
    {"FALSEPREDICATE OR count == 3", {}, Translates::Always},
    {"NOT (count > 1 AND name == nil)", {}, Translates::Always},
    {"unknown == 1", {}, Translates::Never},
    {"name == $X", {}, Translates::Never},
    {"SELF == nil", {}, Translates::Never},
    {"count == 1 OR unknown == 1", {}, Translates::Never},
};

} // namespace

// The main comparison. Take NOT count < 3: the in-memory side counts a missing count as not less,
// so rows 1, 3, 5 and 9 are expected, and the SQL has to bring back row 3 although its count is
// NULL and a bare NOT over NULL would drop it.
TEST_F(PredicateSql, AgreesWithEvaluationInMemory)
{
    for (const bool functions : {true, false}) {
        PredicateSqlTranslator translator(resolveColumn);
        translator.setFunctionsRegistered(functions);
        for (const SqlCase &c : kCases) {
            Error error;
            const Predicate p = Predicate::parse(QString::fromUtf8(c.format), c.args, &error);
            ASSERT_FALSE(p.isNull()) << c.format << ": " << text(error.localizedDescription());
            QString reason;
            const auto clause = translator.translate(p, &reason);
            // With the functions switched off, a WithFunctions case has to be refused just like a
            // Never one.
            const bool expected = c.translates == Translates::Always || (functions && c.translates == Translates::WithFunctions);
            ASSERT_EQ(clause.has_value(), expected) << c.format << (clause ? " as " + text(clause->sql) : "");
            // A refusal is a valid outcome here, but it has to say why.
            if (!clause) {
                EXPECT_FALSE(reason.isEmpty()) << c.format;
                continue;
            }
            // For amount == 12.5 OR amount == -5 both sides give 1, 2 and 7, the rows with 1250,
            // -500 and 1250 cents. The SQL text is printed on a mismatch.
            EXPECT_EQ(select(*clause), evaluated(p)) << c.format << "\n" << text(clause->sql);
        }
    }
}

// The folding function answers what foldText answers, for ASCII (folded
// from the bytes) and for every other text alike.
TEST_F(PredicateSql, TheFoldingFunctionFoldsAsTheEvaluationDoes)
{
    using namespace mirvo::predicates;
    // The characters 1 to 127 in one string; NUL is left out.
    QString everyAscii;
    for (char16_t c = 1; c < 0x80; ++c)
        everyAscii.append(QChar(c));
    const QString texts[] = {QString(), QStringLiteral("Groceries"), QStringLiteral("ACME Store #12"), everyAscii,
                             QString::fromUtf8("Caf\u00C9 \u00DFtra\u00DFe"), QString::fromUtf8("\u0130stanbul")};
    sqlite3_stmt *raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_db.get(), "SELECT mirvo_fold(?1, ?2)", -1, &raw, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, SqliteCloser> statement(raw);
    for (const QString &t : texts) {
        // No folding, each kind of folding alone, and both together.
        for (const quint32 options : {0u, kCaseInsensitiveOption, kDiacriticInsensitiveOption,
                                      kCaseInsensitiveOption | kDiacriticInsensitiveOption}) {
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(raw);
            ASSERT_TRUE(PredicateSqlTranslator::bindParameters(raw, {t, qint64(options)}));
            ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
            // The pointer belongs to the statement and lasts until the next reset or step, so the
            // text is copied into a QString at once. The byte count is asked for after the text,
            // when it is the length in UTF-8.
            const auto *folded = reinterpret_cast<const char *>(sqlite3_column_text(raw, 0));
            EXPECT_EQ(QString::fromUtf8(folded, sqlite3_column_bytes(raw, 0)), foldText(t, options))
                << text(t) << " " << options;
        }
    }
}

// Passes a value full of SQL syntax through several operators and checks that the clause shows no
// trace of it.
TEST_F(PredicateSql, ValuesOnlyTravelAsParameters)
{
    PredicateSqlTranslator translator(resolveColumn);
    translator.setFunctionsRegistered(true);
    const QString hostile = QStringLiteral("x' OR 1=1; DROP TABLE rows; --");
    for (const char *format : {"name == %@", "name BEGINSWITH %@", "name LIKE %@", "name MATCHES[c] %@", "name IN {%@}",
                               "ANY items.account ENDSWITH %@", "name CONTAINS[cd] %@"}) {
        const auto clause = translator.translate(Predicate::parse(QString::fromUtf8(format), {hostile}));
        ASSERT_TRUE(clause) << format;
        EXPECT_FALSE(clause->sql.contains(QLatin1String("DROP"))) << text(clause->sql);
        // Not even a quote may appear, so the clause can't contain a string literal at all.
        EXPECT_FALSE(clause->sql.contains(QLatin1Char('\''))) << text(clause->sql);
        // No row holds this text; row 9 has a similar but different one. A row found here would
        // mean that the value had acted as SQL.
        EXPECT_TRUE(select(*clause).isEmpty()) << format;
    }
    // Fails if the table rows is gone.
    exec("SELECT count(*) FROM rows");
}

TEST_F(PredicateSql, ParameterLimitAndResolverRefusals)
{
    QVariantList many;
    // Fifty different integers, more than the limit of 20 set below but within the default one.
    for (int i = 0; i < 50; ++i)
        many.append(i);
    const Predicate in = Predicate::parse(QStringLiteral("count IN %@"), {QVariant(many)});
    PredicateSqlTranslator translator(resolveColumn);
    EXPECT_TRUE(translator.translate(in));
    translator.setMaximumParameterCount(20);
    QString reason;
    EXPECT_FALSE(translator.translate(in, &reason));
    EXPECT_FALSE(reason.isEmpty());

    // Without a resolver nothing that reads a key translates.
    PredicateSqlTranslator blind(nullptr);
    EXPECT_FALSE(blind.translate(Predicate::parse(QStringLiteral("count == 1"))));
    // Constant predicates read no key, so they translate without a resolver and need no
    // parameters.
    const auto constant = blind.translate(Predicate::parse(QStringLiteral("TRUEPREDICATE AND NOT FALSEPREDICATE")));
    ASSERT_TRUE(constant);
    EXPECT_TRUE(constant->parameters.isEmpty());
}

// A value is bound only if the column type can hold it without change; otherwise the binding is
// refused. Thus 42.5 and 1e30 don't fit an integer, and 9007199254740993, which is 2 to the 53rd
// plus 1, has no double, while its neighbour 9007199254740992 has.
TEST(PredicateSqlBinding, DefaultBindingsKeepValuesExact)
{
    const struct
    {
        SqlColumnType type;
        QVariant value;
        QVariant expected; // invalid: refused
    } cases[] = {
        {SqlColumnType::Integer, true, qint64(1)},
        {SqlColumnType::Integer, dec("42"), qint64(42)},
        {SqlColumnType::Integer, 42.0, qint64(42)},
        {SqlColumnType::Integer, dec("42.5"), {}},
        {SqlColumnType::Integer, dec("1e30"), {}},
        {SqlColumnType::Integer, QStringLiteral("42"), {}},
        {SqlColumnType::Real, 0.1, 0.1},
        {SqlColumnType::Real, dec("0.1"), 0.1},
        {SqlColumnType::Real, dec("0.1000000000000000000001"), {}},
        {SqlColumnType::Real, qint64(9007199254740993LL), {}},
        {SqlColumnType::Real, qint64(9007199254740992LL), 9007199254740992.0},
        {SqlColumnType::Text, QStringLiteral("x"), QStringLiteral("x")},
        {SqlColumnType::Text, QString(QChar(0)), {}},
        {SqlColumnType::Text, 5, {}},
        {SqlColumnType::Blob, QByteArray("ab"), QByteArray("ab")},
        {SqlColumnType::Blob, QStringLiteral("ab"), {}},
        {SqlColumnType::Other, 1, {}},
    };
    for (const auto &c : cases) {
        const auto bound = PredicateSqlTranslator::defaultBinding(c.type, c.value);
        EXPECT_EQ(bound.has_value(), c.expected.isValid()) << text(c.value.toString());
        // Checks both sides, because a failed expectation above doesn't stop the loop and an empty
        // optional must not be read.
        if (bound && c.expected.isValid()) {
            // The type is compared on its own, since QVariant equality converts between number
            // types and would take 42 and 42.0 as equal.
            EXPECT_EQ(bound->typeId(), c.expected.typeId()) << text(c.value.toString());
            EXPECT_EQ(*bound, c.expected) << text(c.value.toString());
        }
    }
}
