// The attachment editor as the register's in-place editor opens it: a
// double click on the editor's picture, and the editor's commit closing it.
#include "EditorTestSupport.h"

#include "QVTTransactionAttachmentFiles.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionFileAttachmentEditorWindowController.h"

#include "popup/QVTMPopupWindow.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "views/QVTMFileDropImageView.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>

// Starts each test with one saved payment selected in the register and the in-place editor on that
// payment.
class RegisterAttachmentTest : public EditorRegisterTest
{
protected:
    void SetUp() override
    {
        EditorRegisterTest::SetUp();
        line = payment("-12.00", food, QStringLiteral("Locksmith"));
        // Saved first, so a later check for unsaved changes sees only what the test itself did.
        ASSERT_TRUE(package->save(nullptr));
        showRegister();
        ASSERT_TRUE(table.selectLineItems({ line }));
        // Makes sure the selection brought up the editor for this payment; the helpers below all
        // go through editor().
        ASSERT_EQ(editor()->originalItem(), line);
    }

    void doubleClickPicture()
    {
        QWidget *picture = editor()->view()->imageView();
        ASSERT_TRUE(picture);
        QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, picture->rect().center());
    }

    // The attachment editors' windows on screen.
    static QList<QVTMPopupWindow *> attachmentWindows()
    {
        // Recognises the popups by the object name of their content, so other popups on screen are
        // not counted. One that is still closing counts until it is hidden.
        QList<QVTMPopupWindow *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *popup = qobject_cast<QVTMPopupWindow *>(widget);
            if (popup && popup->isVisible() && popup->contentView() &&
                popup->contentView()->objectName() == QLatin1String("QVTTransactionFileAttachmentEditorWindow"))
                windows.append(popup);
        }
        return windows;
    }

    // Asks the editor's own state rather than the screen. After a commit this can already be false
    // while the window is still on its way out.
    bool attachmentEditorIsOpen() { return editor()->hooks().fileAttachmentEditorIsOpen(); }

    QVTLineItem *line = nullptr;
};

// Presses `button` of the next message box that shows, also inside its modal loop.
static void pressInNextAlert(const QString &button, QObject *owner)
{
    // A modal box holds up the code that opened it, so the button has to be pressed from a timer
    // running in the box's own event loop. Call this before the step that raises the alert. If no
    // matching button turns up, the timer keeps looking until `owner` is destroyed.
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton *each : box->buttons()) {
                // Compares the exact text, including an ampersand that marks a shortcut: "&Save"
                // would not match "Save".
                if (each->text() == button) {
                    // Stopped before the click, so a further tick during whatever the click sets
                    // off cannot press a second button.
                    timer->stop();
                    each->click();
                    return;
                }
            }
        }
    });
    timer->start(20);
}

TEST_F(RegisterAttachmentTest, DoubleClickOnThePictureOpensOneAttachmentEditorAttachedToTheWindow)
{
    doubleClickPicture();

    ASSERT_TRUE(attachmentEditorIsOpen());
    const QList<QVTMPopupWindow *> windows = attachmentWindows();
    ASSERT_EQ(windows.size(), 1);
    // Being a child of the register's window is what attaches the popup to it.
    EXPECT_EQ(windows[0]->parentWidget(), &window);

    // A second double click while the editor is open must not bring up another one.
    doubleClickPicture();
    EXPECT_EQ(attachmentWindows().size(), 1);

    // Nothing changed: the editor's commit closes it without asking.
    EXPECT_TRUE(table.commitEditing());
    EXPECT_FALSE(attachmentEditorIsOpen());
    // The window may outlast the commit by a moment, so its disappearance gets up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return attachmentWindows().isEmpty(); }, 2000));
}

TEST_F(RegisterAttachmentTest, EditedAttachmentIsSavedWhenTheEditorCommitsAndTheUserSaysSave)
{
    QTemporaryDir sources;
    const QString receipt = QDir(sources.path()).filePath(QStringLiteral("key.pdf"));
    {
        // The inner scope closes the file, so its contents are on disk before the drop hands over
        // the path.
        QFile file(receipt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 key copy");
    }
    doubleClickPicture();
    const QList<QVTMPopupWindow *> windows = attachmentWindows();
    ASSERT_EQ(windows.size(), 1);
    auto *dropView = windows[0]->findChild<QVTMFileDropImageView *>();
    ASSERT_TRUE(dropView);
    // The events keep just a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(receipt) });
    // As a real drag: the view takes the drop it accepted on entering.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropView, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropView, &drop);
    EXPECT_TRUE(editor()->hasUnsavedEdits()) << "an edited attachment counts as unsaved work";

    // Set up before the commit, because the alert may wait for its answer inside that call.
    pressInNextAlert(QStringLiteral("Save"), &window);
    // The question is asked; the editor goes on only once it was answered.
    EXPECT_FALSE(table.commitEditing());

    // Saving in answer to the alert has closed the attachment editor, although the commit itself
    // was turned down.
    EXPECT_FALSE(attachmentEditorIsOpen());
    QVTTransactionFileAttachment *attachment = line->transaction()->fileAttachment();
    ASSERT_TRUE(attachment);
    // The name comes from the dropped file, "key.pdf", without its extension.
    EXPECT_EQ(attachment->name(), QStringLiteral("key"));
    EXPECT_TRUE(package->fileNameExistsInGroup(attachment->fileID(), QVTTransactionAttachmentFiles::groupName()));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "saved with the document";
    // With the attachment saved there is nothing left to ask, so the second commit goes through.
    EXPECT_TRUE(table.commitEditing());
}
