// The shipped German translation on the shell's own windows: the texts the
// code looks up ("Localizable") and the window's own (its interface table).

#include "DocumentTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "QVTPasswordSheets.h"

#include "localization/QVTApplicationTranslator.h"
#include "primary/QVTAccountModelErrors.h"
#include "reports/QVTReport.h"
#include "store/UndoManager.h"
#include "reports/QVTReportsFeaturePackage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Installs the translation the user's languages pick, for one test.
class InstalledTranslation
{
public:
    // A null result from translatorForLanguages means the languages call for no translation.
    // Nothing is installed then and the texts stay English, so a test that needs German has to
    // check installed() first.
    explicit InstalledTranslation(const QStringList &languages)
        : m_translator(QVTApplicationTranslator::translatorForLanguages(languages))
    {
        if (m_translator)
            QCoreApplication::installTranslator(m_translator.get());
    }
    // Takes the translator out again while it still exists, since m_translator is destroyed after
    // this body. It also runs when an ASSERT leaves the test early, so the next test starts
    // untranslated.
    ~InstalledTranslation()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
    }
    bool installed() const { return bool(m_translator); }
    // The pointer stays owned by this object and is null when installed() is false, so callers
    // check that before they dereference it.
    const QTranslator *translator() const { return m_translator.get(); }

private:
    std::unique_ptr<QTranslator> m_translator;
};

// Qt's own translation for the language of the application's, for one test.
class InstalledQtTranslation
{
public:
    // Reads the application's translator only while constructing and keeps no reference to it.
    // Declare it after the InstalledTranslation it was made from: Qt asks the translator installed
    // last first, and the two are then removed in reverse order.
    explicit InstalledQtTranslation(const QTranslator &application)
        : m_translator(QVTApplicationTranslator::qtTranslatorMatching(application))
    {
        if (m_translator)
            QCoreApplication::installTranslator(m_translator.get());
    }
    ~InstalledQtTranslation()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
    }
    bool installed() const { return bool(m_translator); }

private:
    std::unique_ptr<QTranslator> m_translator;
};

// Builds a new menu at each call, so the same field gives English texts before a translator is
// installed and translated ones afterwards. What comes back is the bare wording: separators are
// dropped, then the mnemonic mark and the shortcut after the tab, so "&Undo\tCtrl+Z" becomes
// "Undo". A text without a tab is kept whole.
QStringList contextMenuTexts(QLineEdit &field)
{
    // createStandardContextMenu hands the menu to its caller, so it has to be deleted here.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

// Gives an empty string when the dialog has no button box or the box lacks that button, so a
// missing button fails the comparison instead of crashing the test. The text is not stripped, so a
// mnemonic mark would show up in it.
QString buttonText(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QPushButton *button = box ? box->button(which) : nullptr;
    return button ? button->text() : QString();
}

TEST(LocalizedWindows, TheSetPasswordSheetComesUpInGermanForAGermanUser)
{
    // Installed before the sheet is constructed, so that texts looked up during construction
    // already find the German table.
    InstalledTranslation german({QStringLiteral("de-DE")});
    ASSERT_TRUE(german.installed());
    QVTSetPasswordWindowController sheet;
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Passwort festlegen"));
    EXPECT_EQ(sheet.turnOffPasswordBox()->text(), QStringLiteral("Passwortschutz entfernen"));
    // Qt names its standard buttons in English; the window's table has them.
    EXPECT_EQ(buttonText(&sheet, QDialogButtonBox::Cancel), QStringLiteral("Abbrechen"));
    // This text is the same in both languages, so it shows that the button is there and has kept
    // its label, not that it was translated.
    EXPECT_EQ(buttonText(&sheet, QDialogButtonBox::Ok), QStringLiteral("OK"));
    sheet.show();
    saveScreenshot(&sheet, QStringLiteral("set-password-sheet-de"));
}

TEST(LocalizedWindows, EnglishFirstAmongTheUsersLanguagesKeepsTheWindowsInEnglish)
{
    // The list is in order of preference. English comes first and has no translation of its own,
    // and the search must stop there rather than fall through to the German entry behind it.
    InstalledTranslation english({QStringLiteral("en-US"), QStringLiteral("de-DE")});
    EXPECT_FALSE(english.installed());
    QVTEnterPasswordWindowController sheet;
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Enter Password"));
    EXPECT_EQ(buttonText(&sheet, QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
}

TEST(LocalizedWindows, TheMainWindowOfADocumentComesUpInGerman)
{
    // Declared before the document is opened and destroyed after it has gone, so the window lives
    // wholly under the German translation.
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
    // Walks the top-level rows only, which is where the headings are; rows nested below them are
    // not read.
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("KONTEN"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("BERICHTE"))) << titles.join(u',').toStdString();
    // The German heading has to replace the English one, not stand beside it.
    EXPECT_FALSE(titles.contains(QStringLiteral("ACCOUNTS")));
    QTest::qWait(30);
    saveScreenshot(window, QStringLiteral("document-window-de"));

    // The document is deleted as a result of closing its window, possibly not before the event
    // loop has run. The QPointer turns null at that moment, and waiting for it keeps the document
    // from outliving the translation and the temporary home.
    QPointer<AccountsDocument> watched(document);
    document->mainAccountsWindowController()->performClose();
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
    EXPECT_TRUE(interaction.errors.empty());
}

TEST(LocalizedWindows, ANewDocumentsStarterReportsAreNamedInTheUsersLanguage)
{
    InstalledTranslation german({QStringLiteral("de-DE")});
    ASSERT_TRUE(german.installed());
    TempHome home;
    ScriptedInteraction interaction;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Neu.mirvo")));
    mirvo::Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document);
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*document->accountsPackage());
    ASSERT_TRUE(reports);
    // Reports already in the new document are removed first, so that the starter reports go into
    // an empty list.
    for (QVTReport *old : reports->orderedReports())
        reports->deleteReport(old);
    QStringList names;
    for (const QVTReport *report : reports->insertStarterReports())
        names << report->name();
    // Compares the whole list, so a missing, additional or reordered report fails as well as an
    // untranslated name.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ausgaben dieses Jahres"), QStringLiteral("Ausgaben seit Anfang letzten Monats"),
                                  QStringLiteral("Mein Vermögen")}));
    QPointer<AccountsDocument> watched(document);
    document->mainAccountsWindowController()->performClose();
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
}

TEST(LocalizedWindows, UndoAndRedoNameTheActInTheLanguagesWordOrder)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Rückgängig.mirvo")));
    mirvo::Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document);
    mirvo::UndoManager *undo = document->accountsPackage()->managedObjectContext()->undoManager();
    ASSERT_TRUE(undo);
    // A change that undoes and redoes itself, as the model's changes do.
    int changed = 0;
    // Both functions are declared before either is assigned because each registers the other. They
    // capture by reference, so these variables must live as long as the undo manager may still
    // call a step.
    std::function<void()> undoStep;
    std::function<void()> redoStep;
    // Registering the opposite step while undoing is what gives the redo item something to name.
    // The counter goes from 0 to 1 with the change and back to 0 with the undo.
    undoStep = [&] { --changed; undo->registerUndo(&changed, redoStep); };
    redoStep = [&] { ++changed; undo->registerUndo(&changed, undoStep); };
    QAction item;
    struct Case
    {
        // An empty list stands for the untranslated run.
        QStringList languages;
        const char *undo;
        const char *redo;
    };
    // English puts the verb before the act and German puts it after, so joining a translated
    // "Undo" and the name in a fixed order would fail the second case.
    for (const Case &c : {Case{{}, "Undo Transaction Change", "Redo Transaction Change"},
                          Case{{QStringLiteral("de-DE")}, "Buchungsänderung widerrufen", "Buchungsänderung wiederholen"}}) {
        // Lives for one pass of the loop, so the translation is gone again before the next case or
        // the closing of the document.
        InstalledTranslation translation(c.languages);
        // The previous pass ends with a redo step still waiting; it must not carry over into this
        // language.
        undo->removeAllActions();
        // The step and its name are put into one explicit group, so that a single undo() takes
        // back the change under that name.
        undo->beginUndoGrouping();
        ++changed;
        undo->registerUndo(&changed, undoStep);
        // The name is looked up here, at the time of the change, so the translation has to be
        // installed by now.
        undo->setActionName(qvtLocalizedString(QStringLiteral("Transaction Change")));
        undo->endUndoGrouping();
        document->updateItemForAction(QStringLiteral("undo:"), &item);
        // The expected texts are UTF-8 literals, and the umlauts survive only if they are decoded
        // as such.
        EXPECT_EQ(item.text(), QString::fromUtf8(c.undo));
        undo->undo();
        document->updateItemForAction(QStringLiteral("redo:"), &item);
        EXPECT_EQ(item.text(), QString::fromUtf8(c.redo));
    }
    // The remaining step refers to the local functions above, so the stack is emptied before the
    // document is closed.
    undo->removeAllActions();
    QPointer<AccountsDocument> watched(document);
    document->mainAccountsWindowController()->performClose();
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
}

TEST(LocalizedWindows, CodesTextsComeFromTheLocalizableTable)
{
    // A Swiss German user gets the same German table; the region need not match.
    InstalledTranslation german({QStringLiteral("de-CH")});
    ASSERT_TRUE(german.installed());
    EXPECT_EQ(qvtLocalizedString(QStringLiteral("Transaction Change")), QStringLiteral("Buchungsänderung"));
    // Not in the table: the English key.
    EXPECT_EQ(qvtLocalizedString(QStringLiteral("No such text")), QStringLiteral("No such text"));
}

TEST(LocalizedWindows, QtsOwnDialogsAndMenusSpeakTheApplicationsLanguage)
{
    QLineEdit field(QStringLiteral("Miete"));
    // Taken before a translator is installed. The check for "Undo" that follows makes sure the
    // comparison really starts from English.
    const QStringList english = contextMenuTexts(field);
    ASSERT_TRUE(english.contains(QStringLiteral("Undo"))) << english.join(u',').toStdString();

    InstalledTranslation german({QStringLiteral("de-DE")});
    ASSERT_TRUE(german.installed());
    // Qt's file is chosen from the application's translator, not from the user's list, so the two
    // cannot end up in different languages.
    InstalledQtTranslation qt(*german.translator());
    ASSERT_TRUE(qt.installed()) << "no qtbase_de in " << QVTApplicationTranslator::qtTranslationsDirectory().toStdString();
    const QStringList translated = contextMenuTexts(field);
    // The entries are compared by position below, which needs lists of equal length; a shorter one
    // would be read past its end.
    ASSERT_EQ(translated.size(), english.size());
    // Each entry must differ from its English counterpart, so a single text absent from Qt's
    // translation is named in the failure.
    for (qsizetype i = 0; i < english.size(); ++i)
        EXPECT_NE(translated.at(i), english.at(i)) << "still English: " << english.at(i).toStdString();
    EXPECT_TRUE(translated.contains(QStringLiteral("Rückgängig"))) << translated.join(u',').toStdString();

    // The file dialog a person sees when opening or exporting (Qt's own widgets).
    QFileDialog dialog;
    // The platform's own dialog would have no Qt labels to look at. With this option Qt builds its
    // widgets, and the labels can be read without showing the dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << labels.join(u',').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Suchen in:"))) << labels.join(u',').toStdString();
}

TEST(LocalizedWindows, QtsOwnTranslationFollowsTheApplicationsLanguageOnly)
{
    // English: nothing of the application's, so nothing of Qt's either.
    EXPECT_EQ(QVTApplicationTranslator::translatorForLanguages({QStringLiteral("en-US"), QStringLiteral("de-DE")}), nullptr);
    // A language the application has is matched by Qt's file of that language.
    const std::unique_ptr<QTranslator> german = QVTApplicationTranslator::translatorForLanguages({QStringLiteral("de-AT")});
    ASSERT_NE(german, nullptr);
    const std::unique_ptr<QTranslator> qt = QVTApplicationTranslator::qtTranslatorMatching(*german);
    ASSERT_NE(qt, nullptr);
    // Compares only the start of the file name, leaving the extension or a regional suffix open.
    EXPECT_TRUE(QFileInfo(qt->filePath()).fileName().startsWith(QStringLiteral("qtbase_de"))) << qt->filePath().toStdString();
    // A translator of no language (an empty file) asks for none of Qt's.
    QTranslator empty;
    EXPECT_EQ(QVTApplicationTranslator::qtTranslatorMatching(empty), nullptr);
}

} // namespace
