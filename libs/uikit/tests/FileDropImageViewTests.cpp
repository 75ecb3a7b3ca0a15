/*
 * Sends synthetic drag and drop events straight to the image view and checks its answers, with no
 * window or mouse involved. fileData builds the payload, and enter and drop wrap it in an event,
 * deliver it and return the state the view left on that event. The two delegates store the path
 * lists they are given, so a test can compare the view's answer with the calls it made. A drop is
 * sent after an accepted enter on the same view, as in a real drag.
 */
#include "views/QVTMFileDropImageView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers with the preset accept value and stores one path list per call, so the size of asked or
// dropped is the number of calls.
class RecordingDropDelegate : public QVTMFileDropImageViewDelegate
{
public:
    bool fileDropImageViewCanAcceptFiles(QVTMFileDropImageView *, const QStringList &paths) override
    {
        asked.append(paths);
        return accept;
    }
    void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *, const QStringList &paths) override
    {
        dropped.append(paths);
    }

    bool accept = true;
    QList<QStringList> asked;
    QList<QStringList> dropped;
};

// A delegate that only hears drops: every file drag is accepted.
class DropOnlyDelegate : public QVTMFileDropImageViewDelegate
{
public:
    void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *, const QStringList &paths) override
    {
        dropped.append(paths);
    }
    QList<QStringList> dropped;
};

// Keeps the order of paths. The caller owns the payload and the event holds a bare pointer to it,
// so it must live until the event is handled.
std::unique_ptr<QMimeData> fileData(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

struct DragAnswer
{
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

DragAnswer enter(QVTMFileDropImageView &view, const QMimeData &data)
{
    QDragEnterEvent event(
        QPoint(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent handles the event before it returns and does not take ownership, so a stack event
    // works and can be read on the next line.
    QCoreApplication::sendEvent(&view, &event);
    return { event.isAccepted(), event.dropAction() };
}

// Qt hands a drop to the view that accepted the drag on entering.
DragAnswer drop(QVTMFileDropImageView &view, const QMimeData &data)
{
    QDropEvent event(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
    return { event.isAccepted(), event.dropAction() };
}

TEST(FileDropImageView, FileDragIsAcceptedAsACopyOnceTheDelegateAgrees)
{
    QVTMFileDropImageView view;
    RecordingDropDelegate delegate;
    view.setDelegate(&delegate);
    const QStringList paths { QStringLiteral("/tmp/receipt.pdf"), QStringLiteral("/tmp/scan 2.png") };

    // The temporary payload lives to the end of this full expression, which covers the whole of
    // enter.
    const DragAnswer answer = enter(view, *fileData(paths));

    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, Qt::CopyAction);
    // Stops the test on an empty list, where first() would be invalid.
    ASSERT_EQ(delegate.asked.size(), 1);
    EXPECT_EQ(delegate.asked.first(), paths);
}

TEST(FileDropImageView, DelegateVetoRefusesTheDrag)
{
    QVTMFileDropImageView view;
    RecordingDropDelegate delegate;
    delegate.accept = false;
    view.setDelegate(&delegate);

    EXPECT_FALSE(enter(view, *fileData({ QStringLiteral("/tmp/a.txt") })).accepted);
    EXPECT_EQ(delegate.asked.size(), 1);
}

TEST(FileDropImageView, DragWithoutFileNamesIsRefusedWithoutAskingTheDelegate)
{
    QVTMFileDropImageView view;
    RecordingDropDelegate delegate;
    view.setDelegate(&delegate);

    // Text that looks like a path, raw image data and a URL that isn't a local file: none of these
    // gives a file path, so the delegate must not be asked.
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.txt"));
    QMimeData picture;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    picture.setImageData(image);
    QMimeData webLink;
    webLink.setUrls({ QUrl(QStringLiteral("https://example.com/a.pdf")) });

    for (const QMimeData *data : { &text, &picture, &webLink })
        EXPECT_FALSE(enter(view, *data).accepted) << data->formats().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(delegate.asked.isEmpty());
}

TEST(FileDropImageView, DelegateThatDoesNotAskAcceptsEveryFileDrag)
{
    QVTMFileDropImageView view;
    DropOnlyDelegate delegate;
    view.setDelegate(&delegate);
    EXPECT_TRUE(enter(view, *fileData({ QStringLiteral("/tmp/anything.bin") })).accepted);

    QVTMFileDropImageView withoutDelegate;
    EXPECT_TRUE(enter(withoutDelegate, *fileData({ QStringLiteral("/tmp/anything.bin") })).accepted);
}

TEST(FileDropImageView, DropHandsTheLocalPathsToTheDelegateInOrder)
{
    QVTMFileDropImageView view;
    RecordingDropDelegate delegate;
    view.setDelegate(&delegate);
    auto data = fileData({ QStringLiteral("/tmp/first.png"), QStringLiteral("/tmp/second.pdf") });
    // Adds a web URL behind the two files. The drag is still accepted, and the delegate must get
    // two paths, not three.
    data->setUrls(data->urls() << QUrl(QStringLiteral("https://example.com/x.png")));

    ASSERT_TRUE(enter(view, *data).accepted);
    const DragAnswer answer = drop(view, *data);

    EXPECT_TRUE(answer.accepted);
    ASSERT_EQ(delegate.dropped.size(), 1);
    EXPECT_EQ(delegate.dropped.first(),
        (QStringList { QStringLiteral("/tmp/first.png"), QStringLiteral("/tmp/second.pdf") }));
}

} // namespace
