#pragma once
// What the steps of the export assistant choose, shared by all of them.

#include <QDateTime>
#include <QList>

class QVTAccountsPackage;
class QVTCategory;
class QVTPrimaryAccount;

class QVTExportInfo
{
public:
    enum ExportType : qint32 { TXF = 0, QIF = 1 };

    explicit QVTExportInfo(QVTAccountsPackage *package = nullptr) : m_accountsPackage(package) {}

    // The document being exported; not owned (the assistant lives shorter).
    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage; }
    void setAccountsPackage(QVTAccountsPackage *package) { m_accountsPackage = package; }

    qint32 exportType() const { return m_exportType; }
    void setExportType(qint32 type) { m_exportType = type; }

    // In the order they were added; never one twice.
    const QList<QVTPrimaryAccount *> &exportAccounts() const { return m_exportAccounts; }
    QList<QVTPrimaryAccount *> &exportAccounts() { return m_exportAccounts; }
    const QList<QVTCategory *> &exportCategories() const { return m_exportCategories; }
    QList<QVTCategory *> &exportCategories() { return m_exportCategories; }

    // Start included, end excluded; invalid while not chosen.
    const QDateTime &startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date) { m_startDate = date; }
    const QDateTime &endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }

private:
    QVTAccountsPackage *m_accountsPackage = nullptr;
    qint32 m_exportType = QIF;
    QList<QVTPrimaryAccount *> m_exportAccounts;
    QList<QVTCategory *> m_exportCategories;
    QDateTime m_startDate;
    QDateTime m_endDate;
};
