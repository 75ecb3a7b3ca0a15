/*
 * Runs the compressor and the uncompressor with the real zip and unzip tools on a temporary folder
 * and checks status, notifications and the files left behind. A test lays out its files, sets the
 * paths, attaches an EndRecorder, starts a run and turns the event loop until the end is reported;
 * the recorder must be attached before the loop turns. Trees are compared as maps from treeOf.
 * Archives with names that zip would not write come from storedZip, and tests that cancel, kill,
 * replace or release a run use a huge sparse file to keep zip busy long enough.
 */
#include "compression/QVTFileCompress.h"
#include "compression/QVTFileUncompress.h"
#include "notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <map>
#include <sys/types.h>

// Found by googletest through argument-dependent lookup, so it has to stand in the global
// namespace beside QString and not in the unnamed one below. Failure messages then show readable
// text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace {

// Only an upper limit: the waits return as soon as their condition holds, so a generous value
// costs time only when a test fails.
constexpr int kToolTimeoutMs = 60000;

// What one compressor told: through its delegate and its notifications.
struct EndRecorder : QVTFileCompressDelegate
{
    // Observes with the compressor as sender, so that runs of other compressors are not recorded.
    // The compressor and the observers hold this object's address, so a recorder must not be
    // copied or moved; tests that keep several store them through unique_ptr.
    explicit EndRecorder(QVTFileCompress &compressor)
    {
        compressor.setDelegate(this);
        // All four names are observed for either kind of run, so an uncompressor that posted a
        // compressor's notification would show up in the list.
        for (const char *name : {QVTFileCompressDidFinish, QVTFileCompressDidFail, QVTFileUncompressDidFinish,
                                 QVTFileUncompressDidFail})
            tokens.push_back(mirvo::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), &compressor,
                [this](const mirvo::Notification &notification) { notifications << notification.name; }));
    }
    void fileCompress(QVTFileCompress *, qint32 status) override { ends.push_back({"compress", status}); }
    void fileUncompress(QVTFileCompress *, qint32 status) override { ends.push_back({"uncompress", status}); }
    // Returns at once if an end is already recorded. A recorder used for a second run needs its
    // ends cleared first.
    bool waitForEnd() { return QTest::qWaitFor([this] { return !ends.empty(); }, kToolTimeoutMs); }
    // INT_MIN stands for "no end yet" and cannot be mistaken for -1, the status of a run that did
    // not start.
    qint32 status() const { return ends.empty() ? INT_MIN : ends.back().second; }

    // Keeps each end in order instead of just the latest, so a run reported twice fails the
    // comparison.
    std::vector<std::pair<std::string, qint32>> ends;
    QStringList notifications;
    std::vector<mirvo::ObserverToken> tokens;
};

void writeFile(const QString &path, const QByteArray &contents)
{
    // Creates the parent folders, so tests can name nested paths directly.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}

// Every file below `root` by relative path, with its contents.
std::map<QString, QByteArray> treeOf(const QString &root)
{
    std::map<QString, QByteArray> tree;
    // Without the Hidden filter, files such as ".hidden" would be passed over and their loss would
    // go unnoticed. Only files are listed, so empty folders do not appear in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        tree[QDir(root).relativeFilePath(path)] = file.readAll();
    }
    return tree;
}

// The CRC-32 that zip stores for each entry, worked out bit by bit. The register starts with all
// bits set and is inverted at the end, so empty data gives 0.
quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // char may be signed; without the cast a byte of 0x80 or more would be sign-extended and
        // disturb the upper 24 bits.
        crc ^= quint8(byte);
        // If the lowest bit is set, 0 - 1 wraps to all ones and the polynomial is applied;
        // otherwise the mask is 0 and the register is just shifted.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive of stored entries with exactly the names given, written
// by hand: the zip tool itself never writes "../" or "/" names.
QByteArray storedZip(const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray archive;
    // Gathered on the side while the entries are written, because the central directory has to
    // follow the last of them.
    QByteArray directory;
    // Zip numbers are stored with the low byte first: 0x0021 becomes the bytes 21 00.
    auto le16 = [](QByteArray &out, quint16 value) { out.append(char(value & 0xFF)).append(char(value >> 8)); };
    // Writes the low half first, so the signature 0x04034b50 becomes 50 4b 03 04, which begins
    // with the letters PK.
    auto le32 = [&](QByteArray &out, quint32 value) { le16(out, quint16(value & 0xFFFF)); le16(out, quint16(value >> 16)); };
    for (const auto &[name, data] : entries) {
        // Taken before anything of this entry is appended, so it points at the entry's local
        // header. The directory record repeats it further down.
        const quint32 offset = quint32(archive.size());
        const quint32 crc = crc32Of(data);
        // The 26 bytes that the local header and the directory record share in the same order.
        // Writing both from one place keeps them from disagreeing.
        auto common = [&](QByteArray &out) {
            le16(out, 20); // version needed
            le16(out, 0);  // flags
            le16(out, 0);  // stored
            le16(out, 0);  // time
            // The date packs the day into the low five bits and the month above them: 1 + (1 << 5)
            // = 0x21. The year counts from 1980, so it adds nothing.
            le16(out, 0x21); // 1980-01-01
            le32(out, crc);
            // Stored entries are not compressed, so the packed size and the full size are the same
            // number.
            le32(out, quint32(data.size()));
            le32(out, quint32(data.size()));
            le16(out, quint16(name.size()));
            le16(out, 0); // extra
        };
        le32(archive, 0x04034b50);
        common(archive);
        archive += name + data;
        le32(directory, 0x02014b50);
        // Stands only in the directory record and comes before the shared fields.
        le16(directory, 20); // made by
        common(directory);
        le16(directory, 0); // comment
        le16(directory, 0); // disk
        le16(directory, 0); // internal attributes
        le32(directory, 0); // external attributes
        le32(directory, offset);
        directory += name;
    }
    // Read before the directory is appended, since the end record must name the place where it
    // starts.
    const quint32 directoryOffset = quint32(archive.size());
    archive += directory;
    le32(archive, 0x06054b50);
    le16(archive, 0);
    le16(archive, 0);
    // The count is written twice, for this disk and for the whole archive; with a single disk the
    // two are equal.
    le16(archive, quint16(entries.size()));
    le16(archive, quint16(entries.size()));
    le32(archive, quint32(directory.size()));
    le32(archive, directoryOffset);
    le16(archive, 0);
    return archive;
}

// A file zip needs minutes for; sparse, so it costs no disk.
QString makeHugeFile(const QString &path)
{
    QFile file(path);
    // EXPECT_TRUE is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // 8 << 30 is 8,589,934,592 bytes, beyond a 32-bit int, so the cast has to come before the
    // shift. Growing the file without writing to it leaves a hole instead of data.
    EXPECT_TRUE(file.resize(qint64(8) << 30));
    return path;
}

// zip has set itself up (signal handlers included) once its temporary
// archive exists beside the archive it writes.
bool waitForZipTemporaryFile(const QString &folder)
{
    // Any file whose name starts with "zi" ends the wait, so the folder must not hold another one
    // of that kind.
    return QTest::qWaitFor(
        [&] { return !QDir(folder).entryList({QStringLiteral("zi*")}, QDir::Files).isEmpty(); }, kToolTimeoutMs);
}

// Signal 0 delivers nothing and only tests whether the process is there. A child that has ended
// but was not waited for still counts as existing, so false also means that it has been reaped.
bool processExists(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

class FileCompressTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Packs `source` into `destination` and waits for the end; the status.
    qint32 compress(const QString &source, const QString &destination, const QString &name = QString())
    {
        QVTFileCompress compressor(source);
        compressor.setDestinationPath(destination);
        compressor.setCompressedFileName(name);
        EndRecorder recorder(compressor);
        compressor.compress();
        // INT_MIN tells the caller that no end came within the limit, which matches no status the
        // tests expect.
        return recorder.waitForEnd() ? recorder.status() : INT_MIN;
    }
    // The destination must exist beforehand; a missing folder makes the run fail instead of being
    // created.
    qint32 uncompress(const QString &archive, const QString &destination)
    {
        QVTFileUncompress uncompressor(archive);
        uncompressor.setDestinationPath(destination);
        EndRecorder recorder(uncompressor);
        uncompressor.uncompress();
        return recorder.waitForEnd() ? recorder.status() : INT_MIN;
    }

    QTemporaryDir m_dir;
};

// Only composes paths and starts no tool, so it needs no temporary folder. Hiding the zip
// extension drops ".zip" alone; the appended extension follows whatever is left, giving
// "backup.bak" or "backup.zip.bak".
TEST(FileCompressArchivePathTest, NameAndExtensions)
{
    // The expected path of the relative row is built from the directory the tests run in, cleaned
    // the same way.
    const QString here = QDir::cleanPath(QDir::currentPath());
    const struct
    {
        const char *destination;
        const char *name;
        bool hideZip;
        const char *extension;
        // An empty path means the combination is refused. A null QString equals an empty one, so
        // either passes.
        QString expected;
    } cases[] = {
        {"/tmp", "backup", false, "", QStringLiteral("/tmp/backup.zip")},
        {"/tmp", "backup", true, "bak", QStringLiteral("/tmp/backup.bak")},
        {"/tmp", "backup", false, "bak", QStringLiteral("/tmp/backup.zip.bak")},
        {"/tmp/", "backup", false, "", QStringLiteral("/tmp/backup.zip")},
        // Without a name the destination is the archive's own path.
        {"/tmp/backup", "", false, "", QStringLiteral("/tmp/backup.zip")},
        // The tool runs elsewhere: a relative destination is made absolute here.
        {"out", "backup", false, "", here + QStringLiteral("/out/backup.zip")},
        // A name or extension never reaches outside the destination.
        {"/tmp", "../etc/backup", false, "", QString()},
        {"/tmp", "..", true, "", QString()},
        {"/tmp", "backup", false, "x/../../y", QString()},
        {"", "backup", false, "", QString()},
    };
    for (const auto &c : cases) {
        QVTFileCompress compressor;
        compressor.setDestinationPath(QString::fromUtf8(c.destination));
        compressor.setCompressedFileName(QString::fromUtf8(c.name));
        compressor.setHideZipPathExtension(c.hideZip);
        compressor.setAppendedPathExtension(QString::fromUtf8(c.extension));
        EXPECT_EQ(compressor.archivePath(), c.expected) << c.destination << " " << c.name << " " << c.extension;
    }
}

TEST_F(FileCompressTest, AFolderKeepsItsTreeThroughPackingAndUnpacking)
{
    // A leading "-" must not read as one of zip's options.
    const QString source = path(QStringLiteral("src/-Household Files"));
    writeFile(source + QStringLiteral("/top.txt"), "top");
    writeFile(source + QStringLiteral("/2026/receipts/march.txt"), "march receipts");
    // A dot file, to show that hidden files are packed and restored as well.
    writeFile(source + QStringLiteral("/.hidden"), "dot");
    QDir().mkpath(path(QStringLiteral("archives")));

    QVTFileCompress compressor(source);
    compressor.setDestinationPath(path(QStringLiteral("archives")));
    compressor.setCompressedFileName(QStringLiteral("backup"));
    EndRecorder recorder(compressor);
    compressor.compress();
    // compress() must return before it reports, so a caller can still finish its setup after the
    // call.
    EXPECT_TRUE(recorder.ends.empty()) << "the end comes from the event loop";
    ASSERT_TRUE(recorder.waitForEnd());
    // Comparing the whole list checks the kind, the status and that there was exactly one end.
    EXPECT_EQ(recorder.ends, (std::vector<std::pair<std::string, qint32>>{{"compress", 0}}));
    EXPECT_EQ(recorder.notifications, QStringList{QString::fromLatin1(QVTFileCompressDidFinish)});
    EXPECT_FALSE(compressor.isRunning());
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("archives/backup.zip"))));

    const QString unpacked = path(QStringLiteral("unpacked"));
    QDir().mkpath(unpacked);
    QVTFileUncompress uncompressor(path(QStringLiteral("archives/backup.zip")));
    uncompressor.setDestinationPath(unpacked);
    EndRecorder unpackRecorder(uncompressor);
    uncompressor.uncompress();
    ASSERT_TRUE(unpackRecorder.waitForEnd());
    EXPECT_EQ(unpackRecorder.ends, (std::vector<std::pair<std::string, qint32>>{{"uncompress", 0}}));
    EXPECT_EQ(unpackRecorder.notifications, QStringList{QString::fromLatin1(QVTFileUncompressDidFinish)});
    // The packed folder's own name is the top level inside the archive, not the temporary path
    // that leads to it.
    EXPECT_EQ(treeOf(unpacked), (std::map<QString, QByteArray>{
                                    {QStringLiteral("-Household Files/top.txt"), "top"},
                                    {QStringLiteral("-Household Files/2026/receipts/march.txt"), "march receipts"},
                                    {QStringLiteral("-Household Files/.hidden"), "dot"},
                                }));
}

TEST_F(FileCompressTest, UpdatingAnArchiveDropsFilesDeletedSince)
{
    const QString source = path(QStringLiteral("Books"));
    writeFile(source + QStringLiteral("/kept.txt"), "old");
    writeFile(source + QStringLiteral("/deleted.txt"), "gone soon");
    // The second run below uses the same name and so meets this archive; adding to it would leave
    // deleted.txt inside.
    ASSERT_EQ(compress(source, m_dir.path(), QStringLiteral("books")), 0);
    QFile::remove(source + QStringLiteral("/deleted.txt"));
    writeFile(source + QStringLiteral("/kept.txt"), "new");
    // zip tells a changed file by its time: make the change a visible one.
    QFile kept(source + QStringLiteral("/kept.txt"));
    // ReadWrite does not truncate, so the new contents stay while the time is changed; setFileTime
    // needs the file to be open.
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    // Zip keeps times in steps of two seconds, so two versions written within one quick test could
    // look equally old. Ten seconds put the change beyond doubt.
    ASSERT_TRUE(kept.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    kept.close();
    ASSERT_EQ(compress(source, m_dir.path(), QStringLiteral("books")), 0);

    QDir().mkpath(path(QStringLiteral("check")));
    ASSERT_EQ(uncompress(path(QStringLiteral("books.zip")), path(QStringLiteral("check"))), 0);
    // "new" shows that the changed file was packed again, and the single entry that the deleted
    // one was dropped.
    EXPECT_EQ(treeOf(path(QStringLiteral("check"))),
              (std::map<QString, QByteArray>{{QStringLiteral("Books/kept.txt"), "new"}}));
}

TEST_F(FileCompressTest, AnArchiveNameWithoutExtensionIsWrittenAsItStands)
{
    // zip alone would write (or update) "backup.zip" instead.
    const QString source = path(QStringLiteral("Books"));
    writeFile(source + QStringLiteral("/ledger.txt"), "ledger");
    writeFile(path(QStringLiteral("backup.zip")), "someone else's file");
    writeFile(path(QStringLiteral("backup")), "an older copy");
    QVTFileCompress compressor(source);
    compressor.setDestinationPath(m_dir.path());
    compressor.setCompressedFileName(QStringLiteral("backup"));
    // With the extension hidden the archive is named "backup", right beside an unrelated
    // "backup.zip" that must not be touched. The "backup" already there is no archive, so the run
    // also has to replace it instead of updating it.
    compressor.setHideZipPathExtension(true);
    EndRecorder recorder(compressor);
    compressor.compress();
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.status(), 0);
    EXPECT_EQ(treeOf(m_dir.path()).at(QStringLiteral("backup.zip")), "someone else's file");

    QDir().mkpath(path(QStringLiteral("check")));
    ASSERT_EQ(uncompress(path(QStringLiteral("backup")), path(QStringLiteral("check"))), 0);
    EXPECT_EQ(treeOf(path(QStringLiteral("check"))),
              (std::map<QString, QByteArray>{{QStringLiteral("Books/ledger.txt"), "ledger"}}));
    // Nothing of the run is left beside the archive.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("backup"), QStringLiteral("backup.zip")}));

    // A failed run leaves the archive as it was.
    const QByteArray written = treeOf(m_dir.path()).at(QStringLiteral("backup"));
    // The same compressor now points at a source that does not exist, which makes zip fail while
    // the earlier archive is in place.
    compressor.setSourcePath(path(QStringLiteral("absent")));
    // Without this waitForEnd would return immediately with the end of the first run, and its
    // status 0 would be checked instead.
    recorder.ends.clear();
    compressor.compress();
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_NE(recorder.status(), 0);
    EXPECT_EQ(treeOf(m_dir.path()).at(QStringLiteral("backup")), written);
    // Only files are listed, so the Books and check folders stay out, and the default sorting by
    // name fixes the order.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("backup"), QStringLiteral("backup.zip")}));
}

// Even when no tool can be started, the end arrives the usual way: one delegate call and one
// failure notification, so callers need no second path for errors.
TEST_F(FileCompressTest, RunsThatCannotStartFailWithMinusOne)
{
    writeFile(path(QStringLiteral("present.txt")), "x");
    // A well-formed archive, so that the unpack rows that use it can fail only because of their
    // destination.
    writeFile(path(QStringLiteral("present.zip")), storedZip({{"a.txt", "a"}}));
    const struct
    {
        const char *label;
        bool unpack;
        QString source;
        QString destination;
    } cases[] = {
        {"pack without a destination", false, path(QStringLiteral("present.txt")), QString()},
        {"pack without a source", false, QString(), m_dir.path()},
        {"pack from a missing folder", false, path(QStringLiteral("missing/file.txt")), m_dir.path()},
        {"unpack without a destination", true, path(QStringLiteral("present.zip")), QString()},
        {"unpack without an archive", true, QString(), m_dir.path()},
        {"unpack into a missing folder", true, path(QStringLiteral("present.zip")), path(QStringLiteral("nowhere"))},
    };
    for (const auto &c : cases) {
        // Both kinds are held through the base class, which lets one loop configure and record
        // them alike.
        std::unique_ptr<QVTFileCompress> compressor =
            c.unpack ? std::make_unique<QVTFileUncompress>(c.source) : std::make_unique<QVTFileCompress>(c.source);
        compressor->setDestinationPath(c.destination);
        EndRecorder recorder(*compressor);
        // uncompress() is called through a cast to the derived type, which holds because the same
        // flag chose the type above.
        if (c.unpack)
            static_cast<QVTFileUncompress &>(*compressor).uncompress();
        else
            compressor->compress();
        ASSERT_TRUE(recorder.waitForEnd()) << c.label;
        EXPECT_EQ(recorder.ends, (std::vector<std::pair<std::string, qint32>>{
                                     {c.unpack ? "uncompress" : "compress", QVTFileCompress::kQVTFileCompressNotRunStatus}}))
            << c.label;
        EXPECT_EQ(recorder.notifications, QStringList{QString::fromLatin1(c.unpack ? QVTFileUncompressDidFail
                                                                                    : QVTFileCompressDidFail)})
            << c.label;
    }
    // The failed run must not have created the missing destination either.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
}

TEST_F(FileCompressTest, TheToolsOwnFailureCarriesItsExitStatus)
{
    // zip: "nothing to do" for a source that is not there.
    EXPECT_EQ(compress(path(QStringLiteral("absent.txt")), m_dir.path(), QStringLiteral("x")), 12);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.zip"))));
    // unzip: not a zip archive.
    writeFile(path(QStringLiteral("notes.zip")), "plain text, no archive");
    // Exists, so that the failure comes from unzip itself and not from a run that could not start.
    QDir().mkpath(path(QStringLiteral("out")));
    EXPECT_EQ(uncompress(path(QStringLiteral("notes.zip")), path(QStringLiteral("out"))), 9);
}

TEST_F(FileCompressTest, UnpackingStaysInsideTheDestination)
{
    writeFile(path(QStringLiteral("evil.zip")),
              storedZip({{"../escape.txt", "up"}, {"../../far.txt", "far"}, {"/abs/root.txt", "root"}, {"ok.txt", "ok"}}));
    // Deep enough that a name that escaped would still land inside "a": one level up is a/b, two
    // levels up is a. The tree below would then show it under a different path.
    const QString inner = path(QStringLiteral("a/b/inner"));
    QDir().mkpath(inner);
    uncompress(path(QStringLiteral("evil.zip")), inner); // warns (status 1) about the names it cut

    // Leading "../" and "/" are cut and the rest is kept, so "/abs/root.txt" ends up as
    // abs/root.txt below the destination.
    EXPECT_EQ(treeOf(m_dir.path() + QStringLiteral("/a")),
              (std::map<QString, QByteArray>{{QStringLiteral("b/inner/escape.txt"), "up"},
                                             {QStringLiteral("b/inner/far.txt"), "far"},
                                             {QStringLiteral("b/inner/abs/root.txt"), "root"},
                                             {QStringLiteral("b/inner/ok.txt"), "ok"}}));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs/root.txt")));
}

TEST_F(FileCompressTest, AnExistingFileIsKeptAndTheRunFailsWithoutWaiting)
{
    writeFile(path(QStringLiteral("one.zip")), storedZip({{"ledger.txt", "from the archive"}, {"new.txt", "new"}}));
    writeFile(path(QStringLiteral("out/ledger.txt")), "edited since");
    // unzip would ask what to do about ledger.txt, and nobody is there to answer. The run has to
    // end without a reply.
    const qint32 status = uncompress(path(QStringLiteral("one.zip")), path(QStringLiteral("out")));
    EXPECT_NE(status, 0);
    EXPECT_NE(status, INT_MIN) << "the run must end on its own";
    // Only the clashing entry is held back; new.txt is unpacked although the run as a whole
    // reports a failure.
    EXPECT_EQ(treeOf(path(QStringLiteral("out"))),
              (std::map<QString, QByteArray>{{QStringLiteral("ledger.txt"), "edited since"},
                                             {QStringLiteral("new.txt"), "new"}}));
}

TEST_F(FileCompressTest, TheArchiveIsOpenedByItsExactName)
{
    // unzip alone would read "b[1].zip" as a pattern matching "b1.zip",
    // and open "report.zip" when asked for a missing "report".
    writeFile(path(QStringLiteral("b[1].zip")), storedZip({{"which.txt", "bracketed"}}));
    // Holds the same file name with other contents, so the unpacked text tells which archive was
    // opened.
    writeFile(path(QStringLiteral("b1.zip")), storedZip({{"which.txt", "plain"}}));
    writeFile(path(QStringLiteral("report.zip")), storedZip({{"report.txt", "r"}}));
    QDir().mkpath(path(QStringLiteral("out")));
    EXPECT_EQ(uncompress(path(QStringLiteral("b[1].zip")), path(QStringLiteral("out"))), 0);
    EXPECT_NE(uncompress(path(QStringLiteral("report")), path(QStringLiteral("out"))), 0);
    // A report.txt here would mean that report.zip had been opened in place of the missing
    // "report".
    EXPECT_EQ(treeOf(path(QStringLiteral("out"))),
              (std::map<QString, QByteArray>{{QStringLiteral("which.txt"), "bracketed"}}));
}

TEST_F(FileCompressTest, CancellingStopsEveryRunningCompressor)
{
    std::vector<std::unique_ptr<QVTFileCompress>> compressors;
    std::vector<std::unique_ptr<EndRecorder>> recorders;
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
        // Each compressor gets a folder of its own, so the wait for zip's temporary file can tell
        // the two runs apart. The huge source lies beside that folder, which lets the folder be
        // empty again at the end.
        QDir().mkpath(path(name));
        auto compressor = std::make_unique<QVTFileCompress>(makeHugeFile(path(name + QStringLiteral(".bin"))));
        compressor->setDestinationPath(path(name));
        compressor->setCompressedFileName(name);
        recorders.push_back(std::make_unique<EndRecorder>(*compressor));
        compressor->compress();
        compressors.push_back(std::move(compressor));
    }
    // Both tools must have their signal handlers in place before the cancel is posted. One stopped
    // earlier would neither exit with its own status nor clean up.
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")})
        ASSERT_TRUE(waitForZipTemporaryFile(path(name))) << name.toStdString();

    // From any sender, not only a compressor.
    int sender = 0;
    // The sender is just an address; a local int is enough to show that the compressors react
    // whoever posts.
    mirvo::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(QVTCancelFileCompress), &sender);
    for (const auto &recorder : recorders) {
        ASSERT_TRUE(recorder->waitForEnd());
        // zip's own status when it is asked to stop.
        EXPECT_EQ(recorder->ends, (std::vector<std::pair<std::string, qint32>>{{"compress", 9}}));
        EXPECT_EQ(recorder->notifications, QStringList{QString::fromLatin1(QVTFileCompressDidFail)});
    }
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")})
        EXPECT_TRUE(QDir(path(name)).isEmpty()) << "zip cleans up when asked to stop";
}

TEST_F(FileCompressTest, AToolKilledBySignalReportsTheSignalsNumber)
{
    QVTFileCompress compressor(makeHugeFile(path(QStringLiteral("huge.bin"))));
    compressor.setDestinationPath(m_dir.path());
    compressor.setCompressedFileName(QStringLiteral("huge"));
    EndRecorder recorder(compressor);
    compressor.compress();
    ASSERT_TRUE(waitForZipTemporaryFile(m_dir.path()));
    // Must not be 0: kill with pid 0 signals the caller's whole process group, the test program
    // included.
    ASSERT_NE(compressor.taskProcessIdentifier(), 0);
    ::kill(pid_t(compressor.taskProcessIdentifier()), SIGUSR1); // zip does not catch it
    ASSERT_TRUE(recorder.waitForEnd());
    // The signal's number is passed on as the status, reported as a failed run like an exit status
    // would be.
    EXPECT_EQ(recorder.ends, (std::vector<std::pair<std::string, qint32>>{{"compress", SIGUSR1}}));
}

TEST_F(FileCompressTest, ANewRunReplacesTheRunningOneWhichReportsNothing)
{
    writeFile(path(QStringLiteral("small.txt")), "small");
    QVTFileCompress compressor(makeHugeFile(path(QStringLiteral("huge.bin"))));
    compressor.setDestinationPath(m_dir.path());
    compressor.setCompressedFileName(QStringLiteral("archive"));
    EndRecorder recorder(compressor);
    compressor.compress();
    ASSERT_TRUE(waitForZipTemporaryFile(m_dir.path()));
    // Read now, because after the second compress() the identifier belongs to the new tool.
    const qint64 replaced = compressor.taskProcessIdentifier();

    compressor.setSourcePath(path(QStringLiteral("small.txt")));
    compressor.compress();
    // Checked without turning the event loop, so compress() itself has to stop the old tool and
    // wait for its end before it returns.
    EXPECT_FALSE(processExists(replaced));
    ASSERT_TRUE(recorder.waitForEnd());
    QTest::qWait(200); // a late report of the first run would land here
    // One end with status 0: the small file's run reported, and the replaced run did not.
    EXPECT_EQ(recorder.ends, (std::vector<std::pair<std::string, qint32>>{{"compress", 0}}));
    EXPECT_EQ(recorder.notifications, QStringList{QString::fromLatin1(QVTFileCompressDidFinish)});
}

TEST_F(FileCompressTest, ReleasingTheCompressorStopsItsTool)
{
    // Declared outside the block so that it outlives the compressor and can show that nothing was
    // reported afterwards.
    std::unique_ptr<EndRecorder> recorder;
    qint64 pid = 0;
    {
        QVTFileCompress compressor(makeHugeFile(path(QStringLiteral("huge.bin"))));
        compressor.setDestinationPath(m_dir.path());
        compressor.setCompressedFileName(QStringLiteral("archive"));
        recorder = std::make_unique<EndRecorder>(compressor);
        compressor.compress();
        ASSERT_TRUE(waitForZipTemporaryFile(m_dir.path()));
        pid = compressor.taskProcessIdentifier();
        // Proves that the tool was running, since otherwise the check after the block would pass
        // without showing anything.
        ASSERT_TRUE(processExists(pid));
    }
    // The destructor does not just signal the tool but waits until it is gone.
    EXPECT_FALSE(processExists(pid));
    QTest::qWait(200);
    EXPECT_TRUE(recorder->ends.empty());
}

TEST_F(FileCompressTest, AnObserverMayDeleteTheCompressor)
{
    writeFile(path(QStringLiteral("small.txt")), "small");
    auto compressor = std::make_unique<QVTFileCompress>(path(QStringLiteral("small.txt")));
    compressor->setDestinationPath(m_dir.path());
    compressor->setCompressedFileName(QStringLiteral("small"));
    EndRecorder recorder(*compressor);
    bool ended = false;
    mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTFileCompressDidFinish), compressor.get(), [&](const mirvo::Notification &) {
            // Set before the deletion, so that the action has nothing left to do once the
            // compressor that is posting the notification no longer exists.
            ended = true;
            compressor.reset();
        });
    compressor->compress();
    // Waits on the flag and not on the recorder, whose delegate call is never made here and whose
    // wait would run into the time limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kToolTimeoutMs));
    // The notification is posted before the delegate is called, so the run has to notice in
    // between that its compressor is gone.
    EXPECT_TRUE(recorder.ends.empty()) << "a deleted compressor calls no delegate";
}

} // namespace
