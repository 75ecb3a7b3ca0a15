#pragma once

#include "QVTTransactionTemplateTableCell.h"

#include "notifications/ObserverToken.h"

#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVTAccountsPackage;
class QVTTransactionTemplateEditorController;
class QVTTransactionTemplateTableHeaderView;
class QVTTransactionTemplateTableRows;

// The template table: a two-row header over a scrolled list of two-line
// rows, each painted by the template row cell, with the in-place editor
// placed over the one selected row (1 point higher and taller, reaching over
// the row's top line). The rows, their sort and selection are the list
// controller's; this widget shows them and turns clicks into requests.
class QVTTransactionTemplateTableView : public QWidget
{
    Q_OBJECT

public:
    QVTTransactionTemplateTableView(QVTTransactionTemplateTableRows &rows, QWidget *parent = nullptr);
    ~QVTTransactionTemplateTableView() override;

    void setAccountsPackage(QVTAccountsPackage *package) { m_package = package; }
    QVTTransactionTemplateTableRows &rows() { return m_rows; }
    QVTTransactionTemplateEditorController &editor() { return *m_editor; }
    QVTTransactionTemplateTableHeaderView &header() { return *m_header; }
    QWidget *body() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // After any change of the list, selection, sort or editor size: row
    // heights, the editor's place and template, the header's sort mark.
    void reloadData() { reloadRows(false); }
    // The same, with the editor's change of height animated.
    void reloadRows(bool animateEditor);
    // Selects the template alone and, when asked, opens its schedule
    // window; a template not listed changes nothing.
    bool selectTransactionTemplate(QVTTransactionTemplate *transactionTemplate);

    // Row geometry in the body's coordinates.
    double rowHeight(qsizetype row) const;
    QRectF rowRect(qsizetype row) const;
    qsizetype rowAt(double y) const;
    // A user's click on a row (with Control: added to or taken from the selection).
    void clickRow(qsizetype row, bool toggle);
    // The arrow, Home, End and page keys choose a row alone, as a click on
    // it does; false for any other key, or with no row to choose.
    bool chooseRowByKey(int key);
    // The editor's first field takes the keys, when the editor lies over a
    // row; false when it does not.
    bool focusEditor();

    // Paints the rows that meet the rectangle (the body's paint).
    void paintRows(QPainter &painter, const QRectF &exposed);

    // Delete or Backspace while the rows have the keys: the selected
    // templates are to go (the view asks first).
    std::function<void()> deleteKeyPressed;

    // Follows the register's picture-column preference.
    void setShowTransactionIcons(bool show);
    // The pictures and category tints as the preferences say now.
    void preferencesChanged();

private:
    void placeEditor(bool animated);
    void updateHeader();
    QColor categoryBackground(const QString &categoryName) const;

    QVTTransactionTemplateTableRows &m_rows;
    QVTAccountsPackage *m_package = nullptr;
    QVTTransactionTemplateTableHeaderView *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QVTTransactionTemplateEditorController *m_editor = nullptr;
    QVTTransactionTemplateTableCell m_cell;
    QList<double> m_rowTops;  // the top of every row, and the bottom of the last
    std::vector<mirvo::ObserverToken> m_defaultsObservers;
};
