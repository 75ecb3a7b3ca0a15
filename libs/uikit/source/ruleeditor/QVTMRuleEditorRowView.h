#pragma once

#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QToolButton;

// One row of a rule editor on screen: its pop-ups and field, indented by its
// nesting depth, with buttons to remove it and to add a row after it (or,
// on a compound row, inside it). The editor makes and wires these; callers
// reach the controls to read them or, in tests, to drive them.
class QVTMRuleEditorRowView : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Comparison, Compound, Unrepresentable };

    QVTMRuleEditorRowView(Kind kind, int depth, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    int depth() const { return m_depth; }

    // The pop-up at a control index (0 left, 1 operator, 2 right-hand
    // constants), or null.
    QComboBox *popup(int viewIndex) const;
    QLineEdit *textField() const { return m_textField; }
    QDateTimeEdit *dateField() const { return m_dateField; }
    QLabel *label() const { return m_label; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *removeButton() const { return m_removeButton; }

    // Used by the editor while it builds the row.
    QComboBox *addPopup(int viewIndex);
    QLineEdit *addTextField();
    QDateTimeEdit *addDateField();
    QLabel *addLabel(const QString &text);
    void finish(bool removable);

private:
    Kind m_kind;
    int m_depth;
    QComboBox *m_popups[3] = {nullptr, nullptr, nullptr};
    QLineEdit *m_textField = nullptr;
    QDateTimeEdit *m_dateField = nullptr;
    QLabel *m_label = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_removeButton = nullptr;
};
