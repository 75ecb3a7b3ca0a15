/*
 * Provides the widget that shows and edits one import rule as a predicate, with the row templates
 * its editor offers. Giving the widget a rule builds those templates from the accounts package and
 * loads the rule's predicate into the editor. Each later change signal from the editor writes the
 * whole predicate back to the rule and is then announced to listeners. A separate recursive check
 * finds conditions whose text was left blank. Mouse presses are reported as clicks, while the
 * selected look changes only through setSelected.
 */
#include "QVTImportMatchTemplateCollectionViewItem.h"

#include "QVTEditorSupport.h"
#include "QVTSmartAccountPredicateEditorRowTemplate.h"

#include "base/QVTFPredicateUtilities.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "ruleeditor/QVTMRuleEditor.h"
#include "transactiontemplates/QVTImportMatchTemplate.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

using mirvo::ComparisonModifier;
using mirvo::Expression;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

QList<Expression> importRuleKeyPath(const char *keyPath)
{
    return {Expression::keyPath(QString::fromLatin1(keyPath))};
}

} // namespace

// Without a package, or when it has no active source accounts, the result holds just the compound,
// payee, memo and amount rows. The account row needs at least one account to choose from.
QList<std::shared_ptr<QVTMRuleEditorRowTemplate>> qvtImportRuleRowTemplates(QVTAccountsPackage *package)
{
    using Template = QVTSmartAccountPredicateEditorRowTemplate;
    const auto text = QVTMRuleEditorRowTemplate::RightKind::Text;
    const auto number = QVTMRuleEditorRowTemplate::RightKind::Number;
    // Payees are compared as the rules learned from corrections compare
    // them, so that a learned rule shows in its row and a rule made here for
    // the same payee is recognised as the same rule.
    const quint32 payeeOptions = kQVTFStringEqualsPredicateOptions;
    const quint32 caseInsensitive = mirvo::CaseInsensitiveComparison;
    const QList<PredicateOperator> textOperators = {PredicateOperator::EqualTo, PredicateOperator::Contains,
                                                    PredicateOperator::BeginsWith, PredicateOperator::EndsWith};
    const QList<PredicateOperator> numberOperators = {PredicateOperator::EqualTo, PredicateOperator::LessThan,
                                                      PredicateOperator::GreaterThan};
    QList<std::shared_ptr<QVTMRuleEditorRowTemplate>> rows{
        std::make_shared<QVTMRuleEditorRowTemplate>(
            QList<mirvo::CompoundType>{mirvo::CompoundType::And, mirvo::CompoundType::Or, mirvo::CompoundType::Not}),
        std::make_shared<Template>(importRuleKeyPath("transaction.title"), text, ComparisonModifier::Direct,
                                   textOperators, payeeOptions, qvtEditorText("Payee"),
                                   QStringLiteral("transaction.title")),
        std::make_shared<Template>(importRuleKeyPath("memo"), text, ComparisonModifier::Direct, textOperators,
                                   caseInsensitive, qvtEditorText("Memo"), QStringLiteral("memo")),
        std::make_shared<Template>(importRuleKeyPath("accountAmount"), number, ComparisonModifier::Direct,
                                   numberOperators, 0, qvtEditorText("Amount"), QStringLiteral("accountAmount")),
    };
    if (!package)
        return rows;
    QList<QVTPrimaryAccount *> accounts = package->orderedActiveSourceAccounts();
    // Sorts by name in the user's locale. The sort is stable, so accounts whose names compare
    // equal keep the package's order.
    std::stable_sort(accounts.begin(), accounts.end(), [](const QVTPrimaryAccount *a, const QVTPrimaryAccount *b) {
        return a->name().localeAwareCompare(b->name()) < 0;
    });
    if (accounts.isEmpty())
        return rows;
    // The IDs follow the sorted accounts, so the choices are listed by name although the rule
    // compares unique IDs.
    QList<Expression> ids;
    for (const QVTPrimaryAccount *account : accounts)
        ids.append(Expression::constant(account->uniqueID()));
    auto accountRow = std::make_shared<Template>(
        importRuleKeyPath("account.uniqueID"), ids, ComparisonModifier::Direct,
        QList<PredicateOperator>{PredicateOperator::EqualTo, PredicateOperator::NotEqualTo}, 0,
        qvtEditorText("Account"), QStringLiteral("account.uniqueID"));
    accountRow->updatePrimaryAccountNamesAtPopupIndex(2, package);
    rows.append(accountRow);
    return rows;
}

// Searches nested compounds to any depth and returns true as soon as one comparison has blank text
// on its right side. A compound without members gives false.
bool qvtImportRuleHasEmptyText(const Predicate &predicate)
{
    switch (predicate.kind()) {
    case Predicate::Kind::Compound:
        return std::any_of(predicate.subpredicates().begin(), predicate.subpredicates().end(),
                           [](const Predicate &member) { return qvtImportRuleHasEmptyText(member); });
    case Predicate::Kind::Comparison: {
        const Expression &right = predicate.rightExpression();
        if (right.type() != Expression::Type::ConstantValue)
            return false;
        const QVariant value = right.constantValue();
        // Whitespace counts as blank, so "  " is reported just like "". A number is not a string,
        // so an amount of 0 is not reported.
        return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    }
    default:
        return false;
    }
}

QVTImportMatchTemplateCollectionViewItem::QVTImportMatchTemplateCollectionViewItem(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("QVTImportMatchTemplateView"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_predicateEditor = new QVTMRuleEditor(this);
    m_predicateEditor->setObjectName(QStringLiteral("predicateEditor"));
    // Presses on the editor go to that child first, so the frame watches them here as well as in
    // its own mousePressEvent.
    m_predicateEditor->installEventFilter(this);
    layout->addWidget(m_predicateEditor);
    connect(m_predicateEditor, &QVTMRuleEditor::predicateChanged, this,
            &QVTImportMatchTemplateCollectionViewItem::storePredicate);
}

void QVTImportMatchTemplateCollectionViewItem::setRepresentedObject(QVTImportMatchTemplate *rule,
                                                                     QVTAccountsPackage *package)
{
    m_rule = rule;
    m_accountsPackage = package;
    // m_rule already points at the new rule, so a change signal raised while the editor is being
    // filled would overwrite that rule with a half-loaded predicate. The flag makes storePredicate
    // ignore such signals.
    m_loading = true;
    m_predicateEditor->setRowTemplates(qvtImportRuleRowTemplates(package));
    // A null rule loads an empty predicate, and no starting row is added for it below.
    const Predicate predicate = rule ? rule->predicate() : Predicate();
    m_predicateEditor->setPredicate(predicate);
    m_loading = false;
    // A new rule starts with one condition, which is its first predicate.
    if (rule && predicate.isNull()) {
        // This must come after m_loading is cleared, because storePredicate returns early while it
        // is set. The explicit store puts the first condition in the rule without relying on a
        // signal from addRow.
        m_predicateEditor->addRow();
        storePredicate();
    }
}

void QVTImportMatchTemplateCollectionViewItem::storePredicate()
{
    // With no rule set, edits are neither stored nor announced.
    if (m_loading || !m_rule)
        return;
    m_rule->setPredicate(m_predicateEditor->predicate());
    emit predicateChanged();
}

void QVTImportMatchTemplateCollectionViewItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Only the Window colour is replaced. The tint is computed from Highlight, which stays
    // unchanged, so repeated selecting and deselecting does not make it drift.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, selected ? palette().color(QPalette::Highlight).lighter(185)
                                                : parentWidget() ? parentWidget()->palette().color(QPalette::Base)
                                                                 : palette().color(QPalette::Base));
    setPalette(colours);
    setFrameShadow(selected ? QFrame::Sunken : QFrame::Plain);
    setLineWidth(selected ? 2 : 1);
}

void QVTImportMatchTemplateCollectionViewItem::mousePressEvent(QMouseEvent *event)
{
    emit clicked(this);
    QFrame::mousePressEvent(event);
}

bool QVTImportMatchTemplateCollectionViewItem::eventFilter(QObject *watched, QEvent *event)
{
    // A click anywhere in the rule's rows selects the rule too.
    if (watched == m_predicateEditor && event->type() == QEvent::MouseButtonPress)
        emit clicked(this);
    // The base filter returns false, so the press still reaches the editor and can be used for
    // editing.
    return QFrame::eventFilter(watched, event);
}
