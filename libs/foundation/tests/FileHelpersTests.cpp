// Path equivalence and ancestry on real files, the release queue on the real
// main event loop, and the device identifier over a network class folder
// made by the test.

#include "filesystem/QVTFDevice.h"
#include "filesystem/QVTFSaveLocation.h"
#include "filesystem/QVTFThreading.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The one-byte default suits tests that need a file to exist and do not look inside it. A failed
// open leaves this helper alone: the caller runs on, with the test already marked as failed. QFile
// flushes and closes in its destructor, so other readers see the contents once the call returns.
void writeFile(const QString &path, const QByteArray &contents = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// A folder tree shared by the path tests:
//   root/doc.txt, root/other.txt, root/folder/inner/leaf.txt,
//   root/link-to-folder -> folder, root/link-to-doc -> doc.txt, root/hard-doc (hard link)
class PathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Resolving the temporary folder's own path leaves the links made below as the only ones
        // in play. canonicalPath() gives an empty string for a folder that does not exist, hence
        // the validity check first.
        root = QDir(m_dir.path()).canonicalPath();
        writeFile(root + "/doc.txt");
        writeFile(root + "/other.txt");
        ASSERT_TRUE(QDir().mkpath(root + "/folder/inner"));
        writeFile(root + "/folder/inner/leaf.txt");
        ASSERT_TRUE(QFile::link(root + "/folder", root + "/link-to-folder"));
        ASSERT_TRUE(QFile::link(root + "/doc.txt", root + "/link-to-doc"));
        // Qt's link() makes symbolic links, so the hard link needs the POSIX call, which takes the
        // file name as encoded bytes. doc.txt must exist by now, since the new name is a second
        // entry for its node.
        ASSERT_EQ(::link(QFile::encodeName(root + "/doc.txt").constData(),
                         QFile::encodeName(root + "/hard-doc").constData()),
                  0);
    }

    // Joins the text as it stands, without cleaning it, so spellings such as "folder/../doc.txt"
    // or "folder//inner" reach the tested function unchanged.
    QString path(const char *relative) const { return root + QLatin1Char('/') + QLatin1String(relative); }

    QString root;

private:
    // Removes the whole tree when the fixture is destroyed. Each test gets a fixture of its own,
    // so changes made by one test do not reach the next.
    QTemporaryDir m_dir;
};

} // namespace

// --- equivalence ------------------------------------------------------------

TEST_F(PathTest, EquivalenceComparesDeviceAndNode)
{
    struct Case
    {
        const char *first;
        const char *second;
        bool equivalent;
    };
    const Case cases[] = {
        {"doc.txt", "doc.txt", true},
        {"link-to-doc", "doc.txt", true},        // links are followed
        {"doc.txt", "link-to-doc", true},
        {"hard-doc", "doc.txt", true},           // one node, two names
        {"folder/../doc.txt", "doc.txt", true},  // spelled differently
        {"folder//inner/./leaf.txt", "folder/inner/leaf.txt", true},
        {"link-to-folder/inner", "folder/inner", true},
        {"doc.txt", "other.txt", false},
        {"folder", "folder/inner", false},
    };
    for (const Case &c : cases) {
        // Starts out filled, because a fresh error would be null at the end even if the call had
        // not touched it.
        mirvo::Error error(QStringLiteral("stale"), 99);
        EXPECT_EQ(qvtfIsPathEquivalentToPath(path(c.first), path(c.second), &error), c.equivalent)
            << c.first << " vs " << c.second;
        // Both could be read, so the error is cleared.
        EXPECT_TRUE(error.isNull()) << c.first << " vs " << c.second;
    }
}

TEST_F(PathTest, MissingPathsAreEquivalentToNothingAndReportTheFailure)
{
    mirvo::Error error;
    EXPECT_FALSE(qvtfIsPathEquivalentToPath(path("doc.txt"), path("missing"), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(error.code(), 260);
    EXPECT_EQ(error.userInfo().value("NSFilePath").toString(), path("missing"));

    // Emptied again, so the 260 below can come only from the second call, where the missing path
    // is the first argument.
    error = mirvo::Error();
    EXPECT_FALSE(qvtfIsPathEquivalentToPath(path("missing"), path("doc.txt"), &error));
    EXPECT_EQ(error.code(), 260);

    // Two equal spellings of a missing path are still not equivalent: the answer needs a node that
    // exists, not matching text. These calls also show that a null error pointer is accepted.
    EXPECT_FALSE(qvtfIsPathEquivalentToPath(path("missing"), path("missing"), nullptr));
    EXPECT_FALSE(qvtfIsPathEquivalentToPath(QString(), QString(), nullptr));
    // A NUL inside a path must not cut it short to an existing file.
    EXPECT_FALSE(qvtfIsPathEquivalentToPath(path("doc.txt") + QChar(0) + "tail", path("doc.txt"), nullptr));
}

TEST_F(PathTest, UnreadableFolderGivesAPermissionError)
{
    // Permission bits do not hold root back, so the lookup below would succeed and there would be
    // no error to check.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    // Write permission alone takes away the right to search the folder. "inner" still exists, but
    // looking it up is refused, which must give 257 and not the 260 of a missing path.
    ASSERT_TRUE(QFile::setPermissions(path("folder"), QFileDevice::WriteOwner));
    mirvo::Error error;
    EXPECT_FALSE(qvtfIsPathEquivalentToPath(path("doc.txt"), path("folder/inner"), &error));
    EXPECT_EQ(error.code(), 257);
    // Without its permissions back, the folder could not be emptied when the fixture removes the
    // tree. The checks above are non-fatal, so this line is reached even when they fail.
    QFile::setPermissions(path("folder"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// --- ancestry ---------------------------------------------------------------

TEST_F(PathTest, AncestorWalksUpFromTheSecondPath)
{
    struct Case
    {
        const char *first;
        const char *second;
        bool ancestor;
    };
    const Case cases[] = {
        {"folder", "folder", true},                    // its own ancestor
        {"folder", "folder/inner/leaf.txt", true},
        {"folder/inner", "folder/inner/leaf.txt", true},
        {"link-to-folder", "folder/inner/leaf.txt", true},
        {"folder", "link-to-folder/inner", true},      // a parent on the way is a link to it
        {"folder", "folder/inner/not-yet-saved.mirvo", true}, // a file about to be written
        {"doc.txt", "folder/inner/leaf.txt", false},
        {"folder/inner/leaf.txt", "folder", false},    // below, not above
        {"missing", "folder/inner", false},
        {"folder/inner", "folder/../other.txt", false},
    };
    // For "folder" and "folder/inner/leaf.txt" the walk tries leaf.txt, then folder/inner, then
    // folder, which matches. The unsaved file shows that a step which cannot be read must not end
    // the walk, as its parents may still match.
    for (const Case &c : cases) {
        EXPECT_EQ(qvtfIsPathAnsestorOfPath(path(c.first), path(c.second), nullptr), c.ancestor)
            << c.first << " above " << c.second;
    }
}

TEST_F(PathTest, RootIsNeverAnAncestorAndNoMatchLeavesTheErrorAlone)
{
    // A filled error that no call here would produce. If it is unchanged after the three failed
    // searches, none of them wrote to it, not even the one that walks through missing folders.
    const mirvo::Error sentinel(QStringLiteral("sentinel"), 7);
    mirvo::Error error = sentinel;
    EXPECT_FALSE(qvtfIsPathAnsestorOfPath(QStringLiteral("/"), path("folder"), &error));
    EXPECT_FALSE(qvtfIsPathAnsestorOfPath(QStringLiteral("/"), QStringLiteral("/"), &error));
    EXPECT_FALSE(qvtfIsPathAnsestorOfPath(path("doc.txt"), path("missing/deeper"), &error));
    EXPECT_EQ(error, sentinel);

    // The error still holds the sentinel here, so finding it null afterwards proves that the
    // matching call replaced it.
    EXPECT_TRUE(qvtfIsPathAnsestorOfPath(path("folder"), path("folder/inner"), &error));
    EXPECT_TRUE(error.isNull()); // the matching test's (empty) error

    // Relative walks end at the empty path.
    const QString previous = QDir::currentPath();
    // Relative paths are resolved against the current folder, which belongs to the whole process.
    // It is therefore saved first and put back at the end.
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_TRUE(qvtfIsPathAnsestorOfPath(QStringLiteral("folder"), QStringLiteral("folder/inner/leaf.txt"), nullptr));
    // "." is the folder that contains "folder", yet it is not found: the walk goes from
    // "folder/inner" to "folder" to the empty path, and none of these is the current folder.
    EXPECT_FALSE(qvtfIsPathAnsestorOfPath(QStringLiteral("."), QStringLiteral("folder/inner"), nullptr));
    // The tree is deleted after the test, and later tests would otherwise be left in a folder that
    // is gone.
    QDir::setCurrent(previous);
}

TEST(PathComponents, DeletingTheLastComponent)
{
    // A trailing slash is not a component, so "/a/b/" loses "b" and gives "/a". Doubled slashes go
    // with the component they precede: "a//b" gives "a". "/" and the empty path give themselves
    // back, so a loop that walks upwards has to stop there by itself.
    const std::pair<const char *, const char *> cases[] = {
        {"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"},  {"/", "/"},   {"a/b", "a"},
        {"a", ""},          {"", ""},        {"//a", "/"}, {"a//b", "a"}, {"///", "/"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(qvtfPathByDeletingLastPathComponent(QString::fromLatin1(input)), QString::fromLatin1(expected))
            << input;
}

// --- release on the main thread ---------------------------------------------

namespace {

// Records where and in which order tracked objects were destroyed.
struct DestructionLog
{
    // Destructors may run on any thread. Both lists grow under one lock, so the entries at the
    // same index describe the same object.
    std::mutex lock;
    std::vector<int> order;
    std::vector<bool> onMainThread;

    void record(int id)
    {
        const std::lock_guard guard(lock);
        order.push_back(id);
        // The application object lives on the main thread, so its thread is the one to compare
        // with. An application must exist before anything is recorded.
        onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    }
};

class Tracked
{
public:
    // The log is held by plain pointer and has to outlive each object that reports to it,
    // including those still waiting in the queue.
    Tracked(DestructionLog *log, int id, std::function<void()> onDestroy = {})
        : m_log(log), m_id(id), m_onDestroy(std::move(onDestroy))
    {
    }
    ~Tracked()
    {
        // Recorded before the callback runs, so an object that the callback hands over comes later
        // in the log. An empty callback is skipped because calling an empty std::function throws.
        m_log->record(m_id);
        if (m_onDestroy)
            m_onDestroy();
    }

private:
    DestructionLog *m_log;
    int m_id;
    std::function<void()> m_onDestroy;
};

// Keeps the main event loop turning for up to five seconds, in passes of at most 10 ms, because
// queued releases happen there. Call it on the main thread. The condition is tested once more at
// the end, so one that came true in the last pass still counts.
bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace

TEST(ReleaseOnMainThread, MainThreadHandOverWaitsForTheEventLoop)
{
    DestructionLog log;
    auto object = std::make_shared<Tracked>(&log, 1);
    qvtfReleaseOnMainThread(std::move(object));
    // The caller's pointer is empty after the move, so the queue holds the last reference and
    // decides when the destructor runs.
    EXPECT_FALSE(object);
    EXPECT_TRUE(log.order.empty()); // not at once, even on the main thread
    EXPECT_EQ(qvtfObjectsToReleaseCount(), 1u);

    ASSERT_TRUE(waitUntil([&] { return qvtfObjectsToReleaseCount() == 0; }));
    // Fatal on failure, since front() on an empty list would be undefined.
    ASSERT_EQ(log.order, std::vector<int>{1});
    EXPECT_TRUE(log.onMainThread.front());
}

TEST(ReleaseOnMainThread, WorkersLastReferenceIsReleasedOnTheMainThread)
{
    DestructionLog log;
    constexpr int kWorkers = 4;
    constexpr int kPerWorker = 25;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&log, w] {
            for (int i = 0; i < kPerWorker; ++i) {
                // Gives each object its own number, from 0 to 99: the last one of worker 3 is 3 *
                // 25 + 24. The order is not checked, because the workers interleave freely.
                auto object = std::make_shared<Tracked>(&log, w * kPerWorker + i);
                qvtfReleaseOnMainThread(std::move(object));
            }
        });
    }
    // The main thread is blocked here, so its event loop cannot release anything until all the
    // workers have handed over their objects.
    for (auto &worker : workers)
        worker.join();

    // The log is locked for reading too, because a release on a wrong thread could be writing to
    // it at this moment.
    ASSERT_TRUE(waitUntil([&] {
        const std::lock_guard guard(log.lock);
        return log.order.size() == std::size_t(kWorkers * kPerWorker);
    }));
    for (bool onMain : log.onMainThread)
        EXPECT_TRUE(onMain);
    EXPECT_EQ(qvtfObjectsToReleaseCount(), 0u);
}

TEST(ReleaseOnMainThread, SameObjectTwiceIsHeldTwiceAndReleasedInOrder)
{
    DestructionLog log;
    auto twice = std::make_shared<Tracked>(&log, 1);
    // Watches the reference count without adding to it.
    const std::weak_ptr<Tracked> watch = twice;
    qvtfReleaseOnMainThread(twice);
    qvtfReleaseOnMainThread(twice);
    qvtfReleaseOnMainThread(std::make_shared<Tracked>(&log, 2));
    EXPECT_EQ(watch.use_count(), 3); // ours and the queue's two
    EXPECT_EQ(qvtfObjectsToReleaseCount(), 3u);
    // From here on, only the queue's two references keep the first object alive.
    twice.reset();

    // On the main thread this drains at once. The first object dies with its second reference,
    // before object 2 is reached, so three queue entries leave two records in the order 1, 2.
    qvtfReleaseObjects();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
    // The drain already scheduled finds nothing left.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.order.size(), 2u);
}

TEST(ReleaseOnMainThread, DestructorHandingOverAnotherObjectGetsAFurtherDrain)
{
    // A scratch pad destroyed in the drain releases its main package through
    // the same queue.
    DestructionLog log;
    auto mainPackage = std::make_shared<Tracked>(&log, 2);
    // The reference sits in a shared cell because a lambda's captures are const by default: the
    // lambda cannot move a captured pointer out, but it can move out what the pointer refers to.
    auto holder = std::make_shared<std::shared_ptr<Tracked>>(mainPackage);
    mainPackage.reset();
    // Destroying object 1 records it and then queues object 2 in the middle of the drain. Both
    // local references are dropped, so object 2 lives only through this lambda and then through
    // the queue.
    auto scratchPad = std::make_shared<Tracked>(&log, 1, [holder] { qvtfReleaseOnMainThread(std::move(*holder)); });
    holder.reset();

    qvtfReleaseOnMainThread(std::move(scratchPad));
    ASSERT_TRUE(waitUntil([&] { return log.order.size() == 2; }));
    EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.onMainThread.at(1));
}

TEST(ReleaseOnMainThread, DrainCalledOnAWorkerDefersToTheMainThread)
{
    DestructionLog log;
    qvtfReleaseOnMainThread(std::make_shared<Tracked>(&log, 1));
    // The explicit drain runs on the wrong thread. After the join the log must still be empty, and
    // the object goes only when the main loop runs.
    std::thread worker([] { qvtfReleaseObjects(); });
    worker.join();
    EXPECT_TRUE(log.order.empty());
    ASSERT_TRUE(waitUntil([&] { return log.order.size() == 1; }));
    EXPECT_TRUE(log.onMainThread.front());
}

TEST(ReleaseOnMainThread, NullReferencesAreIgnored)
{
    // The count covers the whole process, so the zero below also relies on earlier tests having
    // emptied the queue.
    qvtfReleaseOnMainThread(std::shared_ptr<int>());
    EXPECT_EQ(qvtfObjectsToReleaseCount(), 0u);
}

// --- device identifier ------------------------------------------------------

namespace {

// A network class folder as the kernel lays it out: one folder per
// interface with its link type and hardware address, and a device entry
// for interfaces backed by hardware.
class NetworkFolder
{
public:
    // A non-fatal check, because the fatal ones return from the function and cannot be used in a
    // constructor.
    NetworkFolder() { EXPECT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.path(); }

    // Values end in a newline, as in the kernel's files, so a reader has to trim them. Hardware is
    // marked by the mere presence of a "device" entry; its contents do not matter.
    void add(const QString &name, int type, const QByteArray &address, bool hardware)
    {
        const QString folder = m_dir.path() + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + "/type", QByteArray::number(type) + "\n");
        writeFile(folder + "/address", address + "\n");
        if (hardware) {
            ASSERT_TRUE(QDir().mkpath(folder + "/device"));
        }
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(DeviceIdentifier, PrimaryIsTheFirstHardwareEthernetInterface)
{
    NetworkFolder net;
    net.add("lo", 772, "00:00:00:00:00:00", false);
    net.add("docker0", 1, "02:42:ac:11:00:01", false);
    net.add("wlp3s0", 1, "A4:5E:60:C2:19:0F", true);
    net.add("enp2s0", 1, "3C:97:0E:12:AB:CD", true);
    net.add("ib0", 32, "80:00:00:48:fe:80", true); // not Ethernet

    QStringList interfaces;
    EXPECT_EQ(FindEthernetInterfaces(&interfaces, net.path()), kQVTFDeviceLookupSucceeded);
    // lo (772) and ib0 (32) drop out by link type. Hardware interfaces come before virtual ones,
    // so docker0 is last although its name sorts first, and enp2s0 precedes wlp3s0 although it was
    // added later.
    EXPECT_EQ(interfaces, (QStringList{"enp2s0", "wlp3s0", "docker0"}));
    // The address of enp2s0 in lower case without its colons.
    EXPECT_EQ(GetPrimaryAddress(net.path()), QStringLiteral("3c970e12abcd"));
}

TEST(DeviceIdentifier, UnusableAddressesAreSkippedOrGiveNone)
{
    NetworkFolder net;
    net.add("eth0", 1, "00:00:00:00:00:00", true);
    net.add("eth1", 1, "garbage", true);
    net.add("veth9", 1, "de:ad:be:ef:00:01", false);
    // Both hardware interfaces come first but have no usable address, one all zeros and one
    // unreadable. The search goes on to the virtual veth9 instead of giving up.
    EXPECT_EQ(GetPrimaryAddress(net.path()), QStringLiteral("deadbeef0001"));

    NetworkFolder onlyLoopback;
    onlyLoopback.add("lo", 772, "00:00:00:00:00:00", false);
    // A leftover entry, so an empty list afterwards shows that a failed lookup clears it.
    QStringList interfaces{"stale"};
    EXPECT_EQ(FindEthernetInterfaces(&interfaces, onlyLoopback.path()), kQVTFDeviceLookupFailed);
    EXPECT_TRUE(interfaces.isEmpty());
    EXPECT_TRUE(GetPrimaryAddress(onlyLoopback.path()).isNull());
    EXPECT_TRUE(GetPrimaryAddress(onlyLoopback.path() + "/absent").isNull());
}

TEST(DeviceIdentifier, AddressBufferRules)
{
    NetworkFolder net;
    net.add("eth0", 1, "01:23:45:67:89:ab", true);
    // An address has six bytes, so a buffer of five must be refused.
    unsigned char small[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(GetPrimaryMACAddress({"eth0"}, small, sizeof small, net.path()), kQVTFDeviceLookupFailed);

    // Filled with nines so that untouched bytes would show. After success the six address bytes
    // are followed by two zeros, so the whole buffer is defined.
    unsigned char buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(GetPrimaryMACAddress({"eth0"}, buffer, sizeof buffer, net.path()), kQVTFDeviceLookupSucceeded);
    const unsigned char expected[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof buffer), 0);

    // The buffer still holds the address from the call before, which makes the zeros below proof
    // that the failed call wrote them.
    EXPECT_EQ(GetPrimaryMACAddress({"missing"}, buffer, sizeof buffer, net.path()), kQVTFDeviceLookupFailed);
    EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0\0\0\0\0", sizeof buffer), 0); // zeroed on failure too
}

TEST(DeviceIdentifier, ThisMachinesIdentifierIsWellFormedWhenPresent)
{
    // Reads the real interfaces of the machine running the test, so just the shape can be checked:
    // six bytes at two hex digits each make twelve characters.
    const QString identifier = qvtfDeviceIdentifier();
    if (identifier.isNull())
        GTEST_SKIP() << "this machine has no Ethernet interface";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(identifier).hasMatch())
        << identifier.toStdString();
    EXPECT_EQ(identifier, qvtfDeviceIdentifier()); // stable
}
