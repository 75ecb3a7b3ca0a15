/*
 * Tests a calendar store that keeps events as iCalendar files, with one folder to a calendar. The
 * tests work on real files: they save through the store, read the text or the folder listing
 * directly, and look the events up again, so what is on disk and what the store reports are both
 * checked. The fixture gives each test its own temporary folder. A write batch is opened for a
 * root path and affects the store's saves without being handed to it. Two tests change environment
 * variables and the shared user defaults, with the defaults kept in a temporary file.
 */
#include "calendarstore/CalendarStore.h"
#include "calendarstore/CalendarWriteBatch.h"
#include "defaults/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using mirvo::CalendarEvent;
using mirvo::CalendarStore;
using mirvo::CalendarWriteBatch;
using mirvo::Error;

namespace {

// A test starts with a root holding just the calendar "Bills", which rentEvent names. A failed
// ASSERT in SetUp keeps the test body from running.
class CalendarStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(store.makeCalendar(QStringLiteral("Bills"), nullptr));
    }

    QString root() const { return m_dir.filePath(QStringLiteral("calendars")); }

    // A file that can't be opened reads as empty, so a check for some text in it then fails in the
    // test itself.
    QByteArray fileText(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // WriteOnly truncates what was there, and the file is closed on return, so the store sees the
    // whole text. A failed ASSERT leaves this helper but not the test that called it.
    void writeFile(const QString &path, const QByteArray &text) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The event is unsaved: a successful saveEvent fills in its uid. The comma in the title and
    // the comma, semicolon and é in the notes put escaping and UTF-8 to the test. fromLocalFile
    // takes the ? as part of the file name, not as the start of a query.
    CalendarEvent rentEvent()
    {
        CalendarEvent event = store.event();
        event.setCalendarTitle(QStringLiteral("Bills"));
        event.setStartDate(QDate(2025, 3, 5));
        event.setEndDate(QDate(2025, 3, 5));
        event.setTitle(QStringLiteral("Rent $1,200.00 Checking"));
        event.setNotes(QStringLiteral("Flat, 2nd floor; café"));
        event.setUrl(QUrl::fromLocalFile(QStringLiteral("/home/a/Finance.mirvo?transactiontemplate=42")));
        return event;
    }

    // Must stay declared before the store, whose path is built from it. Being destroyed after the
    // store, it then removes the files.
    QTemporaryDir m_dir;
    CalendarStore store{m_dir.filePath(QStringLiteral("calendars"))};
};

// iCalendar breaks long lines with CRLF and a space. Those breaks have to go first: once CRLF had
// become a newline, the first pattern would match nothing and a long line would stay cut in two.
QByteArray unfolded(QByteArray text)
{
    return text.replace("\r\n ", "").replace("\r\n", "\n");
}

} // namespace

TEST_F(CalendarStoreTest, SavedEventsAreAllDayICalendarFilesNamedByTheirIdentifier)
{
    CalendarEvent event = rentEvent();
    Error error;
    ASSERT_TRUE(store.saveEvent(event, &error)) << error.localizedDescription().toStdString();
    // saveEvent has put a new identifier, a UUID, into the event passed by reference; the file is
    // named after it.
    ASSERT_FALSE(QUuid::fromString(event.uid()).isNull());

    const QString path = QDir(root()).filePath(QStringLiteral("Bills/%1.ics").arg(event.uid()));
    const QByteArray text = unfolded(fileText(path));
    EXPECT_TRUE(text.contains("BEGIN:VCALENDAR")) << text.constData();
    EXPECT_TRUE(text.contains("VERSION:2.0"));
    EXPECT_TRUE(text.contains("UID:" + event.uid().toUtf8()));
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20250305"));
    EXPECT_TRUE(text.contains("DTEND;VALUE=DATE:20250306")); // the day after the last
    EXPECT_TRUE(text.contains("SUMMARY:Rent $1\\,200.00 Checking"));

    // DTEND is the first day after the event, so 6 March in the file has to read back as an end
    // date of 5 March, and the escaped comma has to come back plain.
    const std::optional<CalendarEvent> read = store.eventWithUID(event.uid());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->calendarTitle(), QStringLiteral("Bills"));
    EXPECT_EQ(read->startDate(), QDate(2025, 3, 5));
    EXPECT_EQ(read->endDate(), QDate(2025, 3, 5));
    EXPECT_TRUE(read->isAllDay());
    EXPECT_EQ(read->title(), event.title());
    EXPECT_EQ(read->notes(), event.notes());
    EXPECT_EQ(read->url(), event.url());
    // The ? must still be %3F after the round trip. Unescaped, it would start a query and the file
    // name would end at Finance.mirvo.
    EXPECT_TRUE(read->url().toString(QUrl::FullyEncoded).contains(QStringLiteral("%3Ftransactiontemplate=42")));
    EXPECT_EQ(store.eventsInCalendar(QStringLiteral("Bills")).size(), 1);

    // Saving again rewrites the same file.
    CalendarEvent moved = *read;
    moved.setStartDate(QDate(2025, 4, 5));
    moved.setEndDate(QDate(2025, 4, 5));
    ASSERT_TRUE(store.saveEvent(moved, nullptr));
    EXPECT_EQ(QDir(root() + QStringLiteral("/Bills")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(store.eventWithUID(event.uid())->startDate(), QDate(2025, 4, 5));

    ASSERT_TRUE(store.removeEvent(moved, &error));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(store.eventWithUID(event.uid()));
    EXPECT_TRUE(store.removeEvent(moved, &error)); // already gone
}

TEST_F(CalendarStoreTest, CalendarNamesAreFolderNamesAndEventsNeedOne)
{
    // Names that are empty, that mean a folder itself or its parent, or that contain a slash don't
    // name a folder directly under the root. "../elsewhere" would land beside the root, which is
    // where the check after the loop looks.
    for (const char *name : {"", ".", "..", "../elsewhere", "a/b"}) {
        Error error;
        EXPECT_FALSE(store.makeCalendar(QString::fromLatin1(name), &error)) << name;
        EXPECT_EQ(error.code(), mirvo::CalendarStoreInvalidCalendarName) << name;
    }
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("elsewhere"))).exists());
    ASSERT_TRUE(store.makeCalendar(QStringLiteral("Home"), nullptr));
    EXPECT_EQ(store.calendarTitles(), (QStringList{QStringLiteral("Bills"), QStringLiteral("Home")}));

    CalendarEvent event = rentEvent();
    event.setCalendarTitle(QStringLiteral("Missing"));
    Error error;
    // Saving doesn't create a missing calendar, and a failed save leaves a new event without a
    // uid.
    EXPECT_FALSE(store.saveEvent(event, &error));
    EXPECT_EQ(error.code(), mirvo::CalendarStoreNoSuchCalendar);
    EXPECT_TRUE(event.uid().isEmpty());
}

TEST_F(CalendarStoreTest, IdentifiersFromElsewhereNeverNameAFile)
{
    // A file outside the calendars that an identifier would reach as a path.
    writeFile(m_dir.filePath(QStringLiteral("x.ics")),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:../../x\r\nDTSTART;VALUE=DATE:20250101\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
    // From the root, ../x.ics leads to the planted file, and from inside Bills ../../x.ics does.
    // Neither look-up may find it, although the second asks for exactly the UID in that file.
    EXPECT_FALSE(store.eventWithUID(QStringLiteral("../x")));
    EXPECT_FALSE(store.eventWithUID(QStringLiteral("../../x")));

    // Another program's event, with an identifier of its own and a reminder.
    const QString foreign = QDir(root()).filePath(QStringLiteral("Bills/from-another-program.ics"));
    writeFile(foreign, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:../../x\r\n"
                       "DTSTART;VALUE=DATE:20250305\r\nDTEND;VALUE=DATE:20250306\r\nSUMMARY:Rent\r\n"
                       "X-OTHER-COLOUR:teal\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Rent\r\n"
                       "TRIGGER:-P1D\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // The same UID now stands in a file inside Bills, and the look-up succeeds: the UID in the
    // text is what matches, whatever the file is called.
    std::optional<CalendarEvent> event = store.eventWithUID(QStringLiteral("../../x"));
    ASSERT_TRUE(event);
    event->setStartDate(QDate(2025, 3, 7));
    event->setEndDate(QDate(2025, 3, 7));
    ASSERT_TRUE(store.saveEvent(*event, nullptr));

    // The save has to go back to the file that the event came from, with the unknown property and
    // the reminder kept. One file in Bills, and x.ics still alone beside the root, show that the
    // UID was not used as a path.
    const QByteArray text = unfolded(fileText(foreign));
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20250307")) << text.constData();
    EXPECT_TRUE(text.contains("X-OTHER-COLOUR:teal"));
    EXPECT_TRUE(text.contains("BEGIN:VALARM"));
    EXPECT_EQ(QDir(root() + QStringLiteral("/Bills")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.ics")});
}

// A batch cut off before its commit leaves its temporary files; the next
// batch writing into that folder removes those that are old, and only files
// of its own naming.
TEST_F(CalendarStoreTest, ABatchRemovesStaleTemporaryFilesOfItsOwnNamingOnly)
{
    CalendarEvent rent = rentEvent();
    ASSERT_TRUE(store.saveEvent(rent, nullptr));
    const QDir bills(QDir(root()).filePath(QStringLiteral("Bills")));
    // Backdates a file by ageSeconds. setFileTime needs the file to be open, so it comes before
    // the lambda's end closes it.
    const auto make = [&](const QString &name, qint64 ageSeconds) {
        QFile file(bills.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\n");
        file.flush(); // a later flush would stamp the file anew
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    // Ten minutes over the limit, so the two old files count as stale beyond doubt.
    const qint64 stale = CalendarWriteBatch::kStaleTemporaryFileSeconds + 600;
    make(QStringLiteral(".a.ics.0123456789abcdef.tmp"), stale);
    make(QStringLiteral(".b.ics.fedcba9876543210.tmp"), 60); // a batch of now may own it
    make(QStringLiteral(".notes.tmp"), stale);               // another program's
    {
        // Nothing is committed here: a save into Bills while the batch is open must be enough to
        // clear the stale file. The .ics file checked at the end comes from the save before the
        // batch and has to outlive it.
        CalendarWriteBatch batch(root());
        rent.setTitle(QStringLiteral("Rent, again"));
        ASSERT_TRUE(store.saveEvent(rent, nullptr));
    }
    EXPECT_FALSE(bills.exists(QStringLiteral(".a.ics.0123456789abcdef.tmp")));
    EXPECT_TRUE(bills.exists(QStringLiteral(".b.ics.fedcba9876543210.tmp")));
    EXPECT_TRUE(bills.exists(QStringLiteral(".notes.tmp")));
    EXPECT_TRUE(bills.exists(rent.uid() + QStringLiteral(".ics")));
}

TEST_F(CalendarStoreTest, ABatchPutsItsSavesInPlaceOnlyWhenItCommits)
{
    ASSERT_TRUE(store.makeCalendar(QStringLiteral("Home"), nullptr));
    CalendarEvent rent = rentEvent();
    ASSERT_TRUE(store.saveEvent(rent, nullptr));
    const QString rentPath = QDir(root()).filePath(QStringLiteral("Bills/%1.ics").arg(rent.uid()));
    const QByteArray rentBefore = fileText(rentPath);
    CalendarEvent moving = rentEvent();
    ASSERT_TRUE(store.saveEvent(moving, nullptr));
    const QString movingPath = QDir(root()).filePath(QStringLiteral("Bills/%1.ics").arg(moving.uid()));
    // Hidden files are listed too, since the temporary names start with a dot and a leftover would
    // otherwise go unseen.
    const auto allFiles = [this](const char *calendar) {
        return QDir(root() + QLatin1Char('/') + QLatin1String(calendar)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };

    CalendarEvent added = rentEvent();
    CalendarEvent dropped = rentEvent();
    {
        // While this block lasts, the batch holds back saves under the same root. It covers a
        // changed event, a new one saved twice, one moved to another calendar, and one saved and
        // then removed.
        CalendarWriteBatch batch(root());
        rent.setStartDate(QDate(2025, 4, 5));
        rent.setEndDate(QDate(2025, 4, 5));
        Error error;
        ASSERT_TRUE(store.saveEvent(rent, &error)) << error.localizedDescription().toStdString();
        ASSERT_TRUE(store.saveEvent(added, nullptr));
        added.setTitle(QStringLiteral("Rent, second try"));
        ASSERT_TRUE(store.saveEvent(added, nullptr));
        moving.setCalendarTitle(QStringLiteral("Home"));
        ASSERT_TRUE(store.saveEvent(moving, nullptr));
        ASSERT_TRUE(store.saveEvent(dropped, nullptr));
        ASSERT_TRUE(store.removeEvent(dropped, nullptr));

        // Look-ups see the batch's saves; the files keep their old whole text.
        EXPECT_EQ(store.eventWithUID(rent.uid())->startDate(), QDate(2025, 4, 5));
        EXPECT_EQ(store.eventWithUID(added.uid())->title(), QStringLiteral("Rent, second try"));
        EXPECT_EQ(store.eventWithUID(moving.uid())->calendarTitle(), QStringLiteral("Home"));
        EXPECT_FALSE(store.eventWithUID(dropped.uid()));
        // The two are rent and added: moving already counts as Home's, and dropped is gone.
        EXPECT_EQ(store.eventsInCalendar(QStringLiteral("Bills")).size(), 2);
        EXPECT_EQ(fileText(rentPath), rentBefore);
        EXPECT_TRUE(QFile::exists(movingPath));
        EXPECT_FALSE(QFile::exists(QDir(root()).filePath(QStringLiteral("Bills/%1.ics").arg(added.uid()))));
        EXPECT_TRUE(QDir(root() + QStringLiteral("/Home")).entryList({QStringLiteral("*.ics")}, QDir::Files).isEmpty());

        // A batch opened inside joins this one: its commit leaves the saves to the outer one.
        {
            // The trailing slash makes a different string for the same folder, and the batch must
            // still be recognised as having the same root.
            CalendarWriteBatch inner(root() + QStringLiteral("/"));
            EXPECT_TRUE(inner.commit(nullptr));
        }
        EXPECT_EQ(fileText(rentPath), rentBefore);
        ASSERT_TRUE(batch.commit(&error)) << error.localizedDescription().toStdString();
    }
    EXPECT_TRUE(unfolded(fileText(rentPath)).contains("DTSTART;VALUE=DATE:20250405"));
    // No temporary file is left, and the moved event left its old file.
    QStringList expected{rent.uid() + QStringLiteral(".ics"), added.uid() + QStringLiteral(".ics")};
    // The identifiers are random, so the names are sorted to match the listing, which is ordered
    // by name. dropped is not expected: saved and removed within the batch, it leaves no file.
    expected.sort();
    EXPECT_EQ(allFiles("Bills"), expected);
    EXPECT_EQ(allFiles("Home"), QStringList{moving.uid() + QStringLiteral(".ics")});
    EXPECT_EQ(store.eventWithUID(added.uid())->title(), QStringLiteral("Rent, second try"));
}

TEST_F(CalendarStoreTest, BrokenFilesAreNotEvents)
{
    writeFile(QDir(root()).filePath(QStringLiteral("Bills/garbage.ics")), "this is not a calendar\r\n");
    writeFile(QDir(root()).filePath(QStringLiteral("Bills/empty.ics")), "");
    CalendarEvent event = rentEvent();
    ASSERT_TRUE(store.saveEvent(event, nullptr));
    const QList<CalendarEvent> events = store.eventsInCalendar(QStringLiteral("Bills"));
    // The unparseable and the empty file are passed over without spoiling the listing for the good
    // event beside them. ASSERT is needed because first() requires a list that is not empty.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().uid(), event.uid());
}

TEST_F(CalendarStoreTest, TheDefaultFolderComesFromTheEnvironmentThenTheDefaults)
{
    // qgetenv gives a null array for a variable that isn't set, so isNull at the end can tell that
    // from one set to an empty string.
    const QByteArray saved = qgetenv("MIRVO_CALENDAR_STORE");
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    // The defaults object is shared by the whole process, so it is pointed at a temporary file
    // before anything is stored in it.
    defaults.setPersistentDomainPath(m_dir.filePath(QStringLiteral("defaults.ini")));
    defaults.setObject(QStringLiteral("/from/defaults"), QStringLiteral("CalendarStoreDirectory"));
    // Both sources are set at this point, so the next check shows that the environment wins.
    // Taking them away one at a time brings out the stored default and then a built-in path ending
    // in /calendars.
    qputenv("MIRVO_CALENDAR_STORE", "/from/environment");
    EXPECT_EQ(CalendarStore::defaultRootPath(), QStringLiteral("/from/environment"));
    qunsetenv("MIRVO_CALENDAR_STORE");
    EXPECT_EQ(CalendarStore::defaultRootPath(), QStringLiteral("/from/defaults"));
    defaults.removeObjectForKey(QStringLiteral("CalendarStoreDirectory"));
    EXPECT_TRUE(CalendarStore::defaultRootPath().endsWith(QStringLiteral("/calendars")));
    if (!saved.isNull())
        qputenv("MIRVO_CALENDAR_STORE", saved);
}

// A chosen folder that is empty or holds events is a calendar used alone,
// never with what lies beside it; a folder of calendars is the root; the
// home folder and folders of documents are refused in one sentence and
// leave the choice as it was. A new calendar joins a folder of calendars
// and stands alone anywhere else.
TEST_F(CalendarStoreTest, AChosenOrMadeCalendarFolderDecidesWhereCalendarsLive)
{
    const QByteArray savedStore = qgetenv("MIRVO_CALENDAR_STORE");
    const QByteArray savedHome = qgetenv("HOME");
    // Left set, it would take precedence over the root in the defaults, which is where a chosen
    // folder of calendars is stored.
    qunsetenv("MIRVO_CALENDAR_STORE");
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    defaults.setPersistentDomainPath(m_dir.filePath(QStringLiteral("defaults.ini")));
    const QDir base(m_dir.path());
    for (const char *folder : {"desktop/personal", "desktop/work", "empty", "docs/letters", "home/Documents", "home/Music"})
        ASSERT_TRUE(base.mkpath(QString::fromLatin1(folder)));
    writeFile(base.filePath(QStringLiteral("desktop/personal/a.ics")), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    writeFile(base.filePath(QStringLiteral("docs/notes.txt")), "x");
    writeFile(base.filePath(QStringLiteral("empty/.directory")), "hidden: counts for nothing");
    writeFile(base.filePath(QStringLiteral("plain.txt")), "x");
    // Makes the temporary home the folder to be refused, whatever the real one is.
    qputenv("HOME", base.filePath(QStringLiteral("home")).toLocal8Bit());
    const QString rootKey = QStringLiteral("CalendarStoreDirectory");
    const QString calendarKey = QStringLiteral("CalendarStoreCalendarFolder");

    enum Stored { Refused, Alone, Root };
    // The cases share the folders on disk, so their order matters: desktop is chosen before
    // desktop/Travel is made, or Travel would be offered there as well.
    const struct {
        const char *chosen;
        bool make;
        Stored stored;
        const char *folder;     // the stored folder, relative to the temporary one
        QStringList offered;    // the calendars offered afterwards
    } cases[] = {
        {"desktop/personal", false, Alone, "desktop/personal", {"personal"}}, // a desktop calendar's events
        {"desktop", false, Root, "desktop", {"personal", "work"}},              // a folder of calendars
        {"empty", false, Alone, "empty", {"empty"}},                           // nothing yet: a calendar to come
        {"docs", false, Refused, "", {}},                                        // documents, no events
        {"home", false, Refused, "", {}},                                        // the home folder itself
        {"plain.txt", false, Refused, "", {}},                                   // a file
        {"missing", false, Refused, "", {}},                                     // not there
        {"made/Bills", true, Alone, "made/Bills", {"Bills"}},                    // made, with the folder leading to it
        {"desktop/Travel", true, Root, "desktop", {"personal", "Travel", "work"}}, // among calendars
        {"home/MyCalendar", true, Alone, "home/MyCalendar", {"MyCalendar"}},    // never the home folder's others
        {"empty", true, Alone, "empty", {"empty"}},                             // an empty folder named again
        {"docs", true, Refused, "", {}},                                         // documents do not become one
        {"plain.txt", true, Refused, "", {}},                                    // a file is no calendar to make
    };
    for (const auto &c : cases) {
        // A case starts with a root that no case produces and with no single calendar. A refusal
        // must leave both keys so; a success must replace or clear the old root.
        defaults.setString(QStringLiteral("/before"), rootKey);
        defaults.removeObjectForKey(calendarKey);
        const QString folder = base.filePath(QString::fromLatin1(c.chosen));
        Error error;
        const bool done = c.make ? CalendarStore::makeCalendarFolder(folder, &error)
                                 : CalendarStore::chooseCalendarFolder(folder, &error);
        EXPECT_EQ(done, c.stored != Refused) << c.chosen;
        if (c.stored == Refused) {
            EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.chosen;
            EXPECT_EQ(defaults.stringForKey(rootKey), QStringLiteral("/before")) << c.chosen;
            EXPECT_TRUE(defaults.stringForKey(calendarKey).isEmpty()) << c.chosen;
            continue;
        }
        const QString expected = QDir::cleanPath(base.filePath(QString::fromLatin1(c.folder)));
        // After a success exactly one key holds a folder: the root key for a folder of calendars,
        // the other for a calendar used alone. For desktop/Travel that is the parent, desktop,
        // because the calendar joins the others there.
        EXPECT_EQ(defaults.stringForKey(c.stored == Root ? rootKey : calendarKey), expected) << c.chosen;
        EXPECT_TRUE(defaults.stringForKey(c.stored == Root ? calendarKey : rootKey).isEmpty()) << c.chosen;
        // This store is built from the defaults just written. The expected order ignores case:
        // personal, Travel, work.
        EXPECT_EQ(CalendarStore::defaultCalendarStore().calendarTitles(), c.offered) << c.chosen;
    }
    defaults.removeObjectForKey(rootKey);
    defaults.removeObjectForKey(calendarKey);
    qputenv("HOME", savedHome);
    if (!savedStore.isNull())
        qputenv("MIRVO_CALENDAR_STORE", savedStore);
}

// A store of one calendar reads, writes and makes that calendar only: an
// event named into the folder beside it is refused, and events there are
// never found.
TEST_F(CalendarStoreTest, AStoreOfOneCalendarNeverReachesTheFoldersBesideIt)
{
    // Home is filled through the wider store first, so there is a real event beside Bills for the
    // narrower store to miss.
    ASSERT_TRUE(store.makeCalendar(QStringLiteral("Home"), nullptr));
    CalendarEvent beside = rentEvent();
    beside.setCalendarTitle(QStringLiteral("Home"));
    ASSERT_TRUE(store.saveEvent(beside, nullptr));

    // Takes the calendar's own folder, not the root above it, and the folder's name becomes the
    // title.
    CalendarStore bills = CalendarStore::singleCalendar(QDir(root()).filePath(QStringLiteral("Bills")));
    EXPECT_EQ(bills.calendarTitles(), QStringList{QStringLiteral("Bills")});
    EXPECT_EQ(bills.singleCalendarTitle(), QStringLiteral("Bills"));
    EXPECT_FALSE(bills.eventWithUID(beside.uid()));
    EXPECT_TRUE(bills.eventsInCalendar(QStringLiteral("Home")).isEmpty());
    Error error;
    EXPECT_FALSE(bills.makeCalendar(QStringLiteral("Other"), &error));
    EXPECT_FALSE(QDir(root()).exists(QStringLiteral("Other")));
    CalendarEvent misplaced = rentEvent();
    misplaced.setCalendarTitle(QStringLiteral("Home"));
    // Home exists on disk, yet this store has to report it just like a calendar that isn't there.
    EXPECT_FALSE(bills.saveEvent(misplaced, &error));
    EXPECT_EQ(error.code(), mirvo::CalendarStoreNoSuchCalendar);

    CalendarEvent own = rentEvent();
    ASSERT_TRUE(bills.saveEvent(own, nullptr));
    EXPECT_EQ(bills.eventWithUID(own.uid())->title(), own.title());
    EXPECT_TRUE(QFileInfo::exists(QDir(root()).filePath(QStringLiteral("Bills/%1.ics").arg(own.uid()))));
    // The calendar's folder gone: nothing is offered.
    EXPECT_TRUE(CalendarStore::singleCalendar(QDir(root()).filePath(QStringLiteral("Gone"))).calendarTitles().isEmpty());
}

// Another calendar program (Python's icalendar) reads our event, moves it
// two days on as a user dragging it would, and we read the move back.
TEST_F(CalendarStoreTest, AnotherCalendarProgramReadsAndMovesOurEvents)
{
    CalendarEvent event = rentEvent();
    ASSERT_TRUE(store.saveEvent(event, nullptr));
    const QString path = QDir(root()).filePath(QStringLiteral("Bills/%1.ics").arg(event.uid()));

    // The script insists on a plain date, as a datetime would mean that the all-day form was lost.
    // It prints what it read and writes the moved event back to the same file. The | must not
    // occur in the title or notes, or the split below would give more than five parts.
    const QString script = QStringLiteral(R"(
import sys, datetime, icalendar
path = sys.argv[1]
cal = icalendar.Calendar.from_ical(open(path, 'rb').read())
ev = next(c for c in cal.walk() if c.name == 'VEVENT')
start, end = ev.decoded('DTSTART'), ev.decoded('DTEND')
assert not isinstance(start, datetime.datetime), start
print(str(ev['UID']), start.isoformat(), end.isoformat(), str(ev['SUMMARY']), str(ev['DESCRIPTION']), sep='|')
ev['DTSTART'].dt = start + datetime.timedelta(days=2)
ev['DTEND'].dt = end + datetime.timedelta(days=2)
open(path, 'wb').write(cal.to_ical())
)");
    // Debian's own interpreter, which sees the packaged icalendar module.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(python.waitForFinished(30000));
    // A failed assert in the script or a missing icalendar module ends in a non-zero code, and the
    // error output then goes into the message.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QStringList seen = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('|'));
    EXPECT_EQ(seen, (QStringList{event.uid(), QStringLiteral("2025-03-05"), QStringLiteral("2025-03-06"),
                                 event.title(), event.notes()}));

    const std::optional<CalendarEvent> moved = store.eventWithUID(event.uid());
    ASSERT_TRUE(moved);
    // Two days on, the file holds 7 March as the start and 8 March as the day after the end, so
    // both dates read back as 7 March.
    EXPECT_EQ(moved->startDate(), QDate(2025, 3, 7));
    EXPECT_EQ(moved->endDate(), QDate(2025, 3, 7));
    EXPECT_EQ(moved->title(), event.title());
}
