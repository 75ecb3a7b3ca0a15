/*
 * Runs preview operations through a queue and checks what reaches their delegate: a scaled
 * picture, the file's icon, the image of a supplied maker, or nothing after a cancel. The fixture
 * writes small files into a temporary folder, ties each operation to one recorder and spins the
 * event loop until the operation has finished. The tests read the recorder straight after that, so
 * they rely on the delivery coming no later than the finished state.
 */
#include "QVTGenerateQLPreviewOperation.h"

#include "runloop/OperationQueue.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// What the operation handed over, and on which thread.
class PreviewRecorder : public QVTGenerateQLPreviewOperationDelegate
{
public:
    void qlGeneratePreviewOperationDidFinish(QVTGenerateQLPreviewOperation &operation) override
    {
        ++deliveries;
        image = operation.image();
        // The application object lives on the main thread, so its thread is the one to compare
        // with.
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    int deliveries = 0;
    QImage image;
    bool onMainThread = false;
};

class PreviewOperationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // One operation at a time.
        queue.setMaxConcurrentOperationCount(1);
    }

    // A picture whose left half is red and right half blue.
    QString writePicture(const QString &name, QSize size)
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        // The painter is a temporary that ends with this statement, so painting is complete before
        // the picture is saved.
        QPainter(&picture).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    QString writeText(const QString &name)
    {
        // The file is closed and flushed when it goes out of scope, before the path is used.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture here\n");
        return path;
    }

    // With no maker given, the operation falls back on its own way of making the image. The
    // delegate is set here, before the operation can be queued.
    std::shared_ptr<QVTGenerateQLPreviewOperation> operationFor(
        const QString &path, QVTGenerateQLPreviewOperation::ThumbnailMaker maker = {})
    {
        auto operation = std::make_shared<QVTGenerateQLPreviewOperation>(std::move(maker));
        operation->setFileURL(QUrl::fromLocalFile(path));
        operation->setDelegate(&recorder);
        return operation;
    }

    void runToTheEnd(const std::shared_ptr<QVTGenerateQLPreviewOperation> &operation)
    {
        // Waiting this way keeps the main thread's events running, which a delivery to the main
        // thread needs; a blocking wait would hold it up. A timeout fails the test but returns
        // only from this helper.
        ASSERT_TRUE(QTest::qWaitFor([&] { return operation->isFinished(); }, 5000));
    }

    // Operations point to the recorder without owning it. It is declared before the queue and so
    // destroyed after it.
    PreviewRecorder recorder;
    mirvo::OperationQueue queue;

private:
    QTemporaryDir m_dir;
};

TEST_F(PreviewOperationTest, PictureBecomesAThumbnailWithinTheBoundsHandedOverOnTheMainThread)
{
    auto operation = operationFor(writePicture(QStringLiteral("wide.png"), QSize(600, 300)));
    queue.addOperation(operation);
    runToTheEnd(operation);

    ASSERT_EQ(recorder.deliveries, 1);
    EXPECT_TRUE(recorder.onMainThread);
    // 600 x 300 is scaled by 256/600 to fit a square of 256, giving 256 x 128. The colours meet at
    // x = 128, so the samples at 10 and 245 lie well clear of blending.
    EXPECT_EQ(recorder.image.size(), QSize(256, 128));
    // The picture itself, scaled: red on the left, blue on the right.
    EXPECT_EQ(QColor(recorder.image.pixel(10, 64)), QColor(Qt::red));
    EXPECT_EQ(QColor(recorder.image.pixel(245, 64)), QColor(Qt::blue));
}

TEST_F(PreviewOperationTest, SmallPictureKeepsItsSize)
{
    auto operation = operationFor(writePicture(QStringLiteral("small.png"), QSize(40, 30)));
    queue.addOperation(operation);
    runToTheEnd(operation);

    ASSERT_EQ(recorder.deliveries, 1);
    // The bounds are an upper limit: a picture already inside them is not enlarged.
    EXPECT_EQ(recorder.image.size(), QSize(40, 30));
}

TEST_F(PreviewOperationTest, FileWithoutThumbnailGivesItsIcon)
{
    const QString path = writeText(QStringLiteral("notes.txt"));
    // Makes sure the file really yields no thumbnail, so the image delivered below can only come
    // from the icon path.
    ASSERT_TRUE(QVTGenerateQLPreviewOperation::pictureThumbnail(path, QSizeF(256, 256)).isNull());
    auto operation = operationFor(path);
    queue.addOperation(operation);
    runToTheEnd(operation);

    ASSERT_EQ(recorder.deliveries, 1);
    ASSERT_FALSE(recorder.image.isNull());
    EXPECT_LE(recorder.image.width(), 256);
    EXPECT_EQ(recorder.image, QVTGenerateQLPreviewOperation::fileIcon(path));
}

TEST_F(PreviewOperationTest, ThumbnailMakerGivenIsUsed)
{
    QImage made(12, 7, QImage::Format_ARGB32);
    made.fill(Qt::green);
    // The file holds plain text despite its name, so the 12 x 7 green image can come only from the
    // maker.
    auto operation =
        operationFor(writeText(QStringLiteral("scan.pdf")), [made](const QString &, const QSizeF &) { return made; });
    queue.addOperation(operation);
    runToTheEnd(operation);

    ASSERT_EQ(recorder.deliveries, 1);
    EXPECT_EQ(recorder.image, made);
}

TEST_F(PreviewOperationTest, CancelledBeforeItStartsDeliversNothing)
{
    auto operation = operationFor(writePicture(QStringLiteral("a.png"), QSize(20, 20)));
    // A cancelled operation must still reach the finished state when queued, or the wait below
    // would time out.
    operation->cancel();
    queue.addOperation(operation);
    runToTheEnd(operation);

    EXPECT_EQ(recorder.deliveries, 0);
}

TEST_F(PreviewOperationTest, CancelledWhileTheThumbnailIsMadeDeliversNothing)
{
    // These locals are used by the maker on another thread, so the test must not return before the
    // operation has finished.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    auto operation = operationFor(
        writePicture(QStringLiteral("b.png"), QSize(20, 20)), [&](const QString &path, const QSizeF &bounds) {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            // Waiting gives up the mutex, so the test can see started and later set released. The
            // maker thus stays in the middle of its work until the cancel has been made.
            changed.wait(lock, [&] { return released; });
            return QVTGenerateQLPreviewOperation::pictureThumbnail(path, bounds);
        });
    queue.addOperation(operation);
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a maker that signalled before this wait began.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return started; }));
    }
    // Cancelled while the maker is held, so a valid thumbnail is still produced afterwards and
    // must be dropped.
    operation->cancel();
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    runToTheEnd(operation);

    EXPECT_EQ(recorder.deliveries, 0);
}

} // namespace
