#pragma once

#include "core/Error.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// One QIF file made of several one-account files (one per account, named
// after it). It is written to "Combined.qif" in a folder of its own, made
// for the run and readable only by the user, and removed with the object:
// a shared temporary folder would let anyone plant a link at that name.
class QVTNewDocumentCombinedQIF
{
public:
    QString path() const { return m_path; }
    QString text() const { return m_text; }
    std::shared_ptr<QTemporaryDir> folder() const { return m_folder; }

    // Each readable file in the given order, behind an account header named
    // after the file without its extension; unreadable files are left out.
    // Null with the error when the folder or the file cannot be written.
    static std::unique_ptr<QVTNewDocumentCombinedQIF> qifFilePathByCombiningQIFFiles(const QStringList &paths,
                                                                                      mirvo::Error *error);
    // "!Account\nN<name>\nD\n^\n".
    static QString qifAccountSectionForAccountName(const QString &name);
    // The text, combined, without writing it.
    static QString combinedText(const QStringList &paths);

private:
    std::shared_ptr<QTemporaryDir> m_folder;
    QString m_path;
    QString m_text;
};
