/*
 * Provides the fixture and recorders that attachment editor tests share. SetUp books a line item,
 * titles its transaction and saves the package, so the document is on disk before an editor opens.
 * openEditor connects a fresh editor to `outcome`, which records its reports, and to a panel that
 * answers with chosenPath; errors presented through the current QVTUserInteraction collect in
 * `presented`. After saving, a test can look at the stored files by name or read the document back
 * through attachmentsOnDisk.
 */
#pragma once

// A real document on disk with one saved transaction, source files to
// attach, and the attachment editor opened on the transaction the way the
// transaction editor opens it.
#include "LedgerTestSupport.h"

#include "QVTTransactionAttachmentFiles.h"
#include "QVTTransactionFileAttachmentEditorWindowController.h"
#include "QVTUserInteraction.h"

#include "popup/QVTMPopupWindow.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// GoogleTest uses this to print strings in failure messages. A null string prints as (null) and an
// empty one as "", so the two can be told apart.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << (text.isNull() ? std::string("(null)") : '"' + text.toStdString() + '"');
}

// Grabs what a person would see into the build's screenshots folder.
inline void saveAttachmentScreenshot(QWidget *widget, const QString &name)
{
    // A popup may still be moving or fading; the grab waits up to three seconds for it to come to
    // rest.
    if (auto *popup = qobject_cast<QVTMPopupWindow *>(widget)) {
        EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isAnimating(); }, 3000));
    }
    // Creates missing parent folders too, and succeeds when the folder is already there.
    QDir().mkpath(QStringLiteral(MIRVO_ATTACHMENT_SCREENSHOT_DIR));
    widget->grab().save(QDir(QStringLiteral(MIRVO_ATTACHMENT_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png")));
}

// Errors the editor presents, instead of alerts.
class PresentedErrors : public QVTUserInteraction
{
public:
    // Takes over as the current interaction for its lifetime. The destructor sets none rather than
    // restoring an earlier one, so lifetimes of two such objects must not overlap.
    PresentedErrors() { setCurrent(this); }
    ~PresentedErrors() override { setCurrent(nullptr); }
    void presentError(const mirvo::Error &error, QWidget *) override { errors.append(error); }
    QList<mirvo::Error> errors;
};

// What the editor told the one that opened it.
class AttachmentEditorOutcome : public QVTTransactionFileAttachmentEditorDelegate
{
public:
    void transactionFileAttachmentEditorControllerDidCommitChanges(QVTTransactionFileAttachmentEditorWindowController *,
        bool committed, QVTTransactionFileAttachment *attachment) override
    {
        // Reports stay in the order they came. The attachment pointer is stored as given and not
        // owned, so it can be followed only while the object lives.
        reports.append({ committed, attachment });
    }
    struct Report
    {
        bool committed;
        QVTTransactionFileAttachment *attachment;
    };
    QList<Report> reports;
};

// A picture whose left half is red and right half blue.
inline QImage redBluePicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // The temporary painter ends with this statement, so nothing is still painting on the picture
    // when it is returned. A width of 40 gives 20 red columns; an odd width gives the extra column
    // to blue.
    QPainter(&picture).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return picture;
}

class AttachmentEditorTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the steps below use the package and ledger helpers it
        // supplies.
        LedgerTest::SetUp();
        ASSERT_TRUE(m_sources.isValid());
        checking = account(QStringLiteral("Checking"));
        lineItem = book(checking, dayAt(2024, 5, 2), "-42.50");
        transaction = lineItem->transaction();
        transaction->setTitle(QStringLiteral("Hardware Store"));
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        parentWindow.resize(600, 400);
        parentWindow.show();
        // The editor opens as a popup over this window, so the window has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parentWindow));
    }

    void TearDown() override
    {
        // The editor was built on the package and points at its transaction, so it goes before the
        // base takes the ledger down.
        editor.reset();
        LedgerTest::TearDown();
    }

    // A file among the sources, outside the document.
    QString sourcePicture(const QString &name, QSize size = QSize(40, 30))
    {
        const QString path = m_sources.filePath(name);
        // Writes PNG data whatever suffix `name` has.
        EXPECT_TRUE(redBluePicture(size).save(path, "PNG"));
        return path;
    }
    QString sourceFile(const QString &name, const QByteArray &contents)
    {
        const QString path = m_sources.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes when the function returns, so the contents are written out before the
        // caller uses the path.
        file.write(contents);
        return path;
    }
    QString sourcesPath() const { return m_sources.path(); }

    // A new editor on the transaction's attachment, shown as the
    // transaction editor shows it; the open panel answers `chosenPath`.
    QVTTransactionFileAttachmentEditorWindowController &openEditor()
    {
        // The new editor is constructed before the assignment destroys an earlier one.
        editor = std::make_unique<QVTTransactionFileAttachmentEditorWindowController>(package);
        editor->setDelegate(&outcome);
        editor->setTransaction(transaction);
        editor->setFileAttachment(transaction->transactionFileAttachmentCreate(false));
        // Reads chosenPath when the panel is asked, not now, so a test may set it after opening
        // the editor.
        editor->setOpenPanel([this](QWidget *) { return chosenPath; });
        // Shown last, once the delegate, transaction, attachment and panel are in place.
        editor->showAccountEditorForWindow(&parentWindow, QPointF(100, 100));
        return *editor;
    }

    void waitForPicture()
    {
        // An ASSERT in a helper leaves just the helper; the calling test runs on unless it checks
        // for a fatal failure itself.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !editor->fileIcon().isNull(); }, 5000));
    }

    // Chooses `path` in the editor's open panel and saves.
    void attachThroughPanel(const QString &path)
    {
        chosenPath = path;
        openEditor().chooseFile();
        editor->save();
        // A closed window is the sign that the save went through.
        ASSERT_FALSE(editor->isWindowVisible());
        editor.reset();
        // The reports of this preparation are dropped, so the test sees only those of the editor
        // it opens next.
        outcome.reports.clear();
    }

    QString attachmentFolder()
    {
        return package->packageURLForFileName(QString(), QVTTransactionAttachmentFiles::groupName(), false);
    }
    // Hidden files are listed as well, so a stored name beginning with a dot would still show up.
    QStringList storedFiles() { return QDir(attachmentFolder()).entryList(QDir::Files | QDir::Hidden); }
    QString storedPath(const QString &fileID) { return QDir(attachmentFolder()).filePath(fileID); }

    // The attachments the document on disk holds, read by a package of its own.
    struct StoredAttachment
    {
        QString name;
        QString fileID;
        bool useAsDisplayImage;
        QString payee;
    };
    QList<StoredAttachment> attachmentsOnDisk()
    {
        QList<StoredAttachment> stored;
        // A second package reads the file afresh, so unsaved changes in the test's own package do
        // not show. The reader goes out of scope on return, which is why plain values are copied
        // out instead of the objects.
        auto reader = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(reader->readFromURL(documentPath(), std::nullopt, &error))
            << error.localizedDescription().toStdString();
        const auto objects = reader->managedObjectContext()->executeFetchRequest(
            mirvo::FetchRequest(QStringLiteral("TransactionFileAttachment")), nullptr);
        for (mirvo::ManagedObject *object : objects) {
            auto *attachment = dynamic_cast<QVTTransactionFileAttachment *>(object);
            stored.append({ attachment->name(), attachment->fileID(), attachment->useAsDisplayImage(),
                attachment->transaction() ? attachment->transaction()->title() : QString() });
        }
        return stored;
    }

    static bool isStoredNameFor(const QString &fileID, const QString &base, const QString &extension)
    {
        // Uppercase hex digits only. With base "receipt" and extension "png", "receipt
        // 0F8FAD5B-D9CB-469F-A165-70867728950E.png" matches, while the same name in lowercase hex
        // does not.
        static const QString uuid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
        const QString pattern = QRegularExpression::escape(base) + QStringLiteral(" ") + uuid +
            (extension.isEmpty() ? QString() : QStringLiteral("\\.") + QRegularExpression::escape(extension));
        // Anchoring makes the whole name count, so with an empty extension nothing may follow the
        // UUID.
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(fileID).hasMatch();
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTLineItem *lineItem = nullptr;
    QVTTransaction *transaction = nullptr;
    QWidget parentWindow;
    PresentedErrors presented;
    AttachmentEditorOutcome outcome;
    QString chosenPath;
    // Declared after the outcome, path and window it refers to, so it is destroyed before them
    // even if TearDown did not reset it.
    std::unique_ptr<QVTTransactionFileAttachmentEditorWindowController> editor;

private:
    QTemporaryDir m_sources;
};
