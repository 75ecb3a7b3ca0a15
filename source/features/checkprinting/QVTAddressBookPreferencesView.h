#pragma once

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVTAddressBook;

// The preferences' section for the checks' address book: the vCard file
// whose cards give payees' and banks' addresses, and the user's own card,
// whose name and address the checks print. A file that cannot be used is
// refused with its reason and leaves the stored choice as it was.
class QVTAddressBookPreferencesView : public QGroupBox
{
    Q_OBJECT
public:
    explicit QVTAddressBookPreferencesView(QWidget *parent = nullptr);

    // Reads the file and, when it is a usable address book, stores it as
    // the book; false with the reason shown otherwise.
    bool chooseFile(const QString &path);

    QLineEdit *pathField() const { return m_path; }
    QComboBox *ownCardChoice() const { return m_ownCard; }
    QLabel *statusLabel() const { return m_status; }

private:
    void showChooser();
    void showBook(const QVTAddressBook &book, const QString &ownUID);
    void showStatus(const QString &text, bool problem);
    void useOwnCard(int index);

    QLineEdit *m_path = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_useDesktop = nullptr;
    QComboBox *m_ownCard = nullptr;
    QLabel *m_status = nullptr;
    bool m_filling = false;
};
