/*
 * Drives the change-password and unlock panels through simulated clicks and typing, then checks
 * the legacy object cipher directly on values and bytes. Both panels are shared instances that
 * outlive a single case, so each run has to end with the panel closed and its fields empty before
 * the next begins. Refused input shows up as a beep counted by ScriptedInteraction, while an
 * accepted or cancelled sheet reports to a recording delegate or, for the blocking call, through
 * the return value. The cipher tests compare enciphered data with the plain ClassicArchiver output
 * of the same object, which shows which bytes changed.
 */
#include "DocumentTestSupport.h"

#include "ChangePassword.h"
#include "Encrypt.h"
#include "Unlock.h"

#include "archive/ClassicArchiver.h"
#include "archive/ClassicUnarchiver.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

using namespace mirvo;

namespace {

// Takes the first button with the given role, so tests don't depend on button labels. The panel
// must contain a QDialogButtonBox, since the result of findChild is used without a null check.
QPushButton *legacyPanelButton(QDialog *panel, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton *candidate : panel->findChild<QDialogButtonBox *>()->buttons()) {
        if (panel->findChild<QDialogButtonBox *>()->buttonRole(candidate) == role)
            return qobject_cast<QPushButton *>(candidate);
    }
    return nullptr;
}

// What the sheet reported when it ended. On cancel the password is left empty and protect false,
// so cancelled has to be read first: the other two fields alone look just like protection being
// switched off.
struct ChangePasswordOutcome
{
    bool cancelled = false;
    QString password;
    bool protect = false;
};

// Keeps the last callback only. The optional stays empty until the sheet ends, which lets a test
// tell "still open" from "ended with an empty password".
class RecordingChangePasswordDelegate : public ChangePasswordModalDelegate
{
public:
    void sheetDidEndWithPassword(const QString &password, bool protect) override
    {
        outcome = ChangePasswordOutcome{false, password, protect};
    }
    void sheetDidCancel() override { outcome = ChangePasswordOutcome{true, {}, false}; }

    std::optional<ChangePasswordOutcome> outcome;
};

// Appends each return code in order of arrival, so a sheet that reports twice, or reports after a
// wrong try, shows up as an extra element.
class RecordingUnlockDelegate : public UnlockModalDelegate
{
public:
    void unlockSheetDidEnd(Unlock *, int returnCode) override { returnCodes.push_back(returnCode); }
    std::vector<int> returnCodes;
};

} // namespace

TEST(ChangePasswordPanelTest, OKEndsOnlyWithAgreeingFieldsWhileProtectedAndCancelChangesNothing)
{
    // The constructor installs this object as the current interaction and the destructor clears
    // it, so it must live as long as the panel is being used.
    ScriptedInteraction interaction;
    QWidget window;
    window.resize(520, 320);
    window.show();
    ChangePassword &panel = ChangePassword::sharedInstance();
    EXPECT_EQ(&panel, &ChangePassword::sharedInstance());
    EXPECT_EQ(panel.objectName(), QStringLiteral("Password"));

    enum class Press { OK, Cancel };
    const struct
    {
        const char *name;
        // State handed to runSheet. When it differs from protectAfter, the test clicks the switch
        // once to get from one to the other.
        bool protectedBefore;
        bool protectAfter; // the switch as the person leaves it
        QString password, verify;
        Press press;
        std::optional<ChangePasswordOutcome> expected; // none: a beep, the panel stays
    } cases[] = {
        {"fields differ", false, true, QStringLiteral("one"), QStringLiteral("two"), Press::OK, std::nullopt},
        {"verify empty", false, true, QStringLiteral("one"), QString(), Press::OK, std::nullopt},
        {"both empty", false, true, QString(), QString(), Press::OK, std::nullopt},
        {"fields agree", false, true, QStringLiteral("same"), QStringLiteral("same"), Press::OK,
         ChangePasswordOutcome{false, QStringLiteral("same"), true}},
        // The read-only empty fields must not keep protection from being removed.
        {"protection switched off", true, false, QString(), QString(), Press::OK,
         ChangePasswordOutcome{false, QString(), false}},
        // Cancel must not read as "protect NO": the caller would drop the password.
        {"cancel while protected", true, true, QStringLiteral("typed"), QStringLiteral("typed"), Press::Cancel,
         ChangePasswordOutcome{true, QString(), false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that every case starts with no outcome.
        RecordingChangePasswordDelegate delegate;
        // The beep counter runs on through all cases, so each one compares against its own
        // starting value.
        const int beepsBefore = interaction.beeps;
        panel.runSheet(&window, c.protectedBefore, c.protectedBefore ? QStringLiteral("old") : QString(), &delegate);
        ASSERT_TRUE(waitFor([&] { return panel.isVisible(); }));
        EXPECT_EQ(panel.isProtected(), c.protectedBefore);
        // Clicks 4 pixels from the left edge at half height; without a position, mouseClick would
        // aim at the centre of the widget.
        if (c.protectAfter != c.protectedBefore)
            QTest::mouseClick(panel.protectSwitch(), Qt::LeftButton, {}, QPoint(4, panel.protectSwitch()->height() / 2));
        EXPECT_EQ(panel.isProtected(), c.protectAfter);
        // Only a protected document's fields can be typed into.
        EXPECT_EQ(panel.passwordField()->isReadOnly(), !c.protectAfter);
        EXPECT_EQ(panel.verifyField()->isReadOnly(), !c.protectAfter);
        // setText works on a read-only QLineEdit too, so the unprotected branch clears the fields
        // instead of putting in text a person could not have typed.
        if (c.protectAfter) {
            panel.passwordField()->setText(c.password);
            panel.verifyField()->setText(c.verify);
        } else {
            panel.passwordField()->clear();
            panel.verifyField()->clear();
        }
        // Comparing with a std::string compares the characters; two const char pointers would
        // compare addresses.
        if (c.name == std::string("fields differ"))
            saveScreenshot(&panel, QStringLiteral("change-password-panel"));

        QTest::mouseClick(legacyPanelButton(&panel, c.press == Press::OK ? QDialogButtonBox::AcceptRole
                                                                          : QDialogButtonBox::RejectRole),
                          Qt::LeftButton);
        // A refused OK must beep once, keep the panel open and tell the delegate nothing. Cancel
        // then closes the shared panel, as the next case needs.
        if (!c.expected) {
            EXPECT_EQ(interaction.beeps, beepsBefore + 1);
            EXPECT_TRUE(panel.isVisible());
            EXPECT_FALSE(delegate.outcome.has_value());
            QTest::mouseClick(legacyPanelButton(&panel, QDialogButtonBox::RejectRole), Qt::LeftButton);
            ASSERT_TRUE(delegate.outcome.has_value());
            EXPECT_TRUE(delegate.outcome->cancelled);
        } else {
            EXPECT_EQ(interaction.beeps, beepsBefore);
            // Stops the test before the optional is dereferenced while empty.
            ASSERT_TRUE(delegate.outcome.has_value());
            EXPECT_EQ(delegate.outcome->cancelled, c.expected->cancelled);
            EXPECT_EQ(delegate.outcome->password, c.expected->password);
            EXPECT_EQ(delegate.outcome->protect, c.expected->protect);
        }
        // Holds for both branches: however the sheet ended, no typed password stays behind in the
        // shared panel.
        EXPECT_FALSE(panel.isVisible());
        EXPECT_TRUE(panel.passwordField()->text().isEmpty());
        EXPECT_TRUE(panel.verifyField()->text().isEmpty());
    }
}

TEST(UnlockPanelTest, AWrongPasswordBeepsAndSelectsTheTextTheRightOneUnlocks)
{
    ScriptedInteraction interaction;
    QWidget window;
    window.resize(520, 320);
    window.show();
    Unlock &panel = Unlock::sharedInstance();
    EXPECT_EQ(&panel, &Unlock::sharedInstance());
    EXPECT_EQ(panel.objectName(), QStringLiteral("UnlockPassword"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Unlock"));

    RecordingUnlockDelegate delegate;
    // Arguments are the expected password, the message to show, the parent window and the
    // delegate. The call returns while the panel is still open; the result comes later through the
    // delegate.
    panel.password(QStringLiteral("letmein"), QStringLiteral("Enter the password of this account."), &window, &delegate);
    ASSERT_TRUE(waitFor([&] { return panel.isVisible(); }));
    EXPECT_EQ(panel.message(), QStringLiteral("Enter the password of this account."));
    EXPECT_TRUE(panel.passwordField()->text().isEmpty());

    QTest::keyClicks(panel.passwordField(), QStringLiteral("guess"));
    QTest::mouseClick(legacyPanelButton(&panel, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.message(), QStringLiteral("Incorrect password"));
    // The selection matters for the next step: keyClicks inserts at the cursor, so without it the
    // field would hold "guessletmein" and the right password would be refused.
    EXPECT_EQ(panel.passwordField()->selectedText(), QStringLiteral("guess"));
    EXPECT_TRUE(delegate.returnCodes.empty());
    saveScreenshot(&panel, QStringLiteral("unlock-panel-incorrect"));

    // Typing over the selection replaces the wrong try.
    QTest::keyClicks(panel.passwordField(), QStringLiteral("letmein"));
    QTest::mouseClick(legacyPanelButton(&panel, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    EXPECT_EQ(delegate.returnCodes, std::vector<int>{1});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.passwordField()->text().isEmpty());

    // Again, cancelled: the delegate hears 0, and the old expected password is gone.
    panel.password(QStringLiteral("other"), QString(), &window, &delegate);
    // The null message must also replace "Incorrect password" left from the first run.
    EXPECT_TRUE(panel.message().isEmpty());
    QTest::keyClicks(panel.passwordField(), QStringLiteral("letmein"));
    QTest::mouseClick(legacyPanelButton(&panel, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    // Two beeps in total: one for "guess" in the first run, one for "letmein", which no longer
    // matches now that "other" is expected.
    EXPECT_EQ(interaction.beeps, 2);
    QTest::mouseClick(legacyPanelButton(&panel, QDialogButtonBox::RejectRole), Qt::LeftButton);
    // The 1 is from the first run and the 0 from this Cancel; neither wrong try added a code.
    EXPECT_EQ(delegate.returnCodes, (std::vector<int>{1, 0}));
    EXPECT_FALSE(panel.isVisible());
}

TEST(UnlockPanelTest, CheckPasswordWaitsAndAnswersWhetherTheRightPasswordCame)
{
    ScriptedInteraction interaction;
    Unlock &panel = Unlock::sharedInstance();
    const struct
    {
        const char *name;
        QStringList tries; // typed and confirmed in turn; then Cancel if still open
        bool expected;
    } cases[] = {
        {"right at once", {QStringLiteral("pw")}, true},
        {"wrong then right", {QStringLiteral("no"), QStringLiteral("pw")}, true},
        {"wrong then cancelled", {QStringLiteral("no")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString messageShown;
        // Must be queued before checkPassword, which does not return until the panel is done. The
        // timer fires from the event loop running inside that call, so the locals captured by
        // reference are still alive.
        QTimer::singleShot(0, &panel, [&] {
            messageShown = panel.message();
            for (const QString &attempt : c.tries) {
                // A right password closes the panel, so further tries are skipped. With "no" then
                // "pw", the second try closes it and the Cancel below is not needed; with "no"
                // alone the panel is still open and Cancel gives false.
                if (!panel.isVisible())
                    return;
                panel.passwordField()->setText(attempt);
                QTest::mouseClick(legacyPanelButton(&panel, QDialogButtonBox::AcceptRole), Qt::LeftButton);
            }
            if (panel.isVisible())
                QTest::mouseClick(legacyPanelButton(&panel, QDialogButtonBox::RejectRole), Qt::LeftButton);
        });
        EXPECT_EQ(panel.checkPassword(QStringLiteral("pw"), QStringLiteral("/tmp/folder/Household.mirvo")), c.expected);
        // Only the last component of the path is shown. The comparison also proves that the timer
        // callback ran while the panel was up.
        EXPECT_EQ(messageShown, QStringLiteral("Household.mirvo"));
        EXPECT_FALSE(panel.isVisible());
        EXPECT_TRUE(panel.passwordField()->text().isEmpty());
    }
}

TEST(LegacyObjectCipherTest, EncipheringThenDecipheringGivesAnEqualObject)
{
    const QString key = Encrypt::legacyPasswordKey();
    const QVariant objects[] = {
        QStringLiteral("old-secret"),
        QString::fromUtf8("p\xc3\xa4ss w\xc3\xb6rd"),
        qint64(1234567),
        2.75,
        QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9),
        QVariantList{QStringLiteral("a"), qint64(2), QVariantList{QByteArray("z")}},
    };
    for (const QVariant &object : objects) {
        SCOPED_TRACE(object.toString().toStdString());
        Error error;
        // The unenciphered archive of the same object, as the reference for the comparisons below.
        const QByteArray archive = ClassicArchiver::archivedDataWithRootObject(object, &error);
        const QByteArray stored = Encrypt::encryptObjectWithKey(object, key, &error);
        ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
        ASSERT_EQ(stored.size(), archive.size());
        // Integer division rounds down to full 8-byte blocks: an archive of 13 bytes gives 13 / 8
        // * 8 = 8, leaving a tail of 5.
        const qsizetype whole = archive.size() / 8 * 8;
        for (qsizetype block = 0; block < whole; block += 8)
            EXPECT_NE(stored.mid(block, 8), archive.mid(block, 8)) << "block at " << block;
        // The tail shorter than a block is stored unchanged, which is why the size stays the same
        // without padding.
        EXPECT_EQ(stored.mid(whole), archive.mid(whole));
        EXPECT_EQ(Encrypt::decryptObjectWithData(stored, key, &error), object);
        EXPECT_TRUE(error.isNull());
    }
}

// Works on raw bytes without archiving an object: "ABCDEFGH" is enciphered as one block and
// "IJKLM" is carried over as it is.
TEST(LegacyObjectCipherTest, ThirteenBytesEncipherEightAndKeepFive)
{
    const QString key = Encrypt::legacyPasswordKey();
    const QByteArray clear("ABCDEFGHIJKLM");
    const QByteArray stored = Encrypt::encipheredArchive(clear, key);
    ASSERT_EQ(stored.size(), 13);
    EXPECT_NE(stored.left(8), clear.left(8));
    EXPECT_EQ(stored.mid(8), clear.mid(8));
    EXPECT_EQ(Encrypt::decipheredArchive(stored, key), clear);
}

TEST(LegacyObjectCipherTest, MissingObjectOrKeyGivesNothingAndUnarchivableObjectsAnError)
{
    const QString key = Encrypt::legacyPasswordKey();
    Error none;
    // A missing object or key yields empty data and leaves the error null, so callers can't rely
    // on the error alone to notice that nothing was enciphered.
    EXPECT_TRUE(Encrypt::encryptObjectWithKey(QVariant(), key, &none).isEmpty());
    EXPECT_TRUE(Encrypt::encryptObjectWithKey(QStringLiteral("pw"), QString(), &none).isEmpty());
    EXPECT_TRUE(none.isNull());

    Error refused;
    // A map is refused by the archiver, so the error carries the archiver's domain.
    EXPECT_TRUE(Encrypt::encryptObjectWithKey(QVariantMap{{QStringLiteral("k"), 1}}, key, &refused).isEmpty());
    EXPECT_EQ(refused.domain(), QString::fromLatin1(kClassicArchiveErrorDomain));

    // Another key reads no object out of it.
    const QByteArray stored = Encrypt::encryptObjectWithKey(QStringLiteral("old-secret"), key);
    Error wrong;
    // A wrong key has no error of its own: the deciphered bytes fail to read as an archive, and
    // that is the error reported.
    EXPECT_TRUE(Encrypt::decryptObjectWithData(stored, QStringLiteral("WrongKeyWrong"), &wrong).isNull());
    EXPECT_EQ(wrong.domain(), QString::fromLatin1(kClassicArchiveErrorDomain));
}
