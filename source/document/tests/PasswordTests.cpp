/*
 * Exercises the password paths of a document: unlocking or cancelling a locked one, choosing or
 * removing a password, and deciphering the form in which older documents stored it. The document
 * tests hook into documentAdded before opening, because the sheet and the counters are reported by
 * signals of a document that does not exist until then. Sheets are driven by key and mouse clicks,
 * and outcomes are awaited while the event loop runs. The cipher test needs no window: it builds
 * its own archive, enciphers it and reads it back.
 */
#include "DocumentTestSupport.h"

#include "Encrypt.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTPasswordSheets.h"

#include "archive/ClassicUnarchiver.h"
#include "crypto/QVTFBlowfish.h"
#include "crypto/QVTFEncryption.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace mirvo;

namespace {

// Gives nullptr when the dialog has no button box or the box lacks that standard button.
QPushButton *button(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    return box ? box->button(which) : nullptr;
}

void typeAndPress(QDialog *dialog, QLineEdit *field, const QString &text, QDialogButtonBox::StandardButton which)
{
    // Emptied first, so that a repeated attempt does not append to whatever the field still holds.
    field->clear();
    QTest::keyClicks(field, text);
    QTest::mouseClick(button(dialog, which), Qt::LeftButton);
}

// A classic archive of one string, as older documents stored the password.
QByteArray classicStringArchive(const QByteArray &text)
{
    QByteArray out = QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@", 19);
    // The length is passed because this piece contains a zero byte, where construction from a
    // plain C string would stop.
    out += QByteArray("\x84\x84\x84\x08NSString\x01\x84\x84\x08NSObject\x00\x85", 26);
    // The length of the text goes into a single byte, so this suits short texts only; "old-secret"
    // stores 10 there.
    out += QByteArray("\x84\x01+", 3) + char(text.size()) + text + '\x86';
    return out;
}

} // namespace

TEST(DocumentPasswordTest, WrongTwiceThenRightOpensTheStoreAndOnlyThenStartsTheSyncService)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Locked.mirvo")), QStringLiteral("right"));
    int syncServices = 0, scheduleChecks = 0;
    QVTEnterPasswordWindowController *sheet = nullptr;
    // Connecting inside documentAdded catches what the new document signals while the open call is
    // still running; connecting after the call returns could miss the sheet.
    auto connection = QObject::connect(&CVLDocumentController::sharedDocumentController(),
                                       &CVLDocumentController::documentAdded, [&](AccountsDocument *d) {
        QObject::connect(d, &AccountsDocument::syncServiceStarted, [&] { ++syncServices; });
        QObject::connect(d, &AccountsDocument::scheduledTransactionsChecked, [&] { ++scheduleChecks; });
        QObject::connect(d, &AccountsDocument::passwordSheetShown, [&](QVTEnterPasswordWindowController *s) { sheet = s; });
    });
    Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    // The document was added during the call above, so the hook has done its work and must not
    // attach to later documents.
    QObject::disconnect(connection);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    ASSERT_TRUE(waitFor([&] { return sheet && sheet->isVisible(); }));
    // While locked, the window already exists but its source list has no rows, because nothing has
    // been loaded.
    EXPECT_FALSE(document->isLoaded());
    EXPECT_EQ(document->mainAccountsWindowController()->sourceList()->model()->rowCount(), 0);
    EXPECT_EQ(syncServices, 0);

    for (int attempt = 0; attempt < 2; ++attempt) {
        typeAndPress(sheet, sheet->passwordField(), QStringLiteral("wrong"), QDialogButtonBox::Ok);
        // A fixed wait, because the point is that nothing happens: a wrongly accepted entry gets
        // time to hide the sheet or load the document.
        QTest::qWait(250);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(sheet->showEnteredInvalidPassword());
        EXPECT_FALSE(document->isLoaded());
    }
    saveScreenshot(sheet, QStringLiteral("enter-password-sheet"));
    saveScreenshot(document->mainAccountsWindowController()->window(), QStringLiteral("document-window-locked"));
    EXPECT_EQ(syncServices, 0);
    EXPECT_EQ(scheduleChecks, 0);

    // The accepted sheet may be destroyed or merely hidden. The QPointer turns null on
    // destruction, so both outcomes can be checked without touching a dead object.
    QPointer<QVTEnterPasswordWindowController> watched(sheet);
    typeAndPress(sheet, sheet->passwordField(), QStringLiteral("right"), QDialogButtonBox::Ok);
    ASSERT_TRUE(waitFor([&] { return document->isLoaded(); }));
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
    EXPECT_EQ(syncServices, 1);
    EXPECT_GT(document->mainAccountsWindowController()->sourceList()->model()->rowCount(), 0);
    // Filling the window from the store must count neither as an edit nor as an undoable step.
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->managedObjectContext()->undoManager()->canUndo());
    // The schedule check may follow loading, so it is waited for, whereas the sync service must
    // already have started once isLoaded() is true.
    ASSERT_TRUE(waitFor([&] { return scheduleChecks == 1; }, 2000));
    EXPECT_TRUE(interaction.errors.empty());
}

TEST(DocumentPasswordTest, CancellingClosesTheDocumentHalfASecondLaterAndWritesNothing)
{
    TempHome home;
    ScriptedInteraction interaction;
    // The document gets a folder of its own, so the snapshots compare just that folder and not the
    // rest of the temporary home.
    QDir().mkpath(home.path(QStringLiteral("docs")));
    const QString path = makeDocumentPackage(home.path(QStringLiteral("docs/Locked.mirvo")), QStringLiteral("secret"));
    QTest::qWait(20);
    const auto before = snapshotFolder(home.path(QStringLiteral("docs")));

    QVTEnterPasswordWindowController *sheet = nullptr;
    auto connection = QObject::connect(&CVLDocumentController::sharedDocumentController(),
                                       &CVLDocumentController::documentAdded, [&](AccountsDocument *d) {
        QObject::connect(d, &AccountsDocument::passwordSheetShown, [&](QVTEnterPasswordWindowController *s) { sheet = s; });
    });
    Error error;
    // Cancelling destroys the document, and the QPointer turning null is how the test notices it.
    QPointer<AccountsDocument> document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    QObject::disconnect(connection);
    ASSERT_TRUE(document);
    ASSERT_TRUE(waitFor([&] { return sheet && sheet->isVisible(); }));
    QWidget *window = document->mainAccountsWindowController()->window();
    window->move(40, 60);
    window->resize(700, 500); // moves and resizes of a locked window keep nothing

    QTest::mouseClick(button(sheet, QDialogButtonBox::Cancel), Qt::LeftButton);
    // Brackets the delay: the document must still exist 300 ms after the click and be gone within
    // the next two seconds.
    QTest::qWait(300);
    EXPECT_FALSE(document.isNull()) << "closed before half a second";
    ASSERT_TRUE(waitFor([&] { return document.isNull(); }, 2000));
    QTest::qWait(20);
    // Compared only after the document is destroyed, so anything written while closing would show
    // up too.
    EXPECT_EQ(snapshotFolder(home.path(QStringLiteral("docs"))), before);
    EXPECT_TRUE(CVLDocumentController::sharedDocumentController().documents().isEmpty());
    EXPECT_TRUE(interaction.errors.empty());
}

TEST(SetPasswordSheetTest, EntriesMustAgreeAndTheRemoveChoiceClearsThem)
{
    QWidget window;
    window.resize(500, 300);
    window.show();
    // An outer optional around this tells whether the callback ran at all. Inside it, done
    // separates OK from Cancel, since a removed password also arrives as nullopt.
    struct Result
    {
        bool done = false;
        std::optional<QString> password;
    };
    // The expected value is compared for accepted rows only. In the last row the entries differ,
    // yet OK is accepted, because ticking the box empties both fields and asks for no password;
    // two empty entries without the box are refused.
    const struct
    {
        const char *name;
        QString password, confirm;
        bool removeChoice;
        bool accepted;
        std::optional<QString> expected;
    } cases[] = {
        {"two empty entries", {}, {}, false, false, std::nullopt},
        {"entries differ", QStringLiteral("one"), QStringLiteral("two"), false, false, std::nullopt},
        {"entries agree", QStringLiteral("same"), QStringLiteral("same"), false, true, QStringLiteral("same")},
        {"password removed", QStringLiteral("typed"), QStringLiteral("other"), true, true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *sheet = new QVTSetPasswordWindowController(&window);
        sheet->setTurnOffPasswordEnabled(true);
        std::optional<Result> result;
        sheet->beginSheetModalForWindow(&window, [&](QVTSetPasswordWindowController *, bool done,
                                                     const std::optional<QString> &password) {
            result = Result{done, password};
        });
        QTest::keyClicks(sheet->passwordField(), c.password);
        QTest::keyClicks(sheet->confirmPasswordField(), c.confirm);
        if (c.removeChoice) {
            // Ticked after typing, so that there is text for the box to clear.
            sheet->turnOffPasswordBox()->setChecked(true);
            EXPECT_TRUE(sheet->passwordField()->text().isEmpty());
            EXPECT_TRUE(sheet->confirmPasswordField()->text().isEmpty());
        }
        QTest::mouseClick(button(sheet, QDialogButtonBox::Ok), Qt::LeftButton);
        if (c.accepted) {
            ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 2000));
            EXPECT_TRUE(result->done);
            EXPECT_EQ(result->password, c.expected);
        } else {
            // A refused OK must leave the sheet open without calling back, so the test waits and
            // then finds the result still unset.
            QTest::qWait(300);
            EXPECT_FALSE(result.has_value());
            EXPECT_TRUE(sheet->showEnteredInvalidPassword());
            // Cancel has to call back before the click returns; there is no wait before the result
            // is read.
            QTest::mouseClick(button(sheet, QDialogButtonBox::Cancel), Qt::LeftButton);
            ASSERT_TRUE(result.has_value());
            EXPECT_FALSE(result->done);
        }
        delete sheet;
    }
}

TEST(LegacyPasswordCipherTest, WholeBlocksAreLittleEndianWordsAndTrailingBytesStayClear)
{
    const QString key = Encrypt::legacyPasswordKey();
    EXPECT_EQ(key, QStringLiteral(MIRVO_LEGACY_PASSWORD_KEY));
    // Thirteen ASCII letters make thirteen UTF-8 bytes, so the key bytes used below do not depend
    // on any text conversion.
    ASSERT_EQ(key.size(), 13);
    for (QChar c : key)
        EXPECT_TRUE(c.isLetter() && c.unicode() < 128);

    // 13 bytes: the first 8 enciphered as two little-endian words, the last 5 in clear.
    const QByteArray clear("ABCDEFGHIJKLM");
    QByteArray stored = clear;
    encryptDataWithBlowfishKey(stored, key);
    EXPECT_NE(stored.left(8), clear.left(8));
    EXPECT_EQ(stored.mid(8), clear.mid(8));
    // The expected words are computed directly with the block cipher, so the byte order and block
    // split are checked independently of encryptDataWithBlowfishKey.
    QVTFBlowfishContext context;
    const QByteArray keyBytes = key.toUtf8();
    Blowfish_Init(&context, reinterpret_cast<const unsigned char *>(keyBytes.constData()), size_t(keyBytes.size()));
    // The lowest byte comes first: "ABCD" reads as 0x44434241. The cast to quint8 keeps enciphered
    // bytes above 0x7f from being sign-extended into the higher bytes.
    auto word = [](const QByteArray &b, int at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
            | quint32(quint8(b[at + 3])) << 24;
    };
    std::uint32_t left = word(clear, 0), right = word(clear, 4);
    Blowfish_Encrypt(&context, &left, &right);
    EXPECT_EQ(word(stored, 0), left);
    EXPECT_EQ(word(stored, 4), right);
    EXPECT_EQ(Encrypt::decipheredArchive(stored, key), clear);

    // A whole stored password: enciphered archive back to the string.
    QByteArray password = classicStringArchive("old-secret");
    encryptDataWithBlowfishKey(password, key);
    Error error;
    EXPECT_EQ(Encrypt::decryptObjectWithData(password, key, &error).toString(), QStringLiteral("old-secret"));
    EXPECT_TRUE(error.isNull());

    // A wrong key yields no object and an error; missing data or key yields none.
    Error wrong;
    // This key also has 13 letters, so only its content is wrong. Deciphering itself reports
    // nothing; the failure appears when the result cannot be read as an archive, hence the
    // archive's error domain.
    EXPECT_TRUE(Encrypt::decryptObjectWithData(password, QStringLiteral("WrongKeyWrong"), &wrong).isNull());
    EXPECT_EQ(wrong.domain(), QString::fromLatin1(kClassicArchiveErrorDomain));
    EXPECT_TRUE(Encrypt::decryptObjectWithData({}, key).isNull());
    EXPECT_TRUE(Encrypt::decryptObjectWithData(password, QString()).isNull());
}
