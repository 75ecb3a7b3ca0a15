#pragma once

#include "readers/QIFUtilities.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <vector>

// A QIF file that holds several accounts writes each transfer between two
// of them twice, once in each register. This pairs the two legs across
// registers and removes one of each pair, so the transfer is imported once.
// On the way every register and transaction gets its identity, splits that
// transfer to their own account go, a single split is folded into its
// transaction, bracketed transfer categories become plain account names,
// and the investment side of a cash transfer becomes a plain buy or sell.
//
// The outcome depends on the order of the registers and of their
// transactions, which the caller sets. Legs wait for their partner grouped
// by day, since no two legs of different days ever pair.
class QIFTransferCleanup
{
public:
    explicit QIFTransferCleanup(QIFRegisters &registers) : m_registers(registers) { }

    void removeTransferTransactions();

    // A category in brackets, or none and a check number (also 0). With
    // rename, a bracketed category becomes the plain name, or goes when it
    // is the transaction's own account (an opening balance).
    static bool isTransferTransaction(QVariantMap &transaction, bool changeCategoryName);

private:
    // One leg waiting for its partner: a whole transaction of a register,
    // or a copy of one split of a transaction (a split record).
    struct Leg
    {
        QVariantMap *transaction = nullptr;     // a whole transaction, in its register
        QVariantMap record;                     // a split record
        QVariantMap *mainTransaction = nullptr; // the split record's transaction
        bool onList = true;
        bool stamped = false;

        bool isSplitRecord() const { return mainTransaction != nullptr; }
        QVariantMap &dictionary() { return isSplitRecord() ? record : *transaction; }
        const QVariantMap &dictionary() const { return isSplitRecord() ? record : *transaction; }
    };

    void placeTransaction(QVariantMap &transaction);
    bool accountedForInSplitsOfTransfers(const QVariantMap &transaction);
    Leg *matchingTransfer(QVariantMap &leg, const QVariantMap *mainTransaction);
    static bool transferInfoMatchesTransfer(const QVariantMap &a, Leg &b);
    void checkSplits(const QVariantList &splits, QVariantMap &transaction);
    static QVariantList splitsByCombiningSplitsWithMatchingCategories(const QVariantList &splits);
    static void removeSplitsThatTransferToTransaction(QVariantMap &transaction);
    static void checkTransactionForSingleSplit(QVariantMap &transaction);

    Leg &putOnList(Leg leg);
    void takeOffList(Leg &leg);
    void stampWaitingSplits(const QString &registerID);
    void markDeleted(QVariantMap &leg);

    QIFRegisters &m_registers;
    std::deque<Leg> m_legs; // addresses stay put while legs are added
    QHash<QString, std::vector<Leg *>> m_openByDay;
    std::vector<Leg *> m_unstamped; // waiting transactions whose splits lack date and account
    QSet<QString> m_deleteIDs;
};
