#pragma once

#include "QVTAccountAspectViewController.h"
#include "QVTCoverFlowControllerDelegate.h"
#include "QVTCoverFlowView.h"
#include "QVTXYGraphContainerView.h"
#include "QVTXYGraphContainerViewDataSource.h"

#include <QPointer>

class QSlider;

namespace mirvo {
class UserDefaults;
}

// The account's visible line items as a row of cards to flip through, a
// slider under them and a graph of the running balance below. It shows
// and deletes, and edits nothing: commands that act on operational line
// items find none here, and a new transaction simply shows up as a card.
//
// The selection is one card, remembered by its index in the visible line
// items; the slider's value is that index plus one.
class QVTTransactionCoverFlowViewController : public QVTAccountAspectViewController,
                                              public QVTCoverFlowControllerDelegate,
                                              public QVTXYGraphContainerViewDataSource
{
public:
    QVTTransactionCoverFlowViewController();
    ~QVTTransactionCoverFlowViewController() override;

    // Made with the view; null before it and after releaseViews.
    QVTCoverFlowController *coverFlowController() const;
    QVTCoverFlowView *coverFlowView() const { return m_coverFlowView; }
    CoverFlowXYGraph *graphView() const;
    QSlider *selectedCoverItemSlider() const;

    // The index the cover flow reported last; 0 at first.
    qsizetype selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(qsizetype index) { m_selectedIndex = index; }

    // The defaults that hold the delete warning's switch; the application's
    // unless set. Not owned.
    mirvo::UserDefaults &userDefaults() const;
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_userDefaults = defaults; }

    // The cards, then the graph, asked again.
    void refreshCoverFlow();
    // The slider moved: the cards follow it.
    void sliderChanged();
    // Deletes the selected card's transaction (with its transfers), after
    // the shared delete warning when it is on; then saves the document.
    void deleteLineItem();
    // The deletion without the warning; errors are presented.
    void doDelete();

    // The aspect.
    void releaseViews() override;
    void setVisibleLineItems(const QList<QVTLineItem *> &lineItems) override;
    // Moves to the card of the list's last line item; true for an empty
    // list, false when that line item is not shown.
    bool selectLineItems(const QList<QVTLineItem *> &lineItems) override;
    // The selected card's line item; empty when the index is no longer
    // one of the visible line items.
    QList<QVTLineItem *> selectedLineItems() const override;
    // The cards edit nothing: a new entry opens in the register.
    NewTransactionEntry newTransactionEntry() const override { return NewTransactionEntry::InRegister; }

    // The cards.
    qsizetype numberOfCoverItemsForView(QVTCoverFlowController &coverFlow) override;
    QVariant objectValueForKey(const QString &key, qint64 index) override;
    void coverFlowFiew(QVTCoverFlowController &coverFlow, qint64 index) override;

    // The graph: one data set, the visible line items, each a point of its
    // date and running balance; the graph's own colours and label.
    qsizetype numberOfDataSetsForXYGraphContainerView(QVTXYGraph &graph) override;
    QVariant dataSetObjectAtIndex(QVTXYGraph &graph, qsizetype index) override;
    qsizetype numberOfDataPointsForDataSetObject(QVTXYGraph &graph, const QVariant &dataSet) override;
    QVariant dataPointObjectAtIndex(QVTXYGraph &graph, qsizetype index, const QVariant &dataSet) override;
    QVariant objectValueForKeyOfDataSetObject(QVTXYGraph &graph, const QString &key,
                                              const QVariant &dataSet) override;
    QVariant objectValueForKeyOfDataPointObject(QVTXYGraph &graph, const QString &key,
                                                const QVariant &dataPoint) override;

protected:
    QWidget *makeView() override;

private:
    // The engines exist once the view does; asking for them loads it.
    void loadViewIfNeeded();
    void updateSlider();

    QPointer<QVTCoverFlowView> m_coverFlowView;
    QPointer<CoverFlowXYGraph> m_graphView;
    QPointer<QSlider> m_selectedCoverItemSlider;
    qsizetype m_selectedIndex = 0;
    mirvo::UserDefaults *m_userDefaults = nullptr;
};
