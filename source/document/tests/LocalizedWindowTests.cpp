// The shipped German translation on the shell's own windows: the texts the
// code looks up ("Localizable") and the window's own (its interface table).

#include "DocumentTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "QVTPasswordSheets.h"

#include "localization/QVTApplicationTranslator.h"
#include "primary/QVTAccountModelErrors.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Installs the translation the user's languages pick, for one test.
class InstalledTranslation
{
public:
    explicit InstalledTranslation(const QStringList &languages)
        : m_translator(QVTApplicationTranslator::translatorForLanguages(languages))
    {
        if (m_translator)
            QCoreApplication::installTranslator(m_translator.get());
    }
    ~InstalledTranslation()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
    }
    bool installed() const { return bool(m_translator); }

private:
    std::unique_ptr<QTranslator> m_translator;
};

QString buttonText(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QPushButton *button = box ? box->button(which) : nullptr;
    return button ? button->text() : QString();
}

TEST(LocalizedWindows, TheSetPasswordSheetComesUpInGermanForAGermanUser)
{
    InstalledTranslation german({QStringLiteral("de-DE")});
    ASSERT_TRUE(german.installed());
    QVTSetPasswordWindowController sheet;
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Passwort festlegen"));
    EXPECT_EQ(sheet.turnOffPasswordBox()->text(), QStringLiteral("Passwortschutz entfernen"));
    // Qt names its standard buttons in English; the window's table has them.
    EXPECT_EQ(buttonText(&sheet, QDialogButtonBox::Cancel), QStringLiteral("Abbrechen"));
    EXPECT_EQ(buttonText(&sheet, QDialogButtonBox::Ok), QStringLiteral("OK"));
    sheet.show();
    saveScreenshot(&sheet, QStringLiteral("set-password-sheet-de"));
}

TEST(LocalizedWindows, EnglishFirstAmongTheUsersLanguagesKeepsTheWindowsInEnglish)
{
    InstalledTranslation english({QStringLiteral("en-US"), QStringLiteral("de-DE")});
    EXPECT_FALSE(english.installed());
    QVTEnterPasswordWindowController sheet;
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Enter Password"));
    EXPECT_EQ(buttonText(&sheet, QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
}

TEST(LocalizedWindows, TheMainWindowOfADocumentComesUpInGerman)
{
    InstalledTranslation german({QStringLiteral("de-DE")});
    ASSERT_TRUE(german.installed());
    TempHome home;
    ScriptedInteraction interaction;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Haushalt.mirvo")));
    mirvo::Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document);
    QWidget *window = document->mainAccountsWindowController()->window();
    auto *search = window->findChild<QLineEdit *>(QStringLiteral("searchField"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Suchen"));
    // The source list's titles come from code tables, not from a form.
    auto *sourceList = window->findChild<QAbstractItemView *>(QStringLiteral("accountSelectionListView"));
    ASSERT_TRUE(sourceList);
    QStringList titles;
    const QAbstractItemModel *model = sourceList->model();
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("KONTEN"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("BERICHTE"))) << titles.join(u',').toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("ACCOUNTS")));
    QTest::qWait(30);
    saveScreenshot(window, QStringLiteral("document-window-de"));

    QPointer<AccountsDocument> watched(document);
    document->mainAccountsWindowController()->performClose();
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
    EXPECT_TRUE(interaction.errors.empty());
}

TEST(LocalizedWindows, CodesTextsComeFromTheLocalizableTable)
{
    InstalledTranslation german({QStringLiteral("de-CH")});
    ASSERT_TRUE(german.installed());
    EXPECT_EQ(qvtLocalizedString(QStringLiteral("Transaction Change")), QStringLiteral("Buchungsänderung"));
    // Not in the table: the English key.
    EXPECT_EQ(qvtLocalizedString(QStringLiteral("No such text")), QStringLiteral("No such text"));
}

} // namespace
