/*
 * Exercises a settings store with two layers: values set by the program, which are kept in a file,
 * and registered defaults that show through where nothing is set. The tests follow a value from
 * setter to typed getter, out to the file and back into a new instance, and check which changes
 * reach observers. They also cover damaged files, a change of file and use from several threads.
 * Each test works on files in its own temporary directory, and those that check saved values
 * synchronize before copying the file or opening it again.
 */
#include "defaults/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using mirvo::Notification;
using mirvo::NotificationCenter;
using mirvo::ObserverToken;
using mirvo::UserDefaults;

namespace {

// GoogleTest builds a new fixture for each test, so files written by one test are not seen by the
// next, even under the same name.
class UserDefaultsTest : public ::testing::Test
{
protected:
    QString path(const char *name = "defaults.ini") const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Deletes the directory with its files when the fixture is destroyed, so paths from it are
    // good for the length of one test.
    QTemporaryDir m_dir;
};

TEST_F(UserDefaultsTest, PersistentValuesHideRegisteredOnes)
{
    UserDefaults defaults(path());
    defaults.registerDefaults({{QStringLiteral("ShowCents"), true}, {QStringLiteral("Columns"), 4}});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ShowCents")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Columns")), 4);

    // A stored false must hide the registered true: what counts is that a value is present, not
    // what it is.
    defaults.setBool(false, QStringLiteral("ShowCents"));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("ShowCents")));
    EXPECT_EQ(defaults.dictionaryRepresentation().value(QStringLiteral("ShowCents")).toBool(), false);

    defaults.removeObjectForKey(QStringLiteral("ShowCents"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ShowCents"))) << "back to the registered value";

    defaults.setObject(QVariant(7), QStringLiteral("Columns"));
    // Setting an invalid QVariant acts as a removal, so the stored 7 goes and the registered 4
    // shows again.
    defaults.setObject(QVariant(), QStringLiteral("Columns"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Columns")), 4) << "a null value removes";

    // A key in neither layer gives an invalid variant, and the typed getters give false, 0 and a
    // null string, so a caller who must tell "absent" from "zero" has to use objectForKey.
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("Absent")).isValid());
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Absent")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Absent")), 0);
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("Absent")).isNull());
}

TEST_F(UserDefaultsTest, TypedGettersReadStoredValuesAsThePlatformDid)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        QString asString;  // null: no string answer
    };
    // Text is read by its leading part, and each getter goes by its own rule. "-3.5e1x" gives -3
    // as an integer, since reading stops at the point, but -35.0 as a double, which takes the
    // exponent too. "YES" is true yet 0 as a number, "000" is false, and digits too large for 64
    // bits stop at the maximum. Doubles lose their fraction towards zero, so -2.75 becomes -2.
    const Case cases[] = {
        {"bool on", QVariant(true), true, 1, 1.0, QStringLiteral("true")},
        {"integer", QVariant(42), true, 42, 42.0, QStringLiteral("42")},
        {"zero", QVariant(0), false, 0, 0.0, QStringLiteral("0")},
        {"double", QVariant(2.75), true, 2, 2.75, QStringLiteral("2.75")},
        {"negative double", QVariant(-2.75), true, -2, -2.75, QStringLiteral("-2.75")},
        {"YES", QVariant(QStringLiteral("YES")), true, 0, 0.0, QStringLiteral("YES")},
        {"no", QVariant(QStringLiteral("no")), false, 0, 0.0, QStringLiteral("no")},
        {"true text", QVariant(QStringLiteral("true")), true, 0, 0.0, QStringLiteral("true")},
        {"false text", QVariant(QStringLiteral("false")), false, 0, 0.0, QStringLiteral("false")},
        {"leading number", QVariant(QStringLiteral("  12abc")), true, 12, 12.0, QStringLiteral("  12abc")},
        {"zero padded", QVariant(QStringLiteral("+007")), true, 7, 7.0, QStringLiteral("+007")},
        {"zero text", QVariant(QStringLiteral("000")), false, 0, 0.0, QStringLiteral("000")},
        {"decimal text", QVariant(QStringLiteral("-3.5e1x")), true, -3, -35.0, QStringLiteral("-3.5e1x")},
        {"huge text", QVariant(QStringLiteral("99999999999999999999999")), true,
         std::numeric_limits<qint64>::max(), 1e23, QStringLiteral("99999999999999999999999")},
        {"empty text", QVariant(QString()), false, 0, 0.0, QString()},
        {"list", QVariant(QVariantList{1, 2}), false, 0, 0.0, QString()},
        {"nan", QVariant(std::nan("")), true, 0, std::nan(""), QStringLiteral("nan")},
    };
    UserDefaults defaults(path());
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.name);
        defaults.setObject(c.stored, key);
        EXPECT_EQ(defaults.boolForKey(key), c.asBool) << c.name;
        EXPECT_EQ(defaults.integerForKey(key), c.asInteger) << c.name;
        const double asDouble = defaults.doubleForKey(key);
        // NaN is unequal to itself, so an equality check could not pass for this row.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(asDouble)) << c.name;
        else
            EXPECT_DOUBLE_EQ(asDouble, c.asDouble) << c.name;
        // A stored empty string may come back as null or as empty. Without this branch the row
        // would fall into the next one, which insists on null because its expected string is null.
        if (c.stored.typeId() == QMetaType::QString && c.stored.toString().isEmpty())
            EXPECT_TRUE(defaults.stringForKey(key).isEmpty()) << c.name;
        else if (c.asString.isNull())
            EXPECT_TRUE(defaults.stringForKey(key).isNull()) << c.name;
        else
            EXPECT_EQ(defaults.stringForKey(key).toLower(), c.asString.toLower()) << c.name;
    }
}

TEST_F(UserDefaultsTest, ValuesSurviveInTheFileAndReadBackTyped)
{
    const QVariantMap map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("two")}};
    // The comma inside the second name is deliberate data: it must not split the entry when the
    // list is read back.
    const QStringList names{QStringLiteral("Checking"), QStringLiteral("Savings, joint")};
    const QVariantList mixed{1, QStringLiteral("x"), true};
    {
        UserDefaults defaults(path());
        defaults.setBool(true, QStringLiteral("WebDownloadLog"));
        // Too large for 32 bits, so a narrower integer anywhere on the way to the file and back
        // would show.
        defaults.setInteger(1234567890123LL, QStringLiteral("Big"));
        // One eighth is exact in binary, so rounding in the written text can't blur the
        // comparison.
        defaults.setDouble(0.125, QStringLiteral("Ratio"));
        // Holds characters that have a meaning of their own in INI files, such as quotes, the
        // semicolon and brackets; both key and value must come back unchanged.
        defaults.setString(QStringLiteral("@home, \"quoted\" = ; [x]"), QStringLiteral("Odd text"));
        defaults.setObject(map, QStringLiteral("Map"));
        defaults.setObject(names, QStringLiteral("Names"));
        defaults.setObject(QStringList{QStringLiteral("only")}, QStringLiteral("One name"));
        defaults.setObject(mixed, QStringLiteral("Mixed"));
        defaults.setObject(QStringList(), QStringLiteral("No names"));
        // The file has to be complete before it is copied below, so a failed write ends the test
        // here.
        ASSERT_TRUE(defaults.synchronize());
    }
    // Read as the next start reads it: the process keeps what it wrote in
    // memory for the same file name, so a copy is read afresh.
    ASSERT_TRUE(QFile::copy(path(), path("next-start.ini")));
    UserDefaults reread(path("next-start.ini"));
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("WebDownloadLog")));
    EXPECT_EQ(reread.integerForKey(QStringLiteral("Big")), 1234567890123LL);
    EXPECT_DOUBLE_EQ(reread.doubleForKey(QStringLiteral("Ratio")), 0.125);
    EXPECT_EQ(reread.stringForKey(QStringLiteral("Odd text")), QStringLiteral("@home, \"quoted\" = ; [x]"));
    EXPECT_EQ(reread.dictionaryForKey(QStringLiteral("Map")), map);
    EXPECT_EQ(reread.stringArrayForKey(QStringLiteral("Names")), names);
    EXPECT_EQ(reread.stringArrayForKey(QStringLiteral("One name")), QStringList{QStringLiteral("only")});
    // Just the number of entries is checked, not whether each one keeps its type.
    EXPECT_EQ(reread.arrayForKey(QStringLiteral("Mixed")).size(), 3);
    EXPECT_TRUE(reread.arrayForKey(QStringLiteral("No names")).isEmpty());
    EXPECT_TRUE(reread.dictionaryForKey(QStringLiteral("Names")).isEmpty()) << "a list is no map";
}

// A list of one, as the settings file of an earlier build holds it (its
// text form is a plain string), and one whose entry holds the file's list
// separator, are lists of one at the next start.
TEST_F(UserDefaultsTest, AListOfOneIsAListOfOneAtTheNextStart)
{
    {
        // The inner block closes the file, which flushes the buffered text before a store opens it
        // further down.
        QFile earlier(path("earlier.ini"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("[General]\nQVTRecentDocumentURLs=/home/a/Money.mirvo\n");
    }
    {
        UserDefaults defaults(path());
        // A single entry with a comma is the hard case: it must be neither split in two nor
        // reduced to a plain string. The next line stores a one-entry variant list, which must
        // read back in the same way.
        defaults.setObject(QStringList{QStringLiteral("/home/a/Savings, joint.mirvo")}, QStringLiteral("One"));
        defaults.setObject(QVariantList{QStringLiteral("/home/a/B.mirvo")}, QStringLiteral("One variant"));
        ASSERT_TRUE(defaults.synchronize());
    }
    ASSERT_TRUE(QFile::copy(path(), path("next-start.ini")));
    const UserDefaults reread(path("next-start.ini"));
    EXPECT_EQ(reread.stringArrayForKey(QStringLiteral("One")), QStringList{QStringLiteral("/home/a/Savings, joint.mirvo")});
    EXPECT_EQ(reread.arrayForKey(QStringLiteral("One")).size(), 1);
    EXPECT_EQ(reread.stringArrayForKey(QStringLiteral("One variant")), QStringList{QStringLiteral("/home/a/B.mirvo")});
    const UserDefaults earlier(path("earlier.ini"));
    // The hand-written entry is a plain string in the file, and the getter must wrap it as a list
    // with that one entry.
    EXPECT_EQ(earlier.stringArrayForKey(QStringLiteral("QVTRecentDocumentURLs")),
              QStringList{QStringLiteral("/home/a/Money.mirvo")});
    EXPECT_TRUE(earlier.stringArrayForKey(QStringLiteral("Missing")).isEmpty());
}

TEST_F(UserDefaultsTest, ChangesAreAnnouncedGenerallyAndPerKey)
{
    UserDefaults defaults(path());
    int general = 0;
    // Counts changes to any key. Both observers are added before the first registration, because
    // registering defaults is itself announced.
    ObserverToken generalToken = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(mirvo::kUserDefaultsDidChangeNotification), &defaults,
        [&](const Notification &n) {
            EXPECT_EQ(n.object, &defaults);
            ++general;
        });
    std::vector<QVariant> seen;
    ObserverToken keyToken = defaults.observeKey(QStringLiteral("Currency"), [&](const QString &key, const QVariant &value) {
        EXPECT_EQ(key, QStringLiteral("Currency"));
        seen.push_back(value);
    });

    // The key had no value, so registering one changes what a reader sees, and the observer hears
    // "USD".
    defaults.registerDefaults({{QStringLiteral("Currency"), QStringLiteral("USD")}});
    defaults.setString(QStringLiteral("EUR"), QStringLiteral("Currency"));
    defaults.setString(QStringLiteral("x"), QStringLiteral("Other"));
    // The observer gets the value now in force, not an empty one: with "EUR" gone, the registered
    // "USD" shows through again.
    defaults.removeObjectForKey(QStringLiteral("Currency"));
    defaults.removeObjectForKey(QStringLiteral("Currency"));  // nothing to remove, nothing said
    defaults.registerDefaults({{QStringLiteral("Currency"), QStringLiteral("USD")}});  // unchanged

    EXPECT_EQ(seen, (std::vector<QVariant>{QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("USD")}));
    // The four are the first registration, "EUR", the other key and the first removal. The key
    // observer hears three of them, as the change to "Other" does not concern it.
    EXPECT_EQ(general, 4);

    // Resetting the token ends the subscription, so "GBP" below is stored but adds nothing to the
    // list.
    keyToken.reset();
    defaults.setString(QStringLiteral("GBP"), QStringLiteral("Currency"));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(UserDefaultsTest, GarbageFileReadsAsEmpty)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The backslash-zero sequences are escaped text, not real zero bytes, so the C string is not
    // cut short there. Real zero bytes are added afterwards with an explicit count.
    QByteArray garbage("[General]\nkey=@Variant(\\0\\0\\0\\xff\\xff\\xff\\xff)\n\x01\x02=\xff\xfe[[\n@ByteArray(\nx");
    garbage.append(QByteArray(4096, '\0'));
    file.write(garbage);
    file.close();

    UserDefaults defaults(path());
    // A value that can't be read acts like a missing key, and the store must still accept and
    // return new values afterwards.
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("key")));
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("key")).isEmpty());
    defaults.setBool(true, QStringLiteral("Fresh"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Fresh")));
}

TEST_F(UserDefaultsTest, MovingThePersistentDomainKeepsRegistrations)
{
    UserDefaults defaults(path("first.ini"));
    defaults.registerDefaults({{QStringLiteral("Level"), 1}});
    defaults.setInteger(5, QStringLiteral("Level"));
    // The 5 belongs to the first file and stays there. The second has no such key, so the
    // registered 1 answers, as registrations belong to the object and not to the file.
    defaults.setPersistentDomainPath(path("second.ini"));
    EXPECT_EQ(defaults.persistentDomainPath(), path("second.ini"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Level")), 1);
    EXPECT_EQ(UserDefaults(path("first.ini")).integerForKey(QStringLiteral("Level")), 5) << "written before moving";
}

TEST_F(UserDefaultsTest, ConcurrentWritersAndReaders)
{
    UserDefaults defaults(path());
    // Atomic because the observer may run on a writer's thread while this one goes on.
    std::atomic<int> heard{0};
    ObserverToken token = defaults.observeKey(QStringLiteral("k0"), [&](const QString &, const QVariant &) { heard++; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            // Each thread writes a key of its own and reads its neighbour's, with thread 3 reading
            // k0. With a single writer per key the last value must be 299, whatever the order of
            // the threads.
            const QString key = QStringLiteral("k%1").arg(t);
            for (int i = 0; i < 300; ++i) {
                defaults.setInteger(i, key);
                (void)defaults.integerForKey(QStringLiteral("k%1").arg((t + 1) % 4));
            }
        });
    }
    // All writers must finish before the results are read and before the store they refer to is
    // destroyed; destroying a std::thread that is still joinable would also end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("k%1").arg(t)), 299);
    // Thread 0 writes 300 different values in turn, and each must be announced once. The first
    // one, 0, counts as a change too, although the missing key already read as 0.
    EXPECT_EQ(heard.load(), 300);
}

TEST_F(UserDefaultsTest, StandardDefaultsCanBePointedAtATestFile)
{
    UserDefaults &standard = UserDefaults::standardUserDefaults();
    EXPECT_EQ(&standard, &UserDefaults::standardUserDefaults());
    // This object is shared by the whole process, so it is moved to the temporary file before the
    // first write; otherwise the flag would land in the file it used before.
    standard.setPersistentDomainPath(path("standard.ini"));
    standard.setBool(true, QStringLiteral("StandardFlag"));
    EXPECT_TRUE(standard.synchronize());
    EXPECT_TRUE(UserDefaults(path("standard.ini")).boolForKey(QStringLiteral("StandardFlag")));
}

} // namespace
