/*
 * Walks a tree of widgets, menus and actions and replaces their texts with translations looked up
 * under one context name. localizeObject() picks a method by the object's type; that method writes
 * its own texts through translate() and passes actions, menus and child widgets on. m_visited is
 * shared by the whole walk, so an action reached from both a menu and a tool bar does not have its
 * translated text looked up as a key again. Order matters for menus that hang on buttons: the
 * first route to reach a menu settles whether its title is translated.
 */
#include "localization/QVTInterfaceLocalizer.h"

#include "ruleeditor/QVTMRuleEditor.h"

#include "locale/TranslationKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace QVTInterfaceLocalizerDetail {

// Returns a reference, so setKeyObserver() replaces the very object that localizedString() calls.
// As a local static it is built on first use, whatever the order of static initialization.
QVTInterfaceLocalizer::KeyObserver &keyObserver()
{
    static QVTInterfaceLocalizer::KeyObserver observer;
    return observer;
}

// A button without text counts as icon-only, so there is nothing to look up for it. Buttons other
// than tool buttons count as showing their text even when they also have an icon.
bool isIconOnly(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return true;
    const auto *toolButton = qobject_cast<const QToolButton *>(button);
    if (!toolButton || toolButton->icon().isNull())
        return false;
    // "Follow style" names no concrete look, so the widget style is asked for the real one before
    // the comparison.
    Qt::ToolButtonStyle style = toolButton->toolButtonStyle();
    if (style == Qt::ToolButtonFollowStyle)
        style = Qt::ToolButtonStyle(toolButton->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, toolButton));
    return style == Qt::ToolButtonIconOnly;
}

// A tool button that does nothing but open its menu is the toolkit's pop-up.
bool isPopUpButton(const QAbstractButton *button)
{
    const auto *toolButton = qobject_cast<const QToolButton *>(button);
    return toolButton && toolButton->menu() && toolButton->popupMode() == QToolButton::InstantPopup;
}

} // namespace QVTInterfaceLocalizerDetail

using namespace QVTInterfaceLocalizerDetail;

QVTInterfaceLocalizer::QVTInterfaceLocalizer(QString table)
    : m_table(std::move(table))
{
}

QString QVTInterfaceLocalizer::interfaceName(const QObject *topLevelObject)
{
    return topLevelObject ? topLevelObject->objectName() : QString();
}

void QVTInterfaceLocalizer::localizeInterface(QWidget *topLevelObject)
{
    const QString name = interfaceName(topLevelObject);
    if (name.isEmpty())
        return;
    // A fresh localizer starts with an empty visited set. Calling this twice on one window
    // therefore looks up the texts as the first call left them, translated ones included.
    QVTInterfaceLocalizer(name).localizeObject(topLevelObject);
}

QString QVTInterfaceLocalizer::localizedString(const QString &text, const QString &table)
{
    if (text.isEmpty())
        return QString();
    // Both recorders run before the lookup, so a text that has no translation yet is reported as
    // well.
    mirvo::recordTranslationKey(table, text); // for developers collecting texts to translate
    if (const KeyObserver &observer = keyObserver())
        observer(table, text);
    // The byte arrays are named variables because translate() takes bare pointers into them, which
    // must stay valid during the call.
    const QByteArray context = table.toUtf8();
    const QByteArray key = text.toUtf8();
    const QString translation = QCoreApplication::translate(context.constData(), key.constData());
    // QCoreApplication::translate() hands back the source text when it finds nothing, so equality
    // is read as "no translation" and becomes the null string that translate() tests for.
    return translation == text ? QString() : translation;
}

void QVTInterfaceLocalizer::setKeyObserver(KeyObserver observer)
{
    keyObserver() = std::move(observer);
}

// The setter runs just when a translation was found, so untranslated texts cause no change
// signals. The result tells localizeRuleEditor() whether it has to rebuild its rows.
bool QVTInterfaceLocalizer::translate(const QString &text, const std::function<void(const QString &)> &setter) const
{
    const QString translation = localizedString(text, m_table);
    if (translation.isNull())
        return false;
    setter(translation);
    return true;
}

// Tests and marks in one step. The set holds bare addresses and is not emptied, so a second
// localizeObject() call with the same object on the same localizer does nothing.
bool QVTInterfaceLocalizer::firstVisit(const QObject *object)
{
    if (m_visited.contains(object))
        return false;
    m_visited.insert(object);
    return true;
}

void QVTInterfaceLocalizer::localizeObject(QObject *object)
{
    if (!object)
        return;
    // Menus, menu bars and tool bars are widgets too, so they are tested before the general
    // QWidget case, which would otherwise take them. Objects of other kinds are ignored.
    if (auto *action = qobject_cast<QAction *>(object))
        localizeAction(action);
    else if (auto *menu = qobject_cast<QMenu *>(object))
        localizeMenu(menu, true);
    else if (auto *menuBar = qobject_cast<QMenuBar *>(object))
        localizeMenuBar(menuBar);
    else if (auto *toolBar = qobject_cast<QToolBar *>(object))
        localizeToolBar(toolBar);
    else if (auto *widget = qobject_cast<QWidget *>(object))
        localizeWidget(widget);
}

void QVTInterfaceLocalizer::localizeAction(QAction *action)
{
    if (!action || action->isSeparator() || !firstVisit(action))
        return;
    // A submenu's title and its action's text are one value. The action is already marked here,
    // and localizeMenu() marks it again with a plain insert, which does no harm.
    if (auto *submenu = action->menu()) {
        // The item's text is the submenu's title.
        localizeMenu(submenu, true);
        return;
    }
    // Icon text and tool tip follow the text unless they were set on their own.
    QAction derived;
    // With just the text set, Qt derives icon text and tool tip from it: "&Open..." gives "Open"
    // for both. An action whose icon text is also "Open" compares equal and is left to follow the
    // new text.
    derived.setText(action->text());
    // Both comparisons must come before setText() below. Afterwards the derived values would
    // follow the translated text and no longer match this English sample.
    const bool ownIconText = action->iconText() != derived.iconText();
    const bool ownToolTip = action->toolTip() != derived.toolTip();
    translate(action->text(), [action](const QString &t) { action->setText(t); });
    if (ownIconText)
        translate(action->iconText(), [action](const QString &t) { action->setIconText(t); });
    if (ownToolTip)
        translate(action->toolTip(), [action](const QString &t) { action->setToolTip(t); });
}

void QVTInterfaceLocalizer::localizeMenu(QMenu *menu, bool withTitle)
{
    // A null menu is normal here: localizeButton() passes one for a button that carries none.
    if (!menu || !firstVisit(menu))
        return;
    // The menu's action shows the menu's title as its text. Marking it makes localizeAction()
    // return at once when a menu bar or parent menu lists that action later.
    m_visited.insert(menu->menuAction());
    if (withTitle)
        translate(menu->title(), [menu](const QString &t) { menu->setTitle(t); });
    // Submenus are reached here as items whose action holds a menu, which takes the walk down
    // through nested menus.
    for (QAction *item : menu->actions())
        localizeAction(item);
}

void QVTInterfaceLocalizer::localizeMenuBar(QMenuBar *menuBar)
{
    if (!firstVisit(menuBar))
        return;
    for (QAction *item : menuBar->actions())
        localizeAction(item);
}

void QVTInterfaceLocalizer::localizeToolBar(QToolBar *toolBar)
{
    if (!firstVisit(toolBar))
        return;
    translate(toolBar->toolTip(), [toolBar](const QString &t) { toolBar->setToolTip(t); });
    // The title is looked up just when the tool bar is a window of its own, as a floating one is.
    if (toolBar->isWindow())
        translate(toolBar->windowTitle(), [toolBar](const QString &t) { toolBar->setWindowTitle(t); });
    // Actions come first; the buttons the tool bar made for them lead back to the same, now
    // visited, actions. Walking the children then covers widgets placed in the bar directly.
    for (QAction *item : toolBar->actions())
        localizeAction(item);
    localizeChildren(toolBar);
}

void QVTInterfaceLocalizer::localizeWidget(QWidget *widget)
{
    if (!firstVisit(widget))
        return;
    // Tested before the generic steps, so that neither the tool tip nor the child widgets of the
    // editor are touched.
    if (auto *editor = qobject_cast<QVTMRuleEditor *>(widget)) {
        localizeRuleEditor(editor);
        return;
    }
    if (widget->isWindow() || qobject_cast<QDockWidget *>(widget))
        translate(widget->windowTitle(), [widget](const QString &t) { widget->setWindowTitle(t); });

    // A button standing for an action shows the action's texts.
    auto *toolButton = qobject_cast<QToolButton *>(widget);
    // QToolButton takes over its default action's texts whenever the action changes, so
    // translating the action is enough. Returning here also skips the button's own tool tip, menu
    // and children.
    if (toolButton && toolButton->defaultAction()) {
        localizeAction(toolButton->defaultAction());
        return;
    }

    translate(widget->toolTip(), [widget](const QString &t) { widget->setToolTip(t); });

    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        translate(box->title(), [box](const QString &t) { box->setTitle(t); });
    } else if (auto *tabWidget = qobject_cast<QTabWidget *>(widget)) {
        localizeTabWidget(tabWidget);
    } else if (auto *tabBar = qobject_cast<QTabBar *>(widget)) {
        localizeTabBar(tabBar);
    } else if (auto *comboBox = qobject_cast<QComboBox *>(widget)) {
        localizeComboBox(comboBox);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        localizeButton(button);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        translate(label->text(), [label](const QString &t) { label->setText(t); });
    } else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
        // Its text is the user's value by now; only the hint is the interface's.
        translate(lineEdit->placeholderText(), [lineEdit](const QString &t) { lineEdit->setPlaceholderText(t); });
    } else if (auto *textEdit = qobject_cast<QTextEdit *>(widget)) {
        translate(textEdit->placeholderText(), [textEdit](const QString &t) { textEdit->setPlaceholderText(t); });
    } else if (auto *plainTextEdit = qobject_cast<QPlainTextEdit *>(widget)) {
        translate(plainTextEdit->placeholderText(),
                  [plainTextEdit](const QString &t) { plainTextEdit->setPlaceholderText(t); });
    } else if (qobject_cast<QTableView *>(widget) || qobject_cast<QTreeView *>(widget)) {
        // The cast is sound because both view classes tested in the condition derive from
        // QAbstractItemView.
        localizeItemView(static_cast<QAbstractItemView *>(widget));
    }

    // These are actions added to the widget itself, for instance for its context menu or
    // shortcuts.
    for (QAction *action : widget->actions())
        localizeAction(action);
    // The pages of a tab widget and the contents of a group box are reached through here.
    localizeChildren(widget);
}

void QVTInterfaceLocalizer::localizeComboBox(QComboBox *comboBox)
{
    // Done before the editable test, because the placeholder belongs to the interface in both
    // kinds of combo box.
    translate(comboBox->placeholderText(), [comboBox](const QString &t) { comboBox->setPlaceholderText(t); });
    // An editable combo box offers values to type, not the interface's words.
    if (comboBox->isEditable())
        return;
    for (int i = 0; i < comboBox->count(); ++i)
        translate(comboBox->itemText(i), [comboBox, i](const QString &t) { comboBox->setItemText(i, t); });
}

void QVTInterfaceLocalizer::localizeButton(QAbstractButton *button)
{
    // The text of an icon-only button does not show, so it keeps its original wording.
    if (!isIconOnly(button))
        translate(button->text(), [button](const QString &t) { button->setText(t); });
    // QAbstractButton has no menu() of its own, so the two button classes that do are tried in
    // turn. For other buttons the pointer stays null.
    QMenu *menu = nullptr;
    if (auto *toolButton = qobject_cast<QToolButton *>(button))
        menu = toolButton->menu();
    else if (auto *pushButton = qobject_cast<QPushButton *>(button))
        menu = pushButton->menu();
    // A pop-up's menu has a title no one sees; a menu the button carries shows its items.
    localizeMenu(menu, !isPopUpButton(button));
}

void QVTInterfaceLocalizer::localizeTabWidget(QTabWidget *tabWidget)
{
    // The bar is a child of the tab widget, and its tabs are the ones translated here. Unmarked,
    // it would be reached by localizeChildren() and its new texts looked up once more.
    m_visited.insert(tabWidget->tabBar());
    for (int i = 0; i < tabWidget->count(); ++i)
        translate(tabWidget->tabText(i), [tabWidget, i](const QString &t) { tabWidget->setTabText(i, t); });
}

// Serves tab bars that stand alone; the bar inside a tab widget is already marked as visited by
// localizeTabWidget().
void QVTInterfaceLocalizer::localizeTabBar(QTabBar *tabBar)
{
    for (int i = 0; i < tabBar->count(); ++i)
        translate(tabBar->tabText(i), [tabBar, i](const QString &t) { tabBar->setTabText(i, t); });
}

void QVTInterfaceLocalizer::localizeItemView(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int section = 0; section < model->columnCount(); ++section) {
        const QVariant title = model->headerData(section, Qt::Horizontal, Qt::DisplayRole);
        // Models without titles number their sections.
        if (title.typeId() != QMetaType::QString)
            continue;
        translate(title.toString(), [model, section](const QString &t) {
            // The result is ignored: a model that does not accept header data, as with
            // QAbstractItemModel's default, simply keeps its title.
            model->setHeaderData(section, Qt::Horizontal, t, Qt::DisplayRole);
        });
    }
}

void QVTInterfaceLocalizer::localizeRuleEditor(QVTMRuleEditor *editor)
{
    // Collected with |= rather than ||, because || would stop calling translate() after the first
    // text that changed.
    bool changed = false;
    for (const QVTMRuleEditor::RowTemplatePointer &rowTemplate : editor->rowTemplates()) {
        for (int view = 0; view < rowTemplate->numberOfTemplateViews(); ++view) {
            // A copy of the list, so the indexes and texts stay steady while setPopupTitle()
            // changes the template.
            const QStringList titles = rowTemplate->popupTitles(view);
            for (int item = 0; item < titles.size(); ++item) {
                changed |= translate(titles.at(item), [&rowTemplate, view, item](const QString &t) {
                    rowTemplate->setPopupTitle(view, item, t);
                });
            }
        }
        if (rowTemplate->isCompound())
            changed |= translate(rowTemplate->labelText(), [&rowTemplate](const QString &t) { rowTemplate->setLabelText(t); });
    }
    // The rows are made from the templates: show them again with the new titles.
    if (changed)
        editor->setRowTemplates(editor->rowTemplates());
}

void QVTInterfaceLocalizer::localizeChildren(QWidget *widget)
{
    // Menus last: a pop-up reached first decides that its menu keeps its title.
    QList<QObject *> menus;
    // Direct children only; deeper ones follow as localizeObject() calls back here for each
    // widget. Layouts, actions and other non-widgets in the list are skipped.
    for (QObject *child : widget->children()) {
        auto *childWidget = qobject_cast<QWidget *>(child);
        if (!childWidget)
            continue;
        // This test must precede the one for windows: a QMenu is a pop-up window itself and would
        // be skipped there.
        if (qobject_cast<QMenu *>(childWidget)) {
            menus.append(childWidget);
            continue;
        }
        // A window in a window is an interface of its own.
        if (childWidget->isWindow())
            continue;
        localizeObject(childWidget);
    }
    // A menu already handled through its button or action is visited by now and returns at once.
    for (QObject *menu : std::as_const(menus))
        localizeObject(menu);
}
