/*
 * Shows and edits one transaction in a panel of controls, placed by a layout helper and filled
 * from a line item, and reports what the user does through signals. The helper holds the layout
 * state, such as the width, whether the splits are open and the extra table height: code changes
 * the helper first, and a layout pass then carries it over to geometry, visibility and enabled
 * states. Control moves and the panel's own resize share one animation group, which each layout
 * brings to its end and empties before it starts. The split command is a single action used by the
 * shortcut, the context menu and the methods that take action names. The controls have to exist
 * before the first layout.
 */
#include "QVTTransactionEditorFrameView.h"

#include "QVTDetailsLineItemScrollView.h"
#include "QVTLineItemFeatureDisplay.h"
#include "QVTTransactionEditorAdjustDetailsView.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "QVTTransactionEditorTextFieldCell.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "views/QVTMKeyFocusRing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The action methods compare this name exactly, so the trailing colon is part of it.
const QString kMakeSplitTransactionAction = QStringLiteral("makeSplitTransaction:");
// Serves both as the panel's own shortcut and as the key that showEvent looks for in the window's
// menus, so both uses have to share one value.
const QKeySequence kSplitKey(Qt::CTRL | Qt::SHIFT | Qt::Key_S);

// Columns of the split items that only one currency situation shows.
const QStringList kMultiCurrencyOnlyColumns = {QStringLiteral("accountAmount"), QStringLiteral("transactionAmount"),
                                               QStringLiteral("exchangeRate")};
// The multi-currency set leaves these out, as the single-currency set leaves out the ones above.
// An identifier in neither list is part of both sets.
const QStringList kSingleCurrencyOnlyColumns = {QStringLiteral("accountDebitAmount"),
                                                QStringLiteral("accountCreditAmount")};

constexpr int kDefaultAnimationMs = 250;
constexpr int kSlowAnimationMs = 5000;

// Rounds outward to the smallest whole-pixel rectangle that contains the frame. A frame from x
// 10.4 to 30.6 becomes one from 10 to 31, so neighbours with fractional edges can share a pixel
// column.
QRect pixelRect(const QRectF &frame)
{
    return frame.toAlignedRect();
}

// The register's row text, in pixels.
constexpr int kRowTextPixelSize = 11;

// The balance and account fields sit inside their frame like row text.
QRectF readOnlyFieldFrame(const QRectF &frame)
{
    // The inset takes 4 pixels off the width and 6 off the height in total: a frame of 100 by 22
    // leaves 96 by 16.
    return frame.adjusted(2, 3, -2, -3);
}

// An absent amount gives an empty text, while a zero amount is still written out. Without an
// account currency the plain decimal text is used, with no currency formatting.
QString amountText(const QVTLineItem &lineItem, const std::optional<mirvo::Decimal> &amount)
{
    if (!amount)
        return QString();
    const QVTCurrency *currency = lineItem.accountCurrency();
    return currency ? currency->currencyFormatter().stringFromNumber(*amount) : amount->toString();
}

} // namespace

QVTTransactionEditorFrameView::QVTTransactionEditorFrameView(QWidget *parent)
    : QVTTransactionEditorFrameView(QVTTransactionEditorLayoutHelper(), parent)
{
}

// The animation group is made in the initializer list because layoutControls uses it at once.
// makeControls has to run before the layout, which dereferences the controls, and the helper needs
// the width before it is asked for frames.
QVTTransactionEditorFrameView::QVTTransactionEditorFrameView(const QVTTransactionEditorLayoutHelper &helper,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_helper(helper)
    , m_animations(new QParallelAnimationGroup(this))
{
    setObjectName(QStringLiteral("transactionEditorView"));
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click can focus the panel, but Tab does not stop on it; focusNextPrevChild passes it over
    // for the same reason.
    setFocusPolicy(Qt::ClickFocus);
    makeControls();
    m_helper.setEditorWidth(width());
    layoutControls(false);
}

QVTTransactionEditorFrameView::~QVTTransactionEditorFrameView()
{
    // Runs while the child widgets still exist; the base class destructors delete them afterwards,
    // so no animation step can reach a widget that is gone.
    m_animations->stop();
}

// Runs once, from the constructor. Each control gets the panel or one of its children as parent,
// which owns it, and an object name by which it can be found.
void QVTTransactionEditorFrameView::makeControls()
{
    auto textField = [this](const char *name, Qt::Alignment alignment) {
        auto *field = new QVTTransactionEditorTextFieldCell(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setAlignment(alignment | Qt::AlignVCenter);
        connectField(field);
        return field;
    };
    // Hands over the address of the source, so the argument has to be a member that lives as long
    // as the panel, not a temporary.
    auto completingField = [this](const char *name, QVTTransactionEditorCompletionSource &source) {
        auto *field = new QVTTransactionEditorAutoCompleteTextFieldCell(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setDelegate(&source);
        connectField(field);
        return field;
    };
    auto popUp = [this](const char *name) {
        auto *button = new QVTTransactionEditorPopUpButton(this);
        button->setObjectName(QString::fromLatin1(name));
        connectPopUp(button);
        return button;
    };

    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setAlignment(Qt::AlignCenter);
    m_imageView->setScaledContents(false);

    m_dateField = textField("dateField", Qt::AlignHCenter);
    m_transactionNumberField = textField("transactionNumberField", Qt::AlignLeft);
    // The positions in m_completionSources are fixed by these calls: 0 is the payee, 1 the
    // category and 2 the security symbol. setCompletionProvider uses the enum value as the index,
    // so the enum has to keep the same order.
    m_securitySymbolField = completingField("securitySymbolField", m_completionSources[2]);
    m_securityPriceField = textField("securityPriceField", Qt::AlignRight);
    m_securityCommissionField = textField("securityCommissionField", Qt::AlignRight);
    m_securityIncomeField = textField("securityIncomeField", Qt::AlignRight);
    m_payeeField = completingField("payeeField", m_completionSources[0]);
    m_debitField = textField("debitField", Qt::AlignRight);
    m_creditField = textField("creditField", Qt::AlignRight);
    m_balanceField = textField("balanceField", Qt::AlignRight);
    m_accountField = textField("accountField", Qt::AlignLeft);
    // Shown like row text on their inset frames; never typed into. Their
    // font is the rows' too (pixels, as the register's geometry): a larger
    // desktop font would cut "$ 119,357.44" to "119,357.44" in its frame.
    QFont rowText = font();
    rowText.setPixelSize(kRowTextPixelSize);
    for (QVTTransactionEditorTextFieldCell *readOnly : {m_balanceField, m_accountField}) {
        readOnly->setFont(rowText);
        readOnly->setReadOnly(true);
        readOnly->setFrame(false);
        readOnly->setDrawsBackground(false);
        // A read-only line edit can still take the focus by click or Tab. With no focus policy, a
        // click passes the focus to the panel behind it.
        readOnly->setFocusPolicy(Qt::NoFocus);
    }
    m_transactionAmountField = textField("transactionAmountField", Qt::AlignRight);
    m_exchangeRateField = textField("exchangeRateField", Qt::AlignRight);
    m_securitySharesOutField = textField("securitySharesOutField", Qt::AlignRight);
    m_securitySharesInField = textField("securitySharesInField", Qt::AlignRight);

    m_clearedButton = new QToolButton(this);
    m_clearedButton->setObjectName(QStringLiteral("clearedButton"));
    m_clearedButton->setAutoRaise(true);
    // A click on this button focuses the panel, since Qt looks for the nearest parent that accepts
    // click focus. A field being edited therefore loses the focus at the press, before clicked is
    // emitted at the release.
    m_clearedButton->setFocusPolicy(Qt::NoFocus);
    connect(m_clearedButton, &QToolButton::clicked, this, &QVTTransactionEditorFrameView::clearedClicked);

    m_transactionTypePopUp = popUp("transactionTypePopUp");

    m_detailsButton = new QToolButton(this);
    m_detailsButton->setObjectName(QStringLiteral("detailsButton"));
    m_detailsButton->setCheckable(true);
    m_detailsButton->setAutoRaise(true);
    m_detailsButton->setArrowType(Qt::RightArrow);
    // Tab reaches the disclosure too; Space opens or closes the splits.
    m_detailsButton->setFocusPolicy(Qt::TabFocus);
    // A checkable button has already flipped itself when clicked arrives, so it is set back from
    // the helper after the emit. That works when the receiver changes the helper during the emit,
    // as a direct connection does. setChecked does not emit clicked, so this does not call itself.
    connect(m_detailsButton, &QToolButton::clicked, this, [this](bool checked) {
        Q_EMIT detailsToggled(checked);
        // The state follows the helper, whatever the controller did.
        m_detailsButton->setChecked(m_helper.showDetails());
        m_detailsButton->setArrowType(m_helper.showDetails() ? Qt::DownArrow : Qt::RightArrow);
    });

    // The table sits in a plain frame whose layout fills it, so showing, hiding or animating the
    // frame carries the table along.
    m_detailsTableFrame = new QWidget(this);
    m_detailsTableFrame->setObjectName(QStringLiteral("detailsTableFrame"));
    auto *frameLayout = new QVBoxLayout(m_detailsTableFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_detailsTable = new QVTDetailsLineItemScrollView(m_detailsTableFrame);
    frameLayout->addWidget(m_detailsTable);
    connect(m_detailsTable->adjustDetailsView(), &QVTTransactionEditorAdjustDetailsView::didDragVertically, this,
            &QVTTransactionEditorFrameView::transactionEditorAdjustDetailsViewDidDragVertically);
    // These two fields live inside the table, but their edits are reported through the same
    // signals as those of the panel's own fields.
    connectField(m_detailsTable->suppressedLineItemDebitTextField());
    connectField(m_detailsTable->suppressedLineItemCreditTextField());

    m_distributionPopUp = popUp("distributionPopUp");
    // The numbers are item data, not positions: "Transfer" stands at index 1 with data 2.
    // popUpChosen passes the index, so a receiver has to look up the data from it.
    m_distributionPopUp->addItem(qvtLocalizedString(QStringLiteral("Cash")), 1);
    m_distributionPopUp->addItem(qvtLocalizedString(QStringLiteral("Transfer")), 2);
    m_distributionPopUp->addItem(qvtLocalizedString(QStringLiteral("Reinvest")), 3);
    m_currencyPopUp = popUp("currencyPopUp");

    m_categoryField = completingField("categoryField", m_completionSources[1]);
    m_memoField = textField("memoField", Qt::AlignLeft);

    m_revertButton = new QPushButton(qvtLocalizedString(QStringLiteral("Revert")), this);
    m_revertButton->setObjectName(QStringLiteral("revertButton"));
    connect(m_revertButton, &QPushButton::clicked, this, &QVTTransactionEditorFrameView::revertClicked);
    m_saveButton = new QPushButton(qvtLocalizedString(QStringLiteral("Save")), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefault(true);
    // Not in the fields' tab chain. A click gives them the focus (else the
    // editor's frame behind them would take it), so that the field left
    // knows the revert button, whose click throws its text away, from a
    // move to another place.
    m_revertButton->setFocusPolicy(Qt::ClickFocus);
    m_saveButton->setFocusPolicy(Qt::ClickFocus);
    connect(m_saveButton, &QPushButton::clicked, this, &QVTTransactionEditorFrameView::saveClicked);

    // Tabbing reads the first line left to right, then the second; hidden
    // and disabled controls drop out on their own.
    const QList<QWidget *> tabOrder = {m_dateField, m_transactionTypePopUp, m_payeeField, m_securitySymbolField,
                                       m_securityPriceField, m_securityCommissionField, m_securityIncomeField,
                                       m_debitField, m_creditField, m_transactionNumberField, m_categoryField,
                                       m_memoField, m_securitySharesOutField, m_exchangeRateField,
                                       m_securitySharesInField, m_transactionAmountField, m_distributionPopUp,
                                       m_currencyPopUp, m_detailsButton, m_detailsTable};
    // Each call puts one widget right after the one before it, so the pairs have to be set from
    // front to back: the 20 widgets take 19 calls.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // The action has no checked state of its own, so it asks for the opposite of what the helper
    // says: with the splits open it emits false.
    m_makeSplitTransactionAction = new QAction(qvtLocalizedString(QStringLiteral("Show Transaction Splits")), this);
    connect(m_makeSplitTransactionAction, &QAction::triggered, this,
            [this] { Q_EMIT detailsToggled(!m_helper.showDetails()); });
    // Its key works while a field of the editor has the focus, unless the
    // window's menus carry it (see showEvent).
    m_makeSplitTransactionAction->setShortcut(kSplitKey);
    m_makeSplitTransactionAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context above refers to the widgets an action was added to, so the key would
    // not work without this.
    addAction(m_makeSplitTransactionAction);
    m_addSplitItemAction = new QAction(qvtLocalizedString(QStringLiteral("Add Split")), this);
    connect(m_addSplitItemAction, &QAction::triggered, this, &QVTTransactionEditorFrameView::addSplitItemRequested);
    m_removeSplitItemAction = new QAction(qvtLocalizedString(QStringLiteral("Remove Split")), this);
    connect(m_removeSplitItemAction, &QAction::triggered, this,
            &QVTTransactionEditorFrameView::removeSplitItemRequested);

    // A formatter of decimal numbers up to 12 fraction digits.
    QVTFNumberFormatter rateFormatter;
    rateFormatter.setGeneratesDecimalNumbers(true);
    rateFormatter.setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
    rateFormatter.setMaximumFractionDigits(12);
    m_exchangeRateField->setFormatter(rateFormatter);
    m_exchangeRateField->setMinimumValue(mirvo::Decimal());

    // Maps frame names to controls for fieldText. Lookup is by exact text, so "currecnyFrame" has
    // to be spelled as it is here. The tool buttons, the save and revert buttons and the details
    // table have no entry.
    m_byFrameName = {
        {QStringLiteral("imageFrame"), m_imageView},
        {QStringLiteral("dateFrame"), m_dateField},
        {QStringLiteral("transactionNumberFrame"), m_transactionNumberField},
        {QStringLiteral("securityFrame"), m_securitySymbolField},
        {QStringLiteral("securityPriceFrame"), m_securityPriceField},
        {QStringLiteral("securityCommissionFrame"), m_securityCommissionField},
        {QStringLiteral("securityIncomeFrame"), m_securityIncomeField},
        {QStringLiteral("payeeFrame"), m_payeeField},
        {QStringLiteral("debitFrame"), m_debitField},
        {QStringLiteral("creditFrame"), m_creditField},
        {QStringLiteral("balanceFrame"), m_balanceField},
        {QStringLiteral("accountFrame"), m_accountField},
        {QStringLiteral("transactionAmountFrame"), m_transactionAmountField},
        {QStringLiteral("exchangeRateFrame"), m_exchangeRateField},
        {QStringLiteral("securitySharesOutFrame"), m_securitySharesOutField},
        {QStringLiteral("securitySharesInFrame"), m_securitySharesInField},
        {QStringLiteral("transactionTypeFrame"), m_transactionTypePopUp},
        {QStringLiteral("distributionFrame"), m_distributionPopUp},
        {QStringLiteral("currecnyFrame"), m_currencyPopUp},
        {QStringLiteral("categoryFrame"), m_categoryField},
        {QStringLiteral("memoFrame"), m_memoField},
    };
}

// textEdited reports typing but not setText, so filling the fields in showLineItem does not look
// like a user's edit. editingFinished comes with Return as well as with the loss of focus.
void QVTTransactionEditorFrameView::connectField(QLineEdit *field)
{
    connect(field, &QLineEdit::textEdited, this, [this, field](const QString &text) { Q_EMIT fieldTextEdited(field, text); });
    connect(field, &QLineEdit::editingFinished, this, [this, field] { Q_EMIT fieldEditingFinished(field); });
}

// activated is emitted for a choice by the user, even of the item already current, and not for
// setCurrentIndex, which showLineItem uses.
void QVTTransactionEditorFrameView::connectPopUp(QVTTransactionEditorPopUpButton *popUp)
{
    connect(popUp, &QComboBox::activated, this, [this, popUp](int index) { Q_EMIT popUpChosen(popUp, index); });
}

QVTTransactionEditorTextFieldCell *QVTTransactionEditorFrameView::suppressedLineItemDebitTextField() const
{
    return m_detailsTable->suppressedLineItemDebitTextField();
}

QVTTransactionEditorTextFieldCell *QVTTransactionEditorFrameView::suppressedLineItemCreditTextField() const
{
    return m_detailsTable->suppressedLineItemCreditTextField();
}

// layoutControls does not touch these two fields, so this setting survives a new layout.
void QVTTransactionEditorFrameView::setShowSuppressedLineItemDetails(bool show)
{
    suppressedLineItemDebitTextField()->setVisible(show);
    suppressedLineItemCreditTextField()->setVisible(show);
}

// The enum value is the index, and it has to name the source that makeControls gave to that field.
void QVTTransactionEditorFrameView::setCompletionProvider(CompletingField field, QVTCompletionProvider provider)
{
    m_completionSources[int(field)].setProvider(std::move(provider));
}

// Passing the current model again changes nothing, and a null model is accepted. The column sets
// are rebuilt at the end in both remaining cases, so they match what the table reports for its new
// model.
void QVTTransactionEditorFrameView::setDetailsModel(QAbstractItemModel *model)
{
    if (m_detailsModel == model)
        return;
    // Drops the connections from the old model to this panel; otherwise its later resets would go
    // on rebuilding the columns of a table that shows another model.
    if (m_detailsModel)
        disconnect(m_detailsModel, nullptr, this, nullptr);
    m_detailsModel = model;
    // Comes before the connections below: Qt runs direct slots in the order they were connected,
    // so whatever the table connects here runs before the rebuild reads its columns.
    m_detailsTable->setModel(model);
    if (model) {
        // New columns join the sets and the wanted set is shown again.
        auto rebuild = [this] {
            buildColumnSets();
            m_detailsTable->showColumns(m_showMultiCurrnecyDetails ? m_multiCurrencyTableCulumns
                                                                   : m_singleCurrencyTableColumns);
        };
        // Giving this as the context object ties the lambda to the panel, which is how the
        // disconnect above finds it when the model changes.
        connect(model, &QAbstractItemModel::modelReset, this, rebuild);
        connect(model, &QAbstractItemModel::columnsInserted, this, rebuild);
        connect(model, &QAbstractItemModel::columnsRemoved, this, rebuild);
    }
    buildColumnSets();
    m_detailsTable->showColumns(m_showMultiCurrnecyDetails ? m_multiCurrencyTableCulumns
                                                           : m_singleCurrencyTableColumns);
}

// Sorts the table's columns into both sets and keeps their order. "accountDebitAmount" goes to the
// single-currency set, "exchangeRate" to the multi-currency set, and a column in neither list to
// both.
void QVTTransactionEditorFrameView::buildColumnSets()
{
    // Without clearing, a rebuild after a model change would list the columns twice.
    m_singleCurrencyTableColumns.clear();
    m_multiCurrencyTableCulumns.clear();
    for (const QString &identifier : m_detailsTable->columnIdentifiers()) {
        if (!kSingleCurrencyOnlyColumns.contains(identifier))
            m_multiCurrencyTableCulumns.append(identifier);
        if (!kMultiCurrencyOnlyColumns.contains(identifier))
            m_singleCurrencyTableColumns.append(identifier);
    }
}

// Compares ordered lists, so the same columns in another order count as a change. The model
// handlers skip this check and call showColumns directly, because there the columns themselves may
// be new.
void QVTTransactionEditorFrameView::updateDetailsColumns()
{
    const QStringList &wanted = m_showMultiCurrnecyDetails ? m_multiCurrencyTableCulumns : m_singleCurrencyTableColumns;
    // An unchanged setting leaves the columns and their widths alone.
    if (m_detailsTable->visibleColumnIdentifiers() != wanted)
        m_detailsTable->showColumns(wanted);
}

// The price field takes a per-share formatter derived from the same one, so it changes together
// with the amounts. showLineItem calls this when the account has a currency; otherwise the
// previous formatters stay in place.
void QVTTransactionEditorFrameView::useAccountCurrencyFormatter(const QVTFNumberFormatter &formatter)
{
    for (QVTTransactionEditorTextFieldCell *field :
         {m_balanceField, m_debitField, m_creditField, m_securityCommissionField, m_securityIncomeField})
        field->setFormatter(formatter);
    m_securityPriceField->setFormatter(qvtSecurityPricePerShareFormatter(formatter));
}

// showLineItem renews the account's formatters but not this one, so whoever shows a transaction in
// another currency has to set it.
void QVTTransactionEditorFrameView::useTransactionCurrencyFormatter(const QVTFNumberFormatter &formatter)
{
    m_transactionAmountField->setFormatter(formatter);
}

// Read each time an animation is made. With Control held, a move takes 5000 ms instead of 250.
int QVTTransactionEditorFrameView::animationDuration()
{
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier ? kSlowAnimationMs : kDefaultAnimationMs;
}

bool QVTTransactionEditorFrameView::isAnimating() const
{
    return m_animations->state() == QAbstractAnimation::Running;
}

// Adds a move to the group but does not start it; the caller starts the group once all its moves
// are in. A widget already at its target adds none, so the group can stay empty.
void QVTTransactionEditorFrameView::place(QWidget *widget, const QRectF &frame, bool animated)
{
    const QRect target = pixelRect(frame);
    if (!animated || widget->geometry() == target) {
        widget->setGeometry(target);
        return;
    }
    auto *move = new QPropertyAnimation(widget, "geometry");
    move->setDuration(animationDuration());
    move->setStartValue(widget->geometry());
    move->setEndValue(target);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    // The group takes ownership of the move, and its clear() deletes it at the next layout.
    m_animations->addAnimation(move);
}

// To be called after a change to the helper; the helper's width is used as it stands.
void QVTTransactionEditorFrameView::relayout(bool animated)
{
    layoutControls(animated);
}

// Carries the helper's state over to the controls in a set order: finish old moves, place the row
// fields, place hidden buttons, set visibility, then place the parts that may move animated. Just
// the category, the memo, the two buttons and the details table can glide; the rest jumps to its
// place even when animated is true.
void QVTTransactionEditorFrameView::layoutControls(bool animated)
{
    // A layout starts from where things are now; a move still running ends
    // at its target first, so nothing is left between two layouts.
    if (isAnimating())
        m_animations->setCurrentTime(m_animations->totalDuration());
    m_animations->stop();
    // Old moves left in the group would be replayed by the next start.
    m_animations->clear();

    const QVTTransactionEditorLayoutHelper &helper = m_helper;
    const int style = helper.editorLayoutStyle();

    const QRectF imageFrame = helper.imageFrame();
    // With icons the picture is inset by 4 pixels on each side, so a 40 by 40 frame leaves 32 by
    // 32. Without them just the left edge moves in, by 2 pixels.
    if (helper.showTransactionIcons())
        m_imageView->setGeometry(pixelRect(imageFrame.adjusted(4, 4, -4, -4)));
    else
        m_imageView->setGeometry(pixelRect(imageFrame.adjusted(2, 0, 0, 0)));

    // The row's own fields never move animated: they sit over the row.
    m_dateField->setGeometry(pixelRect(helper.dateFrame()));
    m_transactionNumberField->setGeometry(pixelRect(helper.transactionNumberFrame()));
    m_securitySymbolField->setGeometry(pixelRect(helper.securityFrame()));
    m_securityPriceField->setGeometry(pixelRect(helper.securityPriceFrame()));
    m_securityCommissionField->setGeometry(pixelRect(helper.securityCommissionFrame()));
    m_securityIncomeField->setGeometry(pixelRect(helper.securityIncomeFrame()));
    m_payeeField->setGeometry(pixelRect(helper.payeeFrame()));
    m_debitField->setGeometry(pixelRect(helper.debitFrame()));
    m_creditField->setGeometry(pixelRect(helper.creditFrame()));
    m_balanceField->setGeometry(pixelRect(readOnlyFieldFrame(helper.balanceFrame())));
    m_balanceField->setHidden(!helper.showRunningBalance());
    m_accountField->setGeometry(pixelRect(readOnlyFieldFrame(helper.accountFrame())));
    m_accountField->setHidden(!helper.showAccount());
    m_transactionAmountField->setGeometry(pixelRect(helper.transactionAmountFrame()));
    m_exchangeRateField->setGeometry(pixelRect(helper.exchangeRateFrame()));
    m_clearedButton->setGeometry(pixelRect(helper.clearedFrame()));
    m_transactionTypePopUp->setGeometry(pixelRect(helper.transactionTypeFrame()));
    m_detailsButton->setGeometry(pixelRect(helper.lineItemsDisclosureFrame()));
    m_distributionPopUp->setGeometry(pixelRect(helper.distributionFrame()));
    m_currencyPopUp->setGeometry(pixelRect(helper.currecnyFrame()));
    m_securitySharesOutField->setGeometry(pixelRect(helper.securitySharesOutFrame()));
    m_securitySharesInField->setGeometry(pixelRect(helper.securitySharesInFrame()));

    // A button the move reveals shows up in place, not sliding in from
    // where it was last shown.
    if (m_saveButton->isHidden())
        m_saveButton->setGeometry(pixelRect(helper.commitButtonFrame()));
    if (m_revertButton->isHidden())
        m_revertButton->setGeometry(pixelRect(helper.revertButtonFrame()));

    // Qt moves no hidden state: controls show and hide at once, frames move.
    const std::pair<QWidget *, bool> shown[] = {
        {m_transactionNumberField, style != QVTLayoutStyleInvestment},
        {m_payeeField, style != QVTLayoutStyleInvestment},
        {m_securitySymbolField, style == QVTLayoutStyleInvestment},
        {m_securityPriceField, style == QVTLayoutStyleInvestment},
        {m_securityCommissionField, helper.showSecurityCommission()},
        {m_securityIncomeField, helper.showSecurityIncome()},
        {m_securitySharesOutField, style == QVTLayoutStyleInvestment},
        {m_securitySharesInField, style == QVTLayoutStyleInvestment},
        {m_transactionAmountField, style == QVTLayoutStyleForeignCurrency},
        {m_exchangeRateField, style == QVTLayoutStyleForeignCurrency},
        {m_distributionPopUp, helper.showDistributionControlls()},
        {m_currencyPopUp, helper.showCurrencyControlls()},
        {m_saveButton, helper.showEditingControlls()},
        {m_revertButton, helper.showEditingControlls()},
        {m_detailsTableFrame, helper.showDetails()},
    };
    for (const auto &[widget, visible] : shown)
        widget->setVisible(visible);

    place(m_categoryField, helper.categoryFrame(), animated);
    place(m_memoField, helper.memoFrame(), animated);
    place(m_saveButton, helper.commitButtonFrame(), animated);
    place(m_revertButton, helper.revertButtonFrame(), animated);
    place(m_detailsTableFrame, helper.lineItemTableFrame(), animated);
    // The two buttons depend on two things: the helper decides whether they show, m_dirty whether
    // they can be used. keyPressEvent tests both before it lets a key stand in for a click.
    m_saveButton->setEnabled(m_dirty);
    m_revertButton->setEnabled(m_dirty);
    m_detailsButton->setChecked(helper.showDetails());
    m_detailsButton->setArrowType(helper.showDetails() ? Qt::DownArrow : Qt::RightArrow);

    updateDetailsColumns();
    validateSplitActions();

    // With every frame already at its target there is nothing to run, and isAnimating stays false.
    if (animated && m_animations->animationCount() > 0)
        m_animations->start();
}

// Gives the panel a new frame and lays its controls out for that width, either at once or in one
// shared animation.
void QVTTransactionEditorFrameView::resizeFrame(const QRect &frame, bool animated)
{
    if (!animated) {
        // A move still running would go on setting the panel's geometry and undo the frame set
        // below, so it is ended first.
        if (isAnimating())
            m_animations->setCurrentTime(m_animations->totalDuration());
        m_animations->stop();
        setGeometry(frame);
        // Not left to resizeEvent, which ignores a resize that keeps the width and which Qt puts
        // off while the widget is hidden.
        m_helper.setEditorWidth(frame.width());
        layoutControls(false);
        return;
    }
    // The panel and its controls move in one group, so they arrive together.
    m_helper.setEditorWidth(frame.width());
    layoutControls(true);
    if (geometry() != frame) {
        // layoutControls may have started the group already. It is stopped, given the panel's own
        // move and started again from the beginning, so all moves begin and end together. If no
        // control had to move, the panel's move runs alone.
        m_animations->stop();
        auto *move = new QPropertyAnimation(this, "geometry");
        move->setDuration(animationDuration());
        move->setStartValue(geometry());
        move->setEndValue(frame);
        move->setEasingCurve(QEasingCurve::InOutQuad);
        m_animations->addAnimation(move);
        m_animations->start();
    }
}

// Adds the drag to the extra height, so 30 and a dy of 5 ask the helper for 35. Nothing is laid
// out here; the signal leaves the resize to its receiver.
void QVTTransactionEditorFrameView::transactionEditorAdjustDetailsViewDidDragVertically(double dy)
{
    m_helper.setLineItemTableExtraHeight(m_helper.lineItemTableExtraHeight() + dy);
    Q_EMIT resizeDetailsDisplayRequested(false);
}

// The functions are kept and asked again at each validation, so their answers may change over
// time. An empty one counts as "no". Whatever they capture has to stay valid until they are
// replaced or the panel is gone.
void QVTTransactionEditorFrameView::setSplitItemQueries(std::function<bool()> canAddSplitItem,
                                                        std::function<bool()> canRemoveSplitItem)
{
    m_canAddSplitItem = std::move(canAddSplitItem);
    m_canRemoveSplitItem = std::move(canRemoveSplitItem);
    validateSplitActions();
}

// Renews the title and enabled state of the three actions. A command is usable when something is
// connected to its signal, and adding or removing also needs open splits and a "yes" from its
// query. Runs with each layout, before the context menu and when the command is validated by name.
void QVTTransactionEditorFrameView::validateSplitActions()
{
    const bool open = m_helper.showDetails();
    // The title tells what the command will do, enabled or not.
    m_makeSplitTransactionAction->setText(open ? qvtLocalizedString(QStringLiteral("Hide Transaction Splits"))
                                               : qvtLocalizedString(QStringLiteral("Show Transaction Splits")));
    m_makeSplitTransactionAction->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&QVTTransactionEditorFrameView::detailsToggled)));
    // The order of the tests matters: calling an empty std::function throws, so it is tested
    // before the call, and with the splits closed the query is not asked at all.
    m_addSplitItemAction->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&QVTTransactionEditorFrameView::addSplitItemRequested))
                                     && open && m_canAddSplitItem && m_canAddSplitItem());
    m_removeSplitItemAction->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&QVTTransactionEditorFrameView::removeSplitItemRequested))
                                        && open && m_canRemoveSplitItem && m_canRemoveSplitItem());
}

// Draws in fractions of the button's size, so the same shape fits any size. Each side is raised to
// at least 16 pixels on its own: 28 by 10 becomes 28 by 16.
QImage QVTTransactionEditorFrameView::attachmentEditorButtonImage(const QSize &size)
{
    // A paperclip on a small raised button: what a double click opens.
    QImage image(size.expandedTo(QSize(16, 16)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF button = QRectF(image.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient face(button.topLeft(), button.bottomLeft());
    face.setColorAt(0, QColor(0xfb, 0xfb, 0xfb));
    face.setColorAt(1, QColor(0xd9, 0xd9, 0xd9));
    painter.setPen(QPen(QColor(0x8c, 0x8c, 0x8c), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(button, 3, 3);
    const qreal w = button.width();
    const qreal h = button.height();
    const QPointF o = button.topLeft();
    QPainterPath clip;
    // One unbroken stroke: down the right leg, round the bottom, up the left leg, round the
    // smaller top and down the inner leg. Negative sweeps run clockwise in Qt. The bottom arc's
    // box spans 0.58 to 0.82 of the height, so its middle, 0.70, meets the end of the right leg.
    clip.moveTo(o + QPointF(w * 0.62, h * 0.30));
    clip.lineTo(o + QPointF(w * 0.62, h * 0.70));
    clip.arcTo(QRectF(o + QPointF(w * 0.38, h * 0.58), QSizeF(w * 0.24, h * 0.24)), 0, -180);
    clip.lineTo(o + QPointF(w * 0.38, h * 0.25));
    clip.arcTo(QRectF(o + QPointF(w * 0.38, h * 0.15), QSizeF(w * 0.16, h * 0.18)), 180, -180);
    clip.lineTo(o + QPointF(w * 0.54, h * 0.66));
    painter.setBrush(Qt::NoBrush);
    // The line grows with the button but not below 1.2: an image 28 wide has a button of 25 and a
    // pen of about 1.39, one 16 wide a button of 13, where 13 / 18 gives way to 1.2.
    painter.setPen(QPen(QColor(0x50, 0x50, 0x58), std::max<qreal>(1.2, w / 18)));
    painter.drawPath(clip);
    return image;
}

void QVTTransactionEditorFrameView::showPicture(const QVTLineItem &lineItem)
{
    // The row's picture stays while its row is selected; without pictures
    // (or before one is chosen) the button that a double click opens.
    const QSize room = m_imageView->size().boundedTo(QSize(39, 39));
    QImage picture = m_helper.showTransactionIcons() ? QVTLineItemFeatureDisplay::displayImage(lineItem) : QImage();
    const bool isButton = picture.isNull();
    // A picture keeps its proportions: 200 by 100 in a room of 32 by 32 becomes 32 by 16. With an
    // empty room it stays unscaled, since scaling to an empty size would give a null image.
    if (isButton)
        picture = attachmentEditorButtonImage(m_helper.showTransactionIcons() ? QSize(28, 28) : QSize(16, 16));
    else if (room.isValid() && !room.isEmpty())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_imageView->setPixmap(QPixmap::fromImage(picture));
    // Records whether the button or a real picture is showing, which the pixmap alone does not
    // tell. The name is empty for a picture.
    m_imageView->setProperty("imageName", isButton ? QStringLiteral("attachement_editor_button") : QString());
    m_imageView->setToolTip(tr("Double-click to attach a file or a picture to this transaction."));
}

// Fills the controls from the line item but leaves the text of the fields in keep alone, so an
// edit in progress can survive a refresh. The balance, price, commission and income fields are not
// filled here, and just the branch without a transaction clears them.
void QVTTransactionEditorFrameView::showLineItem(const QVTLineItem *lineItem, const QSet<const QLineEdit *> &keep)
{
    const auto show = [&keep](QLineEdit *field, const QString &text) {
        if (!keep.contains(field))
            field->setText(text);
    };
    const auto showDecimal = [&keep](QVTTransactionEditorTextFieldCell *field, const auto &value) {
        if (!keep.contains(field))
            field->setDecimalValue(value);
    };
    // findChildren searches the whole tree, so line edits nested in other child widgets are
    // cleared too when there is nothing to show.
    const QList<QLineEdit *> fields = findChildren<QLineEdit *>();
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    if (!lineItem || !transaction) {
        for (QLineEdit *field : fields)
            show(field, QString());
        m_transactionTypePopUp->setCurrentIndex(-1);
        return;
    }
    mirvo::DateFormatter dates;
    dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    const QVTTransactionType *type = transaction->transactionType();
    const std::optional<qint64> number = transaction->checkNumber();
    // Set before the fields are filled, so that the debit and credit texts from amountText and the
    // fields' own formatters use the same currency.
    if (const QVTCurrency *currency = lineItem->accountCurrency())
        useAccountCurrencyFormatter(currency->currencyFormatter());

    show(m_dateField, transaction->date().isValid() ? dates.format(transaction->date()) : QString());
    const QString typeName = type ? type->localizedName() : QString();
    // A type missing from the list is appended, so that it can be shown, and is found there the
    // next time. Without a match an empty name adds nothing and leaves index -1, which selects no
    // item.
    int typeIndex = m_transactionTypePopUp->findText(typeName);
    if (typeIndex < 0 && !typeName.isEmpty()) {
        m_transactionTypePopUp->addItem(typeName);
        typeIndex = m_transactionTypePopUp->count() - 1;
    }
    m_transactionTypePopUp->setCurrentIndex(typeIndex);
    show(m_payeeField, transaction->title());
    show(m_debitField, amountText(*lineItem, QVTLineItemFeatureDisplay::accountDebitAmount(*lineItem)));
    show(m_creditField, amountText(*lineItem, QVTLineItemFeatureDisplay::accountCreditAmount(*lineItem)));
    // No number leaves the field empty, while a number of 0 is shown as "0".
    show(m_transactionNumberField, number ? QString::number(*number) : QString());
    show(m_categoryField, QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*lineItem));
    show(m_memoField, transaction->note());
    show(m_securitySymbolField, QVTLineItemFeatureDisplay::securitySymbol(*lineItem));
    show(m_accountField, QVTLineItemFeatureDisplay::fullyQualifiedAccountDisplayName(*lineItem));
    showDecimal(m_securitySharesInField, QVTLineItemFeatureDisplay::securitySharesIn(*lineItem));
    showDecimal(m_securitySharesOutField, QVTLineItemFeatureDisplay::securitySharesOut(*lineItem));
    showDecimal(m_exchangeRateField, QVTLineItemFeatureDisplay::accountExchangeRate(*lineItem));
    showDecimal(m_transactionAmountField, QVTLineItemFeatureDisplay::transactionExchangeAmount(*lineItem));
    showPicture(*lineItem);
}

// Returns the text of the control that stands in the named frame. An unknown name gives a null
// control, which fails each cast and ends in an empty string. The image label holds a pixmap, so
// its text is empty as well.
QString QVTTransactionEditorFrameView::fieldText(const QString &frameName) const
{
    QWidget *control = m_byFrameName.value(frameName);
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    if (auto *popUp = qobject_cast<QComboBox *>(control))
        return popUp->currentText();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return QString();
}

void QVTTransactionEditorFrameView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a new width moves anything; an animated resize has laid out for
    // its end already.
    if (isAnimating() || width() == m_helper.editorWidth())
        return;
    m_helper.setEditorWidth(width());
    layoutControls(false);
}

void QVTTransactionEditorFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    QLinearGradient background(bounds.topLeft(), bounds.bottomLeft());
    background.setColorAt(0, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    background.setColorAt(1, QColor::fromRgbF(0.82f, 0.82f, 0.82f));
    // Covers every pixel, as the opaque paint attribute set in the constructor demands.
    painter.fillRect(bounds, background);
    painter.setPen(QPen(QColor::fromRgbF(0.7f, 0.7f, 0.7f), 1));
    // The half-pixel inset centres the one-pixel line on the outermost pixels, so none of it falls
    // outside the widget.
    painter.drawRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5));
    if (showsTheKeyFocus())
        QVTMKeyFocusRing::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), palette());
}

// Decides whether paintEvent draws the ring. With the focus in one of the panel's own fields,
// hasFocus is false here, so the panel itself shows none.
bool QVTTransactionEditorFrameView::showsTheKeyFocus() const
{
    if (hasFocus())
        return true;
    // Over a row of the register (a child of its viewport) the panel is that
    // row: while the register has the keys, they are on it.
    const QWidget *viewport = parentWidget();
    // The register is two steps up: the panel's parent is the viewport, and the viewport's parent
    // the item view. Under another kind of parent the cast gives null and the answer is false.
    const auto *rows = viewport ? qobject_cast<const QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return rows && rows->hasFocus();
}

// Walks the window's focus chain from the focused field, or from the panel itself if the focus is
// elsewhere, and stops after one full round. In the investment layout, Tab from the type pop-up
// passes the hidden payee and lands on the security symbol.
bool QVTTransactionEditorFrameView::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    QWidget *start = focus && isAncestorOf(focus) ? focus : this;
    // Hidden and disabled controls drop out, so each layout tabs through
    // the fields it shows; past the last field (before the first) Tab goes
    // on to the window's next control, as everywhere else.
    for (QWidget *candidate = next ? start->nextInFocusChain() : start->previousInFocusChain(); candidate != start;
         candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain()) {
        // Tested before the ancestor check, so an unusable control outside the panel is passed
        // over, and the walk ends at the first outside control that Tab could really reach. The
        // save and revert buttons accept clicks only and are skipped here.
        if (!(candidate->focusPolicy() & Qt::TabFocus) || !candidate->isVisible() || !candidate->isEnabled())
            continue;
        if (!isAncestorOf(candidate))
            break;
        // The tab reasons make a line edit select its text on arrival, as with Qt's own tabbing.
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

// Keys arrive here when the panel has the focus or when the focused child ignored them, since Qt
// passes ignored key events on to the parent.
void QVTTransactionEditorFrameView::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier comes with keypad Enter and, on some platforms, with the arrow keys.
    // Other modifiers, such as Shift with Up, go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Up) {
            Q_EMIT moveUpRequested();
            return;
        }
        if (event->key() == Qt::Key_Down) {
            Q_EMIT moveDownRequested();
            return;
        }
        // Return and Escape are the save and revert buttons' keys, as in
        // any register; a field that uses them itself never lets them
        // through to here.
        const auto usable = [](const QPushButton *button) { return !button->isHidden() && button->isEnabled(); };
        // If the button cannot be used, the key falls through to the base class, so that a parent
        // can still handle it.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && usable(m_saveButton)) {
            Q_EMIT saveClicked();
            return;
        }
        if (event->key() == Qt::Key_Escape && usable(m_revertButton)) {
            Q_EMIT revertClicked();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Taking the focus ends the editing of a field. The position is remembered for the left button
// alone, so another button also cancels a drag that was about to begin. Accepting the event keeps
// it from going on to the parent widget.
void QVTTransactionEditorFrameView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_dragPressPosition = event->button() == Qt::LeftButton ? std::optional<QPoint>(event->position().toPoint())
                                                           : std::nullopt;
    event->accept();
}

void QVTTransactionEditorFrameView::mouseMoveEvent(QMouseEvent *event)
{
    // A drag replaces the clipboard: a click that wobbles a pixel must not.
    if (!(event->buttons() & Qt::LeftButton) || !m_dragPressPosition)
        return;
    // The distance is the horizontal plus the vertical movement. With a start distance of 10, a
    // move of 6 and 3 is still a click, and one of 6 and 4 begins the drag.
    if ((event->position().toPoint() - *m_dragPressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the emit, so one press gives one drag, even if the receiver runs a drag loop
    // of its own that brings more moves here.
    m_dragPressPosition.reset();
    Q_EMIT mouseDragged(event);
}

void QVTTransactionEditorFrameView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The ring is drawn in paintEvent, so gaining or losing the focus has to ask for a repaint.
    update();
}

void QVTTransactionEditorFrameView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void QVTTransactionEditorFrameView::contextMenuEvent(QContextMenuEvent *event)
{
    // The queries' answers and the connected signals may have changed since the last layout, so
    // the actions are checked again just before they are shown.
    validateSplitActions();
    // The menu lives until exec returns. It refers to the actions but does not own them; they
    // belong to the panel and outlast it.
    QMenu menu(this);
    menu.addAction(m_makeSplitTransactionAction);
    menu.addAction(m_addSplitItemAction);
    menu.addAction(m_removeSplitItemAction);
    menu.exec(event->globalPos());
}

// The split command is answered by the panel itself, and other names are passed to m_editCommands
// if it is set. The three methods below divide the names in the same way.
bool QVTTransactionEditorFrameView::respondsToAction(const QString &action) const
{
    return action == kMakeSplitTransactionAction || (m_editCommands && m_editCommands->respondsToAction(action));
}

bool QVTTransactionEditorFrameView::validateAction(const QString &action, bool toolbar)
{
    if (action == kMakeSplitTransactionAction) {
        // Also renews the title, so updateItemForAction copies the right one when it is called
        // after validation.
        validateSplitActions();
        return m_makeSplitTransactionAction->isEnabled();
    }
    return m_editCommands && m_editCommands->validateAction(action, toolbar);
}

// Triggering the action takes the same path as its shortcut and menu item, ending in
// detailsToggled. The sender matters just to the forwarded commands.
void QVTTransactionEditorFrameView::performAction(const QString &action, QObject *sender)
{
    if (action == kMakeSplitTransactionAction)
        m_makeSplitTransactionAction->trigger();
    else if (m_editCommands)
        m_editCommands->performAction(action, sender);
}

void QVTTransactionEditorFrameView::updateItemForAction(const QString &action, QAction *item)
{
    if (action == kMakeSplitTransactionAction)
        item->setText(m_makeSplitTransactionAction->text());
    else if (m_editCommands)
        m_editCommands->updateItemForAction(action, item);
}

// Checked at each showing, because the panel may by then be in another window or the menus may
// have changed.
void QVTTransactionEditorFrameView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Two shortcuts of one key in a window cancel each other out: where the
    // window's menus carry the split command, its item has the key.
    bool menusCarryIt = false;
    // A window that is not a main window, or has no menu widget, carries no such item. The search
    // is recursive, so it includes actions owned by menus below the menu bar.
    if (const auto *main = qobject_cast<const QMainWindow *>(window()); main && main->menuWidget())
        for (const QAction *item : main->menuWidget()->findChildren<QAction *>())
            menusCarryIt = menusCarryIt || (item != m_makeSplitTransactionAction && item->shortcut() == kSplitKey);
    // Set in both cases, so the panel gets its key back when it is next shown where no menu has
    // it.
    m_makeSplitTransactionAction->setShortcut(menusCarryIt ? QKeySequence() : kSplitKey);
}
