#include "QVTAssistantWindowController.h"

#include "completion/QVTAutoCompleteTextFieldCell.h"
#include "support/QVTMKeyViewLoop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <QVariantAnimation>
#include <QVBoxLayout>

QVTAssistantWindowController::QVTAssistantWindowController(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QVTAssistantWindow"));
    setWindowModality(Qt::WindowModal);
    resize(620, 440);

    m_pages = new QStackedLayout(this);
    m_normalContent = new QWidget;
    auto *normal = new QVBoxLayout(m_normalContent);
    auto *top = new QHBoxLayout;
    m_iconView = new QLabel;
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView->setPixmap(style()->standardIcon(QStyle::SP_FileDialogNewFolder).pixmap(64, 64));
    m_iconView->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_iconView->setFixedWidth(88);
    m_iconView->hide();
    m_mainContentBox = new QWidget;
    m_mainContentBox->setObjectName(QStringLiteral("mainContextBox"));
    m_mainContentBox->setLayout(new QVBoxLayout);
    m_mainContentBox->layout()->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_iconView);
    top->addWidget(m_mainContentBox, 1);
    normal->addLayout(top, 1);
    m_bottomBarBox = new QWidget;
    m_bottomBarBox->setObjectName(QStringLiteral("bottomBarBox"));
    m_bottomBarBox->setLayout(new QVBoxLayout);
    m_bottomBarBox->layout()->setContentsMargins(0, 0, 0, 0);
    normal->addWidget(m_bottomBarBox);
    m_fullWindowBox = new QWidget;
    m_fullWindowBox->setLayout(new QVBoxLayout);
    m_fullWindowBox->layout()->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_normalContent);
    m_pages->addWidget(m_fullWindowBox);

    connect(this, &QDialog::finished, this, [this](int result) {
        if (m_ended)
            return;
        m_ended = true;
        if (m_didEnd)
            m_didEnd(*this, result);
    });
}

QVTAssistantWindowController::~QVTAssistantWindowController()
{
    // Steps go before the boxes that show their views.
    while (!m_viewControllers.empty())
        m_viewControllers.pop_back();
}

void QVTAssistantWindowController::beginSheetModalForWindow(QWidget *window, DidEnd didEnd)
{
    m_didEnd = std::move(didEnd);
    m_ended = false;
    if (window && parentWidget() != window)
        setParent(window, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    open();
    centreOverParentWindow();
    // Once laid out at its width.
    QTimer::singleShot(0, this, &QVTAssistantWindowController::growToWrappedTexts);
    // Again once the window system has placed it by its own rule.
    QTimer::singleShot(0, this, &QVTAssistantWindowController::centreOverParentWindow);
}

void QVTAssistantWindowController::centreOverParentWindow()
{
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    // Never above the window's own top edge, where a sheet would hide its title.
    frame.moveTop(std::max(frame.top(), owner->frameGeometry().top()));
    move(frame.topLeft());
}

QList<QVTAssistantViewController *> QVTAssistantWindowController::viewControllers() const
{
    QList<QVTAssistantViewController *> steps;
    for (const auto &step : m_viewControllers)
        steps.append(step.get());
    return steps;
}

QVTAssistantViewController *QVTAssistantWindowController::currentViewController() const
{
    return m_viewControllers.empty() ? nullptr : m_viewControllers.back().get();
}

void QVTAssistantWindowController::pushViewController(std::unique_ptr<QVTAssistantViewController> step)
{
    if (!step)
        return;
    if (QVTAssistantViewController *current = currentViewController(); current && !current->commitEditing())
        return;
    step->assistantWindowControllerWillLoadView(*this);
    setupViewsForViewController(*step);
    m_viewControllers.push_back(std::move(step));
}

void QVTAssistantWindowController::popViewController()
{
    if (m_viewControllers.size() < 2)
        return; // the first step stays: there is nothing to go back to
    std::unique_ptr<QVTAssistantViewController> removed = std::move(m_viewControllers.back());
    m_viewControllers.pop_back();
    removed->discardEditing();
    QVTAssistantViewController &shown = *m_viewControllers.back();
    shown.assistantWindowControllerWillRemoveView(*this);
    setupViewsForViewController(shown);
    // The removed step may be inside one of its own slots (its Back button).
    QTimer::singleShot(0, this, [step = std::shared_ptr<QVTAssistantViewController>(std::move(removed))] {});
}

void QVTAssistantWindowController::placeView(QWidget *box, QWidget *view)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
        }
        delete item;
    }
    if (view) {
        layout->addWidget(view);
        view->show();
    }
}

void QVTAssistantWindowController::setupViewsForViewController(QVTAssistantViewController &step)
{
    if (step.viewUsesFullWindowForAssistantWindowController(*this)) {
        placeView(m_mainContentBox, nullptr);
        placeView(m_bottomBarBox, nullptr);
        // Only the normal content's size is kept: two full-window steps in
        // a row come back to the size before the first.
        if (m_pages->currentWidget() != m_fullWindowBox)
            m_previousContentSize = size();
        QWidget *view = step.fullWindowViewForAssistantWindowController(*this);
        placeView(m_fullWindowBox, view);
        m_pages->setCurrentWidget(m_fullWindowBox);
        if (view && view->sizeHint().isValid())
            resizeAnimated(size().expandedTo(view->sizeHint()));
        if (view)
            view->setFocus(Qt::TabFocusReason);
        return;
    }
    const bool wantsIcon = step.viewWantsIconForAssistantWindowController(*this);
    if (wantsIcon) {
        if (m_iconView->isHidden())
            QTimer::singleShot(200, this, [this] { showIconView(); });
    } else {
        m_iconView->hide();
    }
    if (m_pages->currentWidget() == m_fullWindowBox) {
        placeView(m_fullWindowBox, nullptr);
        m_pages->setCurrentWidget(m_normalContent);
        if (m_previousContentSize.isValid())
            resizeAnimated(m_previousContentSize);
        m_previousContentSize = QSize();
    }
    QWidget *main = step.mainViewForAssistantWindowController(*this);
    placeView(m_mainContentBox, main);
    placeView(m_bottomBarBox, step.bottomButtonBarViewForAssistantWindowController(*this));
    makeStepDefaultButtonTheWindows();
    // The step's first field takes the keys; a step that names its own
    // focus (a proxy) keeps it.
    const QList<QWidget *> fields = main && !main->focusProxy() ? QVTMKeyViewLoop::keyViews(main) : QList<QWidget *>();
    const auto first = std::find_if(fields.begin(), fields.end(), [](const QWidget *field) {
        return field->isVisibleTo(field->window()) && field->isEnabled();
    });
    if (first != fields.end())
        (*first)->setFocus(Qt::TabFocusReason);
    else if (main)
        main->setFocus(Qt::TabFocusReason);
    if (isVisible())
        QTimer::singleShot(0, this, &QVTAssistantWindowController::growToWrappedTexts);
}

void QVTAssistantWindowController::makeStepDefaultButtonTheWindows()
{
    // A step makes its forward button the default before the button is in
    // this window, so the window does not know it as its own: the first
    // focused button to lose the keys (Down from the forward button) would
    // leave it without one, and Return in a field would do nothing. Named
    // again here, Return goes forward from any field; a focused button
    // takes Return itself, as in every dialog.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isVisibleTo(this)) {
            // Named anew: naming the default it already is tells no dialog.
            button->setDefault(false);
            button->setDefault(true);
        }
    }
}

void QVTAssistantWindowController::growToWrappedTexts()
{
    // A step's wrapped texts need their height at the window's width (more
    // lines at a larger font): the window grows to it rather than cutting
    // their last lines.
    if (m_frameAnimation && m_frameAnimation->state() == QAbstractAnimation::Running)
        return;
    if (const int tall = heightForWidth(width()); tall > height())
        resize(width(), tall);
}

void QVTAssistantWindowController::resizeAnimated(const QSize &target)
{
    if (m_frameAnimation)
        m_frameAnimation->stop();
    if (!isVisible() || target == size()) {
        resize(target);
        return;
    }
    if (!m_frameAnimation) {
        m_frameAnimation = new QVariantAnimation(this);
        m_frameAnimation->setDuration(200);
        m_frameAnimation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_frameAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { resize(value.toSize()); });
    }
    m_frameAnimation->setStartValue(size());
    m_frameAnimation->setEndValue(target);
    m_frameAnimation->start();
}

QVTAutoCompleteTextView *QVTAssistantWindowController::windowWillReturnFieldEditor(QObject *client)
{
    if (auto *table = qobject_cast<QAbstractItemView *>(client)) {
        const QModelIndex current = table->currentIndex();
        auto *cell = qobject_cast<QVTAutoCompleteTextFieldCell *>(
            current.isValid() ? table->itemDelegateForIndex(current) : table->itemDelegate());
        return cell ? cell->autoCompleteTextView() : nullptr;
    }
    if (client) {
        auto *cell = qobject_cast<QVTAutoCompleteTextFieldCell *>(
            client->property(kAutoCompleteCellProperty).value<QObject *>());
        return cell ? cell->autoCompleteTextView() : nullptr;
    }
    return nullptr;
}

void QVTAssistantWindowController::showIconView()
{
    QVTAssistantViewController *current = currentViewController();
    if (current && !current->viewUsesFullWindowForAssistantWindowController(*this)
        && current->viewWantsIconForAssistantWindowController(*this))
        m_iconView->show();
}

bool QVTAssistantWindowController::iconShown() const
{
    return m_iconView->isVisibleTo(this) && m_pages->currentWidget() == m_normalContent;
}

bool QVTAssistantWindowController::showingFullWindowView() const
{
    return m_pages->currentWidget() == m_fullWindowBox;
}

void QVTAssistantWindowController::done()
{
    QDialog::done(1);
}

void QVTAssistantWindowController::cancel()
{
    QVTAssistantViewController *current = currentViewController();
    if (current && !current->viewCanCancelForAssistantWindowController(*this)) {
        QApplication::beep();
        return;
    }
    QDialog::done(0);
}

void QVTAssistantWindowController::reject()
{
    if (QVTAssistantViewController *current = currentViewController();
        current && current->dismissAssistantWindowController(*this))
        return;
    cancel();
}
