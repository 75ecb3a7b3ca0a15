/*
 * Drives the attachment editor as a user would and checks what an edit leaves behind in the
 * transaction's record, the folder of stored files and the document on disk. A test puts a path in
 * chosenPath, which the editor's open panel hands back once chooseFile runs, then edits and saves
 * or cancels. The editor's reports to its opener collect in outcome, and the errors it shows in
 * presented. Previews arrive later through the event loop, so a test that depends on the picture
 * waits for it before it goes on.
 */
#include "AttachmentTestSupport.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>

// Records the URLs the desktop is asked to open.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Qt finds the handler by the name "open", so that method must stay invokable and take one
    // QUrl. The handler serves the whole process: while this object lives, file URLs end up in
    // urls and no program is started.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The registration belongs to the process, not to this object, so it has to go before the
    // object does; file URLs then reach the desktop again.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void open(const QUrl &url) { urls.append(url); }
    QList<QUrl> urls;
};

// Drops the files on the editor's drop view as the file manager would.
static void dropFilesOnEditor(QVTTransactionFileAttachmentEditorWindowController &editor, const QStringList &paths)
{
    // The events hold only a pointer to the data, so it must outlive both sendEvent calls.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    QVTMFileDropImageView *view = editor.imageView();
    // A failed assertion here leaves only this helper and the calling test runs on, so callers
    // still check what the editor took.
    ASSERT_TRUE(view);
    // Qt delivers a drop to the widget that accepted the drag before it. Without an accepted enter
    // event the drop below would reach nobody.
    QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

// A file that cannot be opened reads as empty, just like an empty one, so an empty result alone
// does not prove that the file exists.
static QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --- a new attachment -----------------------------------------------------------

TEST_F(AttachmentEditorTest, FileFromThePanelIsStoredUnderItsNameASpaceAUniqueIdAndItsExtension)
{
    chosenPath = sourcePicture(QStringLiteral("receipt.png"), QSize(400, 300));
    openEditor();
    EXPECT_FALSE(editor->hasAttachmentToEdit());
    EXPECT_EQ(transaction->fileAttachment(), nullptr) << "no attachment before a file is saved";

    editor->chooseFile();
    // A file from the panel gives the attachment its full name, extension included; a dropped file
    // gives it without.
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("receipt.png"));
    EXPECT_TRUE(editor->edited());
    // The 400 by 300 picture is scaled by 256/400, which makes its height 300 * 256 / 400 = 192.
    // Until the preview has arrived, fileIcon cannot have that size.
    waitForPicture();
    // The preview, not the file: at most 256 pixels wide.
    EXPECT_EQ(editor->fileIcon().size(), QSize(256, 192));
    saveAttachmentScreenshot(editor->window(), QStringLiteral("attachment-editor"));
    editor->save();

    EXPECT_FALSE(editor->isWindowVisible());
    ASSERT_EQ(outcome.reports.size(), 1);
    EXPECT_TRUE(outcome.reports[0].committed);
    QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
    ASSERT_TRUE(attachment);
    EXPECT_EQ(outcome.reports[0].attachment, attachment);
    EXPECT_EQ(attachment->name(), QStringLiteral("receipt.png"));
    // The stored name has its base from the attachment's name and its extension from the chosen
    // file, with the unique ID between them.
    EXPECT_TRUE(isStoredNameFor(attachment->fileID(), QStringLiteral("receipt"), QStringLiteral("png")))
        << attachment->fileID().toStdString();
    EXPECT_EQ(storedFiles(), QStringList { attachment->fileID() });
    EXPECT_EQ(contentsOf(storedPath(attachment->fileID())), contentsOf(chosenPath));

    // Saved with the document at once.
    const QList<StoredAttachment> onDisk = attachmentsOnDisk();
    // Asserted, not expected, because the lines below index the list and an empty one would be
    // read out of bounds.
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk[0].name, QStringLiteral("receipt.png"));
    EXPECT_EQ(onDisk[0].fileID, attachment->fileID());
    EXPECT_EQ(onDisk[0].payee, QStringLiteral("Hardware Store"));
}

TEST_F(AttachmentEditorTest, DroppedFileIsNamedWithoutItsExtension)
{
    const QString first = sourceFile(QStringLiteral("ignored.txt"), "first");
    const QString scan = sourceFile(QStringLiteral("scan.2024.pdf"), "%PDF-1.4 not really");
    openEditor();
    dropFilesOnEditor(*editor, { first, scan });

    // The last file dropped is the one taken.
    EXPECT_EQ(editor->sourceFilePath(), scan);
    // Just the last extension goes: "scan.2024.pdf" becomes "scan.2024".
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("scan.2024"));
    editor->save();

    QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->name(), QStringLiteral("scan.2024"));
    // In the stored name the ".2024" goes too, as if it were an extension, which leaves "scan"
    // before the unique ID. The attachment's own name keeps it.
    EXPECT_TRUE(isStoredNameFor(attachment->fileID(), QStringLiteral("scan"), QStringLiteral("pdf")))
        << attachment->fileID().toStdString();
    EXPECT_EQ(contentsOf(storedPath(attachment->fileID())), QByteArray("%PDF-1.4 not really"));
}

TEST_F(AttachmentEditorTest, DisplayImageMarkIsSavedWithTheFile)
{
    chosenPath = sourcePicture(QStringLiteral("shelf.png"));
    openEditor().chooseFile();
    waitForPicture();
    // Qt ignores a click on a disabled box, so without this check a missing mark could not be told
    // from a click that never counted.
    ASSERT_TRUE(editor->displayImageCheckBox()->isEnabled());
    editor->displayImageCheckBox()->click();
    editor->save();

    ASSERT_TRUE(transaction->fileAttachment());
    EXPECT_TRUE(transaction->fileAttachment()->useAsDisplayImage());
    const QList<StoredAttachment> onDisk = attachmentsOnDisk();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_TRUE(onDisk[0].useAsDisplayImage);
}

TEST_F(AttachmentEditorTest, CancelLeavesTheDocumentWithoutAttachment)
{
    chosenPath = sourcePicture(QStringLiteral("receipt.png"));
    openEditor().chooseFile();
    // Choosing a file copies nothing into the document; that waits for save. A cancel therefore
    // has no stored file to take back.
    editor->cancel();

    EXPECT_FALSE(editor->isWindowVisible());
    // A cancel is reported too, exactly once, so the opener always learns that the editor is done.
    ASSERT_EQ(outcome.reports.size(), 1);
    EXPECT_FALSE(outcome.reports[0].committed);
    EXPECT_EQ(transaction->fileAttachment(), nullptr);
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(AttachmentEditorTest, CancelledPanelChangesNothing)
{
    // An empty path from the panel stands for a cancel.
    chosenPath.clear();
    openEditor().chooseFile();
    EXPECT_FALSE(editor->edited());
    EXPECT_TRUE(editor->sourceFilePath().isNull());
}

// --- a stored attachment ----------------------------------------------------------

TEST_F(AttachmentEditorTest, ReplacingStoresTheNewFileAndRemovesThePrevious)
{
    attachThroughPanel(sourcePicture(QStringLiteral("old.png")));
    const QString previous = transaction->fileAttachment()->fileID();

    chosenPath = sourceFile(QStringLiteral("new.pdf"), "new contents");
    openEditor();
    waitForPicture();
    // The editor opens on the stored name; choosing another file then replaces it, here "old.png"
    // by "new.pdf".
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("old.png"));
    editor->chooseFile();
    editor->save();

    QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
    ASSERT_TRUE(attachment);
    EXPECT_NE(attachment->fileID(), previous);
    EXPECT_TRUE(isStoredNameFor(attachment->fileID(), QStringLiteral("new"), QStringLiteral("pdf")));
    EXPECT_EQ(attachment->name(), QStringLiteral("new.pdf"));
    // The list has to match exactly, so this fails both when the previous file stays behind and
    // when the new one is missing.
    EXPECT_EQ(storedFiles(), QStringList { attachment->fileID() });
    EXPECT_EQ(attachmentsOnDisk().size(), 1);
}

TEST_F(AttachmentEditorTest, RenamingKeepsTheStoredFile)
{
    attachThroughPanel(sourcePicture(QStringLiteral("receipt.png")));
    const QString fileID = transaction->fileAttachment()->fileID();

    openEditor();
    // With everything selected, the first key replaces the old name; otherwise the text would be
    // added to "receipt.png".
    editor->nameField()->selectAll();
    // Typed keys make the field send textEdited as well as textChanged, as a user's typing does;
    // setText would send textChanged alone.
    QTest::keyClicks(editor->nameField(), QStringLiteral("Drill receipt"));
    EXPECT_TRUE(editor->edited());
    editor->save();

    EXPECT_EQ(transaction->fileAttachment()->name(), QStringLiteral("Drill receipt"));
    // A new name changes the record only. The stored file keeps its ID, which still begins with
    // "receipt", so the two names may differ from here on.
    EXPECT_EQ(transaction->fileAttachment()->fileID(), fileID);
    EXPECT_EQ(storedFiles(), QStringList { fileID });
    const QList<StoredAttachment> onDisk = attachmentsOnDisk();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk[0].name, QStringLiteral("Drill receipt"));
}

TEST_F(AttachmentEditorTest, DeleteAndSaveRemovesTheAttachmentAndItsFile)
{
    attachThroughPanel(sourcePicture(QStringLiteral("receipt.png")));

    openEditor();
    waitForPicture();
    // This only marks the attachment for deletion. The record and its file stay until save, so a
    // cancel or a newly chosen file can still keep them.
    editor->deleteAttachment();
    EXPECT_TRUE(editor->deleteOnSave());
    EXPECT_FALSE(editor->hasAttachmentToEdit());
    editor->save();

    EXPECT_EQ(transaction->fileAttachment(), nullptr);
    ASSERT_EQ(outcome.reports.size(), 1);
    EXPECT_TRUE(outcome.reports[0].committed);
    // The attachment is null after a cancel as well; committed is what tells a deletion from it.
    EXPECT_EQ(outcome.reports[0].attachment, nullptr);
    EXPECT_TRUE(storedFiles().isEmpty());
    EXPECT_TRUE(attachmentsOnDisk().isEmpty());
}

TEST_F(AttachmentEditorTest, DeleteThenChooseKeepsTheAttachmentWithTheNewFile)
{
    attachThroughPanel(sourcePicture(QStringLiteral("receipt.png")));
    QVTTransactionFileAttachment *stored = transaction->fileAttachment();
    const QString previous = stored->fileID();

    chosenPath = sourceFile(QStringLiteral("invoice.pdf"), "invoice");
    openEditor().deleteAttachment();
    editor->chooseFile();
    // Choosing a file withdraws the deletion, or save would remove the record that the new file is
    // meant for.
    EXPECT_FALSE(editor->deleteOnSave());
    editor->save();

    // The same record is updated, not deleted and made again. The lines below rely on this, as
    // they go on using the pointer taken before the edit.
    ASSERT_EQ(transaction->fileAttachment(), stored);
    EXPECT_EQ(stored->name(), QStringLiteral("invoice.pdf"));
    EXPECT_TRUE(isStoredNameFor(stored->fileID(), QStringLiteral("invoice"), QStringLiteral("pdf")));
    EXPECT_EQ(storedFiles(), QStringList { stored->fileID() });
    EXPECT_FALSE(QFileInfo::exists(storedPath(previous)));
}

TEST_F(AttachmentEditorTest, OpenShowsTheStoredFileButNotOneOnlyChosen)
{
    OpenedUrls opened;
    chosenPath = sourcePicture(QStringLiteral("receipt.png"));
    openEditor().chooseFile();
    // Open works on the stored file, and there is none before the first save, so nothing may be
    // opened here.
    editor->openWithFinder();
    EXPECT_TRUE(opened.urls.isEmpty());
    editor->save();
    // Ends the first editor, so that the next one starts from the saved record and not from the
    // buffer of this edit.
    editor.reset();

    openEditor().openWithFinder();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(storedPath(transaction->fileAttachment()->fileID())));
}

TEST_F(AttachmentEditorTest, OpenWithoutAProgramForTheFileSaysSoInOneSentence)
{
    attachThroughPanel(sourceFile(QStringLiteral("statement.pdf"), "%PDF-1.4"));
    editor.reset();
    // Hides the fixture's recorder of the same name, so the counts below are those of this object
    // alone.
    PresentedErrors presented;
    // No launcher for this session: nothing on the path shows files.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", sourcesPath().toLocal8Bit());
    auto *open = openEditor().window()->findChild<QPushButton *>(QStringLiteral("openWithFinderButton"));
    ASSERT_TRUE(open);
    // A simulated click does nothing on a button that is hidden or disabled, so the test waits up
    // to three seconds for it to become usable.
    ASSERT_TRUE(QTest::qWaitFor([open] { return open->isVisible() && open->isEnabled(); }, 3000))
        << open->isVisible() << open->isEnabled();
    QTest::mouseClick(open, Qt::LeftButton);
    // The environment is shared by the whole process, so the old path is put back before the
    // results are looked at.
    qputenv("PATH", path);
    ASSERT_EQ(presented.errors.size(), 1) << "a click that shows nothing says why";
    EXPECT_EQ(presented.errors[0].localizedDescription(),
              QStringLiteral("No program on this computer can open “statement.pdf”."));

    // With a program to show it, nothing is said.
    OpenedUrls opened;
    // Qt asks a registered handler before it looks for a program, so this click succeeds. The
    // error count stays at one, which is the error of the first click.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(presented.errors.size(), 1);
}

// --- pictures ---------------------------------------------------------------------

TEST_F(AttachmentEditorTest, MirroringStoresAMirroredPngOfTheShownPicture)
{
    // The picture is 40 by 30, red on the left and blue on the right. The pixel at (2, 15), close
    // to the left edge, therefore tells which way round it is.
    chosenPath = sourcePicture(QStringLiteral("label.png"));
    openEditor().chooseFile();
    waitForPicture();

    // Mirrors the picture shown, then waits for the mirrored file's preview.
    const auto flipAndWait = [this] {
        // wait returns true only for a signal that arrives while it runs. The preview has to come
        // through the event loop, not from within flipImage itself.
        QSignalSpy arrived(editor.get(), &QVTTransactionFileAttachmentEditorWindowController::fileIconChanged);
        editor->flipImage();
        return arrived.wait(5000);
    };
    ASSERT_TRUE(flipAndWait());
    const QString flipped = editor->sourceFilePath();
    EXPECT_EQ(QFileInfo(flipped).fileName(), QStringLiteral("picture-flipped.png"));
    // In a folder of the editor's own, not loose in the shared temporary folder.
    EXPECT_NE(QFileInfo(flipped).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // Both the file and the picture shown are checked, since save stores the file while the user
    // judges by the preview.
    EXPECT_EQ(QColor(QImage(flipped).pixel(2, 15)), QColor(Qt::blue));
    EXPECT_EQ(QColor(editor->fileIcon().pixel(2, 15)), QColor(Qt::blue));

    // Mirrored again, the file is written anew: back to red on the left.
    ASSERT_TRUE(flipAndWait());
    // QImage reads the file again here, so the colour shows that the second flip wrote over the
    // same path.
    EXPECT_EQ(QColor(QImage(flipped).pixel(2, 15)), QColor(Qt::red));
    // Flipped an odd number of times, the picture ends up mirrored: blue, red, then blue again on
    // the left. Save stores that last state.
    ASSERT_TRUE(flipAndWait());
    editor->save();

    QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
    ASSERT_TRUE(attachment);
    // The mirrored file has a fixed name of its own, which must not replace the name of the
    // attachment.
    EXPECT_EQ(attachment->name(), QStringLiteral("label.png"));
    EXPECT_TRUE(isStoredNameFor(attachment->fileID(), QStringLiteral("label"), QStringLiteral("png")));
    const QImage stored(storedPath(attachment->fileID()));
    ASSERT_EQ(stored.size(), QSize(40, 30));
    EXPECT_EQ(QColor(stored.pixel(2, 15)), QColor(Qt::blue));
    // Column 2 is mirrored to column 39 - 2 = 37, so the red once on the left must now be here.
    EXPECT_EQ(QColor(stored.pixel(37, 15)), QColor(Qt::red));
}

TEST_F(AttachmentEditorTest, PictureTakenIsStoredUnderTheCurrentName)
{
    openEditor();
    // The panel is asked when pictureTaker runs, so it can still be replaced after the editor is
    // open.
    editor->setPicturePanel([](QWidget *) { return redBluePicture(QSize(16, 8)); });
    editor->pictureTaker();
    EXPECT_EQ(QFileInfo(editor->sourceFilePath()).fileName(), QStringLiteral("picture.png"));
    // Unlike a chosen file, a picture taken gives the attachment no name.
    EXPECT_TRUE(editor->nameField()->text().isEmpty());
    editor->save();

    QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
    ASSERT_TRUE(attachment);
    // With an empty name nothing stands before the unique ID; the file's own name, "picture.png",
    // supplies only the extension.
    EXPECT_TRUE(isStoredNameFor(attachment->fileID(), QString(), QStringLiteral("png")))
        << attachment->fileID().toStdString();
    EXPECT_EQ(QImage(storedPath(attachment->fileID())).size(), QSize(16, 8));
}

TEST_F(AttachmentEditorTest, CancelledPictureTakerChangesNothing)
{
    openEditor();
    // A null image stands for a cancel, as an empty path does for the open panel.
    editor->setPicturePanel([](QWidget *) { return QImage(); });
    editor->pictureTaker();
    EXPECT_FALSE(editor->edited());
    EXPECT_TRUE(editor->sourceFilePath().isNull());
}

// --- failures ---------------------------------------------------------------------

TEST_F(AttachmentEditorTest, FailedCopyMakesNoAttachmentAndKeepsTheWindowOpen)
{
    // A folder exists but cannot be copied as a file.
    QDir(sourcesPath()).mkdir(QStringLiteral("not a file.png"));
    chosenPath = QDir(sourcesPath()).filePath(QStringLiteral("not a file.png"));
    openEditor().chooseFile();
    editor->save();

    ASSERT_EQ(presented.errors.size(), 1);
    EXPECT_FALSE(presented.errors[0].localizedDescription().isEmpty());
    // After a failed copy the window stays open, still edited and with nothing reported, so the
    // user can choose another file and save again.
    EXPECT_TRUE(editor->isWindowVisible());
    EXPECT_TRUE(editor->edited());
    EXPECT_TRUE(outcome.reports.isEmpty());
    EXPECT_EQ(transaction->fileAttachment(), nullptr);
    EXPECT_TRUE(storedFiles().isEmpty());
    EXPECT_TRUE(attachmentsOnDisk().isEmpty());
}

TEST_F(AttachmentEditorTest, FailedCopyLeavesAStoredAttachmentAsItWas)
{
    attachThroughPanel(sourcePicture(QStringLiteral("receipt.png")));
    QVTTransactionFileAttachment *stored = transaction->fileAttachment();
    const QString fileID = stored->fileID();

    chosenPath = sourceFile(QStringLiteral("gone.pdf"), "soon gone");
    openEditor().chooseFile();
    // The file goes after it was chosen and before it is copied, so the failure can only show at
    // save.
    QFile::remove(chosenPath);
    editor->save();

    ASSERT_EQ(presented.errors.size(), 1);
    EXPECT_TRUE(editor->isWindowVisible());
    EXPECT_EQ(stored->fileID(), fileID);
    // Choosing "gone.pdf" changed the name in the editor's buffer only, and a failed copy must not
    // carry that over to the stored record.
    EXPECT_EQ(stored->name(), QStringLiteral("receipt.png"));
    EXPECT_EQ(storedFiles(), QStringList { fileID });
}

TEST_F(AttachmentEditorTest, FailedDocumentSaveIsPresentedAndKeepsThePreviousFile)
{
    attachThroughPanel(sourcePicture(QStringLiteral("receipt.png")));
    const QString previous = transaction->fileAttachment()->fileID();
    // A second account of the same name: the document refuses to save.
    account(QStringLiteral("Checking"));

    chosenPath = sourceFile(QStringLiteral("new.pdf"), "new");
    openEditor().chooseFile();
    editor->save();

    ASSERT_EQ(presented.errors.size(), 1);
    // The document on disk still names the previous file, which stays.
    const QList<StoredAttachment> onDisk = attachmentsOnDisk();
    // The check reads the document on disk because the record in memory is changed before the save
    // that fails here.
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk[0].fileID, previous);
    // Removing the previous file any earlier than a successful save would leave the document on
    // disk naming a file that is gone.
    EXPECT_TRUE(QFileInfo::exists(storedPath(previous)));
}

// --- stored names and file IDs from outside ---------------------------------------

TEST_F(AttachmentEditorTest, TypedNameThatLooksLikeAPathStaysInTheAttachmentFolder)
{
    chosenPath = sourceFile(QStringLiteral("r.txt"), "text");
    openEditor().chooseFile();
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral("../../escape"));
    editor->save();

    QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
    ASSERT_TRUE(attachment);
    // The name is kept as typed; only the file name made from it has to be free of path parts.
    EXPECT_EQ(attachment->name(), QStringLiteral("../../escape"));
    EXPECT_TRUE(QVTTransactionAttachmentFiles::isDirectFileName(attachment->fileID()))
        << attachment->fileID().toStdString();
    // A file name with a leading dot would be hidden on Unix, and the listings below leave hidden
    // files out.
    EXPECT_FALSE(attachment->fileID().startsWith(QLatin1Char('.')));
    EXPECT_EQ(storedFiles(), QStringList { attachment->fileID() });
    // Taken from the attachment folder, "../../escape" leads out of the document into the folder
    // beside it, and one step less leads into the document itself. The wildcards also catch a name
    // with a unique ID or an extension added.
    for (const QString &folder : { documentPath(), documentPath() + QStringLiteral("/.."), sourcesPath() })
        EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("*escape*") }, QDir::Files), QStringList())
            << folder.toStdString();
}

// The parameter is the file ID to plant in the record; each value runs the test with a fixture of
// its own.
class ForeignFileIDTest : public AttachmentEditorTest, public ::testing::WithParamInterface<const char *>
{
};

// An ID that is no plain name in the folder is never opened, shown or
// removed: the package would reduce it to another file's name.
TEST_P(ForeignFileIDTest, IsNeverOpenedShownOrRemoved)
{
    const QString fileID = QString::fromLatin1(GetParam());
    attachThroughPanel(sourcePicture(QStringLiteral("receipt.png")));
    QVTTransactionFileAttachment *stored = transaction->fileAttachment();
    // The real file goes, so that what is found later can only come from the ID planted below.
    QFile::remove(storedPath(stored->fileID()));
    // Set on the record directly, past the editor, which would not make such an ID itself. It
    // stands for a document that came with one.
    stored->setFileID(fileID);
    ASSERT_TRUE(package->save(nullptr));
    // The files such an ID could be taken for: beside the folder, and the
    // name the package reduces it to.
    const QString beside = QDir(documentPath()).filePath(QStringLiteral("x"));
    // "../x" is reduced to ".._x" and "a/b" to "a_b". Both are possible names in the folder, so a
    // file there may belong to something else.
    const QString reduced = storedPath(QString(fileID).replace(QLatin1Char('/'), QLatin1Char('_')));
    for (const QString &path : { beside, reduced }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
    }

    OpenedUrls opened;
    openEditor();
    // The record exists, but with an ID of this kind the editor behaves as though no file were
    // stored.
    EXPECT_FALSE(editor->hasAttachmentToEdit());
    editor->openWithFinder();
    EXPECT_TRUE(opened.urls.isEmpty());

    chosenPath = sourceFile(QStringLiteral("replacement.pdf"), "replacement");
    editor->chooseFile();
    editor->save();
    EXPECT_TRUE(isStoredNameFor(stored->fileID(), QStringLiteral("replacement"), QStringLiteral("pdf")));
    // A replaced file is normally removed after the save. Here the old ID must be passed over, or
    // one of the planted files would go with it.
    EXPECT_TRUE(QFileInfo::exists(beside));
    EXPECT_TRUE(QFileInfo::exists(reduced));

    // The replacement gave the record a proper ID, so the foreign one is put back to try deletion
    // as well.
    stored->setFileID(fileID);
    editor.reset();
    openEditor().deleteAttachment();
    editor->save();
    // The record itself can still be deleted; only the files its ID might point at are left alone.
    EXPECT_EQ(transaction->fileAttachment(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(beside));
    EXPECT_TRUE(QFileInfo::exists(reduced));
}

// The first ID climbs out of the attachment folder, the second points into a subfolder; neither is
// a plain file name.
INSTANTIATE_TEST_SUITE_P(PathLikeIDs, ForeignFileIDTest, ::testing::Values("../x", "a/b"));

#include "AttachmentEditorTests.moc"
