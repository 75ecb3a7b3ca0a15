/*
 * Lets the user pick the vCard file for checks and the card that is their own. The file dialog,
 * the button for the desktop's contacts and a typed path all end in chooseFile, which reads the
 * file before it stores the path. showBook then fills the card list, and a choice made there goes
 * through useOwnCard. Path and card UID live in the user defaults under the keys QVTAddressBook
 * gives; m_filling keeps a refill of the list from counting as a choice.
 */
#include "QVTAddressBookPreferencesView.h"
#include "locale/TranslationKeys.h"

#include "QVTAddressBook.h"

#include "defaults/UserDefaults.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString sectionText(const char *english)
{
    return mirvo::translatedText("CheckPrinting", english);
}

mirvo::UserDefaults &bookDefaults()
{
    return mirvo::UserDefaults::standardUserDefaults();
}

} // namespace

QVTAddressBookPreferencesView::QVTAddressBookPreferencesView(QWidget *parent)
    : QGroupBox(sectionText("Address Book for Checks"), parent)
{
    setObjectName(QStringLiteral("addressBookPreferences"));
    auto *form = new QFormLayout(this);

    auto *fileRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("addressBookPath"));
    m_path->setClearButtonEnabled(true);
    m_choose = new QPushButton(sectionText("Choose…"), this);
    m_choose->setObjectName(QStringLiteral("chooseAddressBook"));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(m_choose);
    form->addRow(sectionText("vCard file:"), fileRow);

    // Empty when there is no file to propose; the button then stays hidden and the path field gets
    // no placeholder.
    const QString proposed = QVTAddressBook::proposedDesktopContactsFile();
    m_useDesktop = new QPushButton(sectionText("Use the Desktop's Contacts"), this);
    m_useDesktop->setObjectName(QStringLiteral("useDesktopContacts"));
    m_useDesktop->setToolTip(proposed);
    m_useDesktop->setVisible(!proposed.isEmpty());
    form->addRow(QString(), m_useDesktop);
    if (!proposed.isEmpty())
        m_path->setPlaceholderText(proposed);

    m_ownCard = new QComboBox(this);
    m_ownCard->setObjectName(QStringLiteral("addressBookOwnCard"));
    form->addRow(sectionText("My card:"), m_ownCard);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("addressBookStatus"));
    m_status->setWordWrap(true);
    form->addRow(QString(), m_status);

    connect(m_choose, &QPushButton::clicked, this, &QVTAddressBookPreferencesView::showChooser);
    // The path is captured by value, so the button opens the same file that its tooltip names.
    connect(m_useDesktop, &QPushButton::clicked, this, [this, proposed] { chooseFile(proposed); });
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        const QString typed = m_path->text().trimmed();
        // Leaving the field can finish the editing without a change; without this test the file
        // would be read again for nothing.
        if (typed == bookDefaults().stringForKey(QVTAddressBook::pathDefaultsKey()))
            return;
        // Clearing the field gives up the book. The own card goes with it, as its UID has a
        // meaning only within a book.
        if (typed.isEmpty()) {
            bookDefaults().removeObjectForKey(QVTAddressBook::pathDefaultsKey());
            bookDefaults().removeObjectForKey(QVTAddressBook::meUIDDefaultsKey());
            showBook(QVTAddressBook(), QString());
            showStatus(sectionText("The checks print without names and addresses from an address book."), false);
            return;
        }
        chooseFile(typed);
    });
    connect(m_ownCard, &QComboBox::currentIndexChanged, this, &QVTAddressBookPreferencesView::useOwnCard);

    // The stored choice, as the checks will read it.
    const QString stored = bookDefaults().stringForKey(QVTAddressBook::pathDefaultsKey());
    m_path->setText(stored);
    if (stored.isEmpty()) {
        showBook(QVTAddressBook(), QString());
        showStatus(sectionText("Choose a vCard file to print names and addresses on checks."), false);
        return;
    }
    // Read here directly and not through chooseFile, since opening the preferences must store
    // nothing: a file that fails now keeps its path in the defaults and in the field.
    mirvo::Error error;
    const QString ownUID = bookDefaults().stringForKey(QVTAddressBook::meUIDDefaultsKey());
    const QVTAddressBook book = QVTAddressBook::readFromFile(stored, ownUID, &error);
    // The error has to come after this call, because showBook may write a card count into the same
    // status line.
    showBook(book, ownUID);
    if (!error.isNull())
        showStatus(error.localizedDescription(), true);
}

void QVTAddressBookPreferencesView::showChooser()
{
    // open() returns at once, so the dialog lives on the heap and deletes itself when it closes.
    auto *dialog = new QFileDialog(window(), sectionText("Address Book"), QFileInfo(m_path->text()).absolutePath(),
                                   sectionText("vCard files (*.vcf *.vcard);;All files (*)"));
    dialog->setObjectName(QStringLiteral("addressBookFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) { chooseFile(path); });
    dialog->open();
}

bool QVTAddressBookPreferencesView::chooseFile(const QString &path)
{
    mirvo::Error error;
    const QString previousUID = bookDefaults().stringForKey(QVTAddressBook::meUIDDefaultsKey());
    // The UID in use goes into the read, so that book.me() can tell whether the new file has that
    // card too.
    QVTAddressBook book = QVTAddressBook::readFromFile(path, previousUID, &error);
    if (!error.isNull()) {
        // Nothing changes: the field goes back to the book in use.
        m_path->setText(bookDefaults().stringForKey(QVTAddressBook::pathDefaultsKey()));
        showStatus(error.localizedDescription(), true);
        return false;
    }
    // Stored only after a read without error; a refused path has already returned above.
    bookDefaults().setString(path, QVTAddressBook::pathDefaultsKey());
    m_path->setText(path);
    // The own card stays when the new book has it too.
    const QString ownUID = book.me() ? previousUID : QString();
    if (ownUID.isEmpty())
        bookDefaults().removeObjectForKey(QVTAddressBook::meUIDDefaultsKey());
    showBook(book, ownUID);
    return true;
}

void QVTAddressBookPreferencesView::showBook(const QVTAddressBook &book, const QString &ownUID)
{
    // Adding "None" to the emptied list makes it the current entry and fires currentIndexChanged.
    // Without the flag, useOwnCard would take that for the user's choice and remove the stored
    // UID.
    m_filling = true;
    m_ownCard->clear();
    m_ownCard->addItem(sectionText("None"), QString());
    for (const QVTAddressBookCard &card : book.cards()) {
        // Only a card with a UID can be found again at the next launch.
        if (card.uid.isEmpty() || card.displayName().isEmpty())
            continue;
        const std::optional<QVTAddressBookAddress> address = card.primaryAddress();
        // Just the first line of the address, to help tell apart cards with the same name; a card
        // without an address shows its name alone.
        const QString firstLine = address ? address->formatted().section(QLatin1Char('\n'), 0, 0) : QString();
        m_ownCard->addItem(firstLine.isEmpty() ? card.displayName() : QStringLiteral("%1 — %2").arg(card.displayName(), firstLine),
                           card.uid);
    }
    // findData gives -1 for a UID that is not in the list, and max turns that into 0, the entry
    // "None".
    m_ownCard->setCurrentIndex(std::max(0, m_ownCard->findData(ownUID)));
    // "None" is there even for an empty book, so a choice exists only from two entries up.
    m_ownCard->setEnabled(m_ownCard->count() > 1);
    m_filling = false;
    // A book without cards leaves the status line alone; the callers that pass an empty book write
    // their own message after this call.
    if (!book.cards().isEmpty())
        showStatus(QCoreApplication::translate("CheckPrinting", "%n card(s) in the address book.", nullptr,
                                               int(book.cards().size())),
                   false);
}

void QVTAddressBookPreferencesView::showStatus(const QString &message, bool problem)
{
    m_status->setText(message);
    m_status->setProperty("problem", problem);
    // The empty style sheet takes away the red left by an earlier problem.
    m_status->setStyleSheet(problem ? QStringLiteral("color: #b3261e;") : QString());
}

void QVTAddressBookPreferencesView::useOwnCard(int index)
{
    // An index of -1 means that the list has no current entry, as after clear().
    if (m_filling || index < 0)
        return;
    const QString uid = m_ownCard->itemData(index).toString();
    // "None" is kept as a missing key, not as an empty value.
    if (uid.isEmpty())
        bookDefaults().removeObjectForKey(QVTAddressBook::meUIDDefaultsKey());
    else
        bookDefaults().setString(uid, QVTAddressBook::meUIDDefaultsKey());
}
