/*
 * Edits a predicate as a tree of nodes, each pairing a row template with the values chosen in it,
 * and shows the tree as a flat list of rows that know their depth. setPredicate() matches
 * templates to build the tree, and predicate() folds it back. Controls write straight into their
 * node and end in changed(), which rebuilds the rows when the structure differs and then announces
 * the change. Nodes hold raw template pointers and controls hold raw node pointers, so replacing
 * templates or nodes must be followed by a rebuild before control returns to the user.
 */
#include "ruleeditor/QVTMRuleEditor.h"

#include "decimal/Decimal.h"
#include "locale/NumberFormatter.h"
#include "predicate/PredicateValues.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using mirvo::CompoundType;
using mirvo::Predicate;

// One condition or group. A node is owned by its parent's children, or by m_root at the top, where
// parent is null. Holding children by unique_ptr keeps their addresses fixed while siblings come
// and go, which the pointers captured by the row controls rely on.
struct QVTMRuleEditor::Node
{
    const QVTMRuleEditorRowTemplate *rowTemplate = nullptr; // null: unrepresentable, or the hidden top
    // left, op and right are indices into the template's pop-ups 0, 1 and 2; value holds what was
    // entered in a text, number or date field.
    QVTMRuleEditorRowValues values;
    // Handed back unchanged by predicateFor(), so a condition no template can show survives
    // editing of the others.
    Predicate unrepresentable;
    // The top row was made to hold a predicate that is no compound.
    bool implicit = false;
    // The top of an editor without compound templates: an AND shown as a plain list.
    bool hiddenTop = false;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

QVTMRuleEditor::QVTMRuleEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    auto *container = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(container);
    m_rowsLayout->setContentsMargins(0, 2, 0, 2);
    m_rowsLayout->setSpacing(0);
    // The stretch stays the last item and pushes the rows to the top; addRowViews() inserts in
    // front of it.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(container);
    outer->addWidget(scroll);
    m_root = makeRoot();
    rebuildRows();
}

// Defined here, where Node is complete, as destroying a unique_ptr to it requires.
QVTMRuleEditor::~QVTMRuleEditor() = default;

void QVTMRuleEditor::setRowTemplates(QList<RowTemplatePointer> rowTemplates)
{
    // Read while the old templates still exist, since folding the tree calls them. The nodes are
    // dropped before the predicate is matched again, so none outlives its template in use, and
    // conditions that had no template before may find one now.
    const Predicate current = predicate();
    m_rowTemplates = std::move(rowTemplates);
    m_root.reset();
    setPredicate(current);
}

// Only a match above zero counts, and a tie goes to the earlier template: matches of 0, 0.5 and
// 0.5 pick the second. Null means that no template can show the predicate.
const QVTMRuleEditorRowTemplate *QVTMRuleEditor::bestTemplate(const Predicate &predicate) const
{
    const QVTMRuleEditorRowTemplate *best = nullptr;
    double bestMatch = 0.0;
    for (const RowTemplatePointer &candidate : m_rowTemplates) {
        const double match = candidate->matchForPredicate(predicate);
        if (match > bestMatch) {
            bestMatch = match;
            best = candidate.get();
        }
    }
    return best;
}

const QVTMRuleEditorRowTemplate *QVTMRuleEditor::firstTemplate(bool compound) const
{
    for (const RowTemplatePointer &candidate : m_rowTemplates) {
        if (candidate->isCompound() == compound)
            return candidate.get();
    }
    return nullptr;
}

// Builds the subtree for a predicate. Whatever finds no template is kept whole, without looking
// into its members, and is also added to m_unrepresentable, which the caller must have cleared.
std::unique_ptr<QVTMRuleEditor::Node> QVTMRuleEditor::makeNode(const Predicate &predicate, Node *parent)
{
    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->rowTemplate = bestTemplate(predicate);
    if (!node->rowTemplate) {
        node->unrepresentable = predicate;
        m_unrepresentable.append(predicate);
        return node;
    }
    node->values = node->rowTemplate->valuesForPredicate(predicate);
    if (node->rowTemplate->isCompound()) {
        for (const Predicate &sub : node->rowTemplate->displayableSubpredicatesOfPredicate(predicate))
            node->children.push_back(makeNode(sub, node.get()));
    }
    return node;
}

// A new group starts with one default condition inside it. The recursion ends there because a
// condition gets no children. Null comes back when no template of the wanted kind exists.
std::unique_ptr<QVTMRuleEditor::Node> QVTMRuleEditor::makeDefaultNode(bool compound, Node *parent) const
{
    const QVTMRuleEditorRowTemplate *rowTemplate = firstTemplate(compound);
    if (!rowTemplate)
        return nullptr;
    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->rowTemplate = rowTemplate;
    node->values = rowTemplate->defaultValues();
    if (compound) {
        // indexOf() gives -1 for a template without And, which becomes its first type, 0.
        node->values.left = std::max<int>(0, int(rowTemplate->compoundTypes().indexOf(CompoundType::And)));
        if (auto child = makeDefaultNode(false, node.get()))
            node->children.push_back(std::move(child));
    }
    return node;
}

// Makes an empty top: with a compound template a visible group marked implicit, otherwise a hidden
// one that only gathers the rows.
std::unique_ptr<QVTMRuleEditor::Node> QVTMRuleEditor::makeRoot() const
{
    auto root = std::make_unique<Node>();
    if (const QVTMRuleEditorRowTemplate *compound = firstTemplate(true)) {
        root->rowTemplate = compound;
        root->values = compound->defaultValues();
        root->values.left = std::max<int>(0, int(compound->compoundTypes().indexOf(CompoundType::And)));
        root->implicit = true;
    } else {
        root->hiddenTop = true;
    }
    return root;
}

bool QVTMRuleEditor::setPredicate(const Predicate &predicate)
{
    // makeNode() appends to this list while the tree is built, so it must start empty.
    m_unrepresentable.clear();
    const QVTMRuleEditorRowTemplate *best = predicate.isNull() ? nullptr : bestTemplate(predicate);
    // A predicate that a compound template can show becomes the top itself and is not implicit.
    // Anything else goes below a made-up top.
    if (best && best->isCompound()) {
        m_root = makeNode(predicate, nullptr);
    } else {
        m_root = makeRoot();
        if (!predicate.isNull()) {
            // With a hidden top, the members of an AND become plain rows of their own, and
            // predicateFor() joins them again. Any other compound stays a single member, since
            // splitting it would lose its type.
            const bool flatten = m_root->hiddenTop && predicate.kind() == Predicate::Kind::Compound
                              && predicate.compoundType() == CompoundType::And;
            const QList<Predicate> members = flatten ? predicate.subpredicates() : QList<Predicate>{predicate};
            for (const Predicate &member : members)
                m_root->children.push_back(makeNode(member, m_root.get()));
        }
    }
    rebuildRows();
    // Emitted after the rebuild, so a listener finds the rows already showing the new predicate.
    if (!m_unrepresentable.isEmpty())
        emit unrepresentablePredicatesFound(m_unrepresentable);
    return m_unrepresentable.isEmpty();
}

// Folds a subtree from the leaves up and leaves out null members. A hidden top gives null for no
// rows, the bare condition for one and an AND for two or more.
Predicate QVTMRuleEditor::predicateFor(const Node &node) const
{
    if (!node.rowTemplate && !node.hiddenTop)
        return node.unrepresentable;
    QList<Predicate> subpredicates;
    for (const auto &child : node.children) {
        const Predicate sub = predicateFor(*child);
        if (!sub.isNull())
            subpredicates.append(sub);
    }
    if (node.hiddenTop) {
        if (subpredicates.isEmpty())
            return Predicate();
        return subpredicates.size() == 1 ? subpredicates.first() : Predicate::andPredicate(subpredicates);
    }
    return node.rowTemplate->predicateWithSubpredicates(node.values, subpredicates);
}

Predicate QVTMRuleEditor::predicate() const
{
    if (!m_root)
        return Predicate();
    // Setting "a = 1" with a compound template shows a group holding one row; reading it back
    // gives "a = 1" again, not a group of one. With two or more rows the group itself is returned.
    if (m_root->implicit) {
        // The top row only holds what was not a compound.
        if (m_root->children.empty())
            return Predicate();
        if (m_root->children.size() == 1)
            return predicateFor(*m_root->children.front());
    }
    return predicateFor(*m_root);
}

QList<QVTMRuleEditorRowView *> QVTMRuleEditor::rowViews() const
{
    QList<QVTMRuleEditorRowView *> views;
    for (const QPointer<QVTMRuleEditorRowView> &view : m_rowViews) {
        if (view)
            views.append(view);
    }
    return views;
}

// Appends a default condition at the end of the top level. Without a comparison template it
// returns false, changes nothing and emits nothing.
bool QVTMRuleEditor::addRow()
{
    auto node = makeDefaultNode(false, m_root.get());
    if (!node)
        return false;
    m_root->children.push_back(std::move(node));
    changed(true);
    return true;
}

// Lines up the first pop-up's titles of all templates of one kind. If two templates have 2 and 3
// titles, item 3 is title 1 of the second. The pop-ups are filled in this order, so a combo box
// index is also an index into this list.
QList<QVTMRuleEditor::Entry> QVTMRuleEditor::entries(bool compound) const
{
    QList<Entry> result;
    for (const RowTemplatePointer &candidate : m_rowTemplates) {
        if (candidate->isCompound() != compound)
            continue;
        const int count = int(candidate->popupTitles(0).size());
        for (int i = 0; i < count; ++i)
            result.append({candidate.get(), i});
    }
    return result;
}

void QVTMRuleEditor::rebuildRows()
{
    // The value controls' handlers return early while this is set, so nothing they emit during the
    // exchange touches a node, which may already have been deleted.
    m_building = true;
    for (const QPointer<QVTMRuleEditorRowView> &view : std::as_const(m_rowViews)) {
        if (!view)
            continue;
        m_rowsLayout->removeWidget(view);
        view->hide();
        // A control of the old row may be emitting the signal that got us here.
        view->deleteLater();
    }
    m_rowViews.clear();
    if (m_root) {
        // A hidden top gets no row of its own, and its children start at depth 0.
        if (m_root->hiddenTop) {
            for (const auto &child : m_root->children)
                addRowViews(*child, 0);
        } else {
            addRowViews(*m_root, 0);
        }
    }
    m_building = false;
}

// Adds the node's row and then those of its children, so the rows follow reading order. A hidden
// top never gets here, which is why a missing template can only mean an unrepresentable condition.
void QVTMRuleEditor::addRowViews(Node &node, int depth)
{
    using Kind = QVTMRuleEditorRowView::Kind;
    const Kind kind = !node.rowTemplate ? Kind::Unrepresentable
                    : node.rowTemplate->isCompound() ? Kind::Compound
                                                     : Kind::Comparison;
    QWidget *container = m_rowsLayout->parentWidget();
    auto *row = new QVTMRuleEditorRowView(kind, depth, container);
    switch (kind) {
    case Kind::Comparison: buildComparisonRow(row, node); break;
    case Kind::Compound: buildCompoundRow(row, node); break;
    case Kind::Unrepresentable: {
        QLabel *label = row->addLabel(node.unrepresentable.predicateFormat());
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
        label->setToolTip(tr("This condition cannot be edited here; it is kept as it is."));
        break;
    }
    }
    // Only a visible top row has no parent; remove() does nothing for it.
    row->finish(node.parent != nullptr);
    wireButtons(row, node);
    // The stretch is the last item: with two rows present count() is 3, and the new row goes in at
    // 2.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
    m_rowViews.append(row);
    for (const auto &child : node.children)
        addRowViews(*child, depth + 1);
}

void QVTMRuleEditor::buildCompoundRow(QVTMRuleEditorRowView *row, Node &node)
{
    const QList<Entry> compoundEntries = entries(true);
    QComboBox *popup = row->addPopup(0);
    int current = 0;
    for (int i = 0; i < compoundEntries.size(); ++i) {
        const Entry &entry = compoundEntries.at(i);
        popup->addItem(entry.rowTemplate->popupTitles(0).value(entry.index));
        if (entry.rowTemplate == node.rowTemplate && entry.index == node.values.left)
            current = i;
    }
    // Set before the signal is connected, so showing the current value does not count as an edit.
    // The other controls are filled the same way.
    popup->setCurrentIndex(current);
    row->addLabel(node.rowTemplate->labelText());
    Node *target = &node;
    connect(popup, &QComboBox::currentIndexChanged, this, [this, target, compoundEntries](int index) {
        if (m_building || index < 0 || index >= compoundEntries.size())
            return;
        const Entry entry = compoundEntries.at(index);
        // The row's label comes from the template, so only a change of template calls for new
        // rows; another type of the same template just updates the index.
        const bool newTemplate = entry.rowTemplate != target->rowTemplate;
        target->rowTemplate = entry.rowTemplate;
        target->values.left = entry.index;
        // Once a type has been chosen the group is meant as such. If it stayed implicit,
        // predicate() would drop the type whenever the group holds a single row.
        target->implicit = false;
        changed(newTemplate);
    });
}

void QVTMRuleEditor::buildComparisonRow(QVTMRuleEditorRowView *row, Node &node)
{
    const QVTMRuleEditorRowTemplate *rowTemplate = node.rowTemplate;
    Node *target = &node;

    // The first pop-up offers the left sides of all comparison templates, so choosing an item may
    // switch the row to another template.
    const QList<Entry> leftEntries = entries(false);
    QComboBox *left = row->addPopup(0);
    int current = 0;
    for (int i = 0; i < leftEntries.size(); ++i) {
        const Entry &entry = leftEntries.at(i);
        left->addItem(entry.rowTemplate->popupTitles(0).value(entry.index));
        if (entry.rowTemplate == rowTemplate && entry.index == node.values.left)
            current = i;
    }
    left->setCurrentIndex(current);
    connect(left, &QComboBox::currentIndexChanged, this, [this, target, leftEntries](int index) {
        if (m_building || index < 0 || index >= leftEntries.size())
            return;
        const Entry entry = leftEntries.at(index);
        // Within one template the operators and the right-hand control stay the same, so the row
        // can stay too.
        if (entry.rowTemplate == target->rowTemplate) {
            target->values.left = entry.index;
            changed(false);
            return;
        }
        // Another kind of row: its own controls, keeping the operator when it has it.
        const mirvo::PredicateOperator op = target->rowTemplate->operators().value(target->values.op);
        target->rowTemplate = entry.rowTemplate;
        target->values = entry.rowTemplate->defaultValues();
        target->values.left = entry.index;
        // Operators are matched by meaning, not by position: with "<" at index 1 in the old
        // template and at 0 in the new, the index becomes 0. An operator the new template lacks
        // falls back to its first.
        target->values.op = std::max<int>(0, int(entry.rowTemplate->operators().indexOf(op)));
        changed(true);
    });

    QComboBox *ops = row->addPopup(1);
    ops->addItems(rowTemplate->popupTitles(1));
    ops->setCurrentIndex(node.values.op);
    connect(ops, &QComboBox::currentIndexChanged, this, [this, target](int index) {
        if (m_building || index < 0)
            return;
        target->values.op = index;
        changed(false);
    });

    switch (rowTemplate->rightKind()) {
    case QVTMRuleEditorRowTemplate::RightKind::Constants: {
        QComboBox *right = row->addPopup(2);
        right->addItems(rowTemplate->popupTitles(2));
        right->setCurrentIndex(node.values.right);
        connect(right, &QComboBox::currentIndexChanged, this, [this, target](int index) {
            if (m_building || index < 0)
                return;
            target->values.right = index;
            changed(false);
        });
        break;
    }
    case QVTMRuleEditorRowTemplate::RightKind::Text: {
        QLineEdit *field = row->addTextField();
        field->setText(node.values.value.toString());
        // Typing reports a change without rebuilding the rows, which would replace this field
        // under the user's cursor.
        connect(field, &QLineEdit::textChanged, this, [this, target](const QString &text) {
            if (m_building)
                return;
            target->values.value = text;
            changed(false);
        });
        break;
    }
    case QVTMRuleEditorRowTemplate::RightKind::Number: {
        QLineEdit *field = row->addTextField();
        const std::shared_ptr<const mirvo::NumberFormatter> formatter = rowTemplate->numberFormatter();
        if (!formatter) {
            // Without a formatter the field takes an optional sign, digits and one separator,
            // point or comma: "-1,5" can be typed, "1,2,3" cannot. Unfinished input such as "-" is
            // let through, so the handler below has to cope with it.
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral(R"([-+]?\d*([.,]\d*)?)")), field));
        }
        field->setAlignment(Qt::AlignRight);
        if (formatter && node.values.value.canConvert<mirvo::Decimal>())
            field->setText(formatter->stringFromNumber(node.values.value.value<mirvo::Decimal>()));
        else
            field->setText(mirvo::predicates::numberText(node.values.value));
        if (rowTemplate->fieldWidthIncrease() > 0)
            field->setMinimumWidth(field->sizeHint().width() + rowTemplate->fieldWidthIncrease());
        // The handler shares ownership of the formatter, so it stays valid for as long as the
        // connection does.
        connect(field, &QLineEdit::textChanged, this, [this, target, formatter](const QString &text) {
            if (m_building)
                return;
            mirvo::Decimal value;
            if (formatter) {
                // Text the formatter cannot read becomes not-a-number here and zero below.
                value = formatter->numberFromString(text).value_or(mirvo::Decimal::notANumber());
            } else {
                QString number = text.trimmed();
                // Makes both separators the validator allows readable as a decimal: "2,5" is
                // parsed as 2.5.
                number.replace(QLatin1Char(','), QLatin1Char('.'));
                value = mirvo::Decimal::fromString(number);
            }
            // What is not (yet) a number, like "" or "-", counts as zero.
            if (value.isNaN())
                value = mirvo::Decimal(0);
            target->values.value = QVariant::fromValue(value);
            changed(false);
        });
        break;
    }
    case QVTMRuleEditorRowTemplate::RightKind::Date: {
        QDateTimeEdit *field = row->addDateField();
        field->setDateTime(node.values.value.toDateTime());
        connect(field, &QDateTimeEdit::dateTimeChanged, this, [this, target](const QDateTime &dateTime) {
            if (m_building)
                return;
            target->values.value = dateTime;
            changed(false);
        });
        break;
    }
    }
}

void QVTMRuleEditor::wireButtons(QVTMRuleEditorRowView *row, Node &node)
{
    Node *target = &node;
    connect(row->removeButton(), &QToolButton::clicked, this, [this, target] { remove(*target); });
    // A condition that cannot be edited offers removal only.
    if (row->kind() == QVTMRuleEditorRowView::Kind::Unrepresentable)
        return;
    connect(row->addButton(), &QToolButton::clicked, this, [this, target] { insertAfter(*target, false); });
    // The menu appears only when there is a real choice between condition and group; a plain click
    // on the button adds a condition either way. The menu belongs to the button and goes away with
    // its row.
    if (firstTemplate(true) && firstTemplate(false)) {
        auto *menu = new QMenu(row->addButton());
        menu->addAction(tr("Add Condition"), this, [this, target] { insertAfter(*target, false); });
        menu->addAction(tr("Add Group"), this, [this, target] { insertAfter(*target, true); });
        row->addButton()->setMenu(menu);
        row->addButton()->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void QVTMRuleEditor::insertAfter(Node &node, bool compound)
{
    // On a compound row the new row goes inside it, first; else after it.
    const bool inside = node.rowTemplate && node.rowTemplate->isCompound();
    Node *parent = inside ? &node : node.parent;
    if (!parent)
        return;
    auto created = makeDefaultNode(compound, parent);
    if (!created)
        return;
    auto &siblings = parent->children;
    // The start is the place for a new row inside a group. With rows a and b, adding on the group
    // gives new, a, b, while adding on a gives a, new, b.
    auto position = siblings.begin();
    if (!inside) {
        position = std::find_if(siblings.begin(), siblings.end(),
                                [&node](const std::unique_ptr<Node> &child) { return child.get() == &node; });
        if (position != siblings.end())
            ++position;
    }
    siblings.insert(position, std::move(created));
    // A second row makes the top a group in its own right: if one of the two is removed later,
    // predicate() still returns the group.
    if (parent == m_root.get() && siblings.size() > 1)
        m_root->implicit = false;
    changed(true);
}

void QVTMRuleEditor::remove(Node &node)
{
    Node *parent = node.parent;
    if (!parent)
        return;
    auto &siblings = parent->children;
    // Erasing destroys the node with its whole subtree, so neither it nor its children may be used
    // after this. The parent group stays, even when it is left empty.
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [&node](const std::unique_ptr<Node> &child) { return child.get() == &node; }),
                   siblings.end());
    changed(true);
}

void QVTMRuleEditor::changed(bool structure)
{
    // The rows are rebuilt before the signal goes out, so listeners see views and tree in step,
    // and the new controls no longer refer to deleted nodes.
    if (structure)
        rebuildRows();
    emit predicateChanged();
}
