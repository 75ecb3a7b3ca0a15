#pragma once

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTUserInteraction.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << l.join(QStringLiteral("\n")).toStdString(); }

#include <deque>
#include <functional>

// Answers the questions the document machinery asks, and records them.
class ScriptedInteraction : public QVTUserInteraction
{
public:
    ScriptedInteraction() { QVTUserInteraction::setCurrent(this); }
    ~ScriptedInteraction() override { QVTUserInteraction::setCurrent(nullptr); }

    void presentError(const mirvo::Error &error, QWidget *) override { errors.push_back(error); }
    void runAlert(const QString &message, const QString &informativeText) override
    {
        alerts.push_back({message, informativeText});
    }
    void askSaveChanges(const QString &, QWidget *, std::function<void(SaveChangesAnswer)> answer) override
    {
        ++saveQuestions;
        answer(saveAnswer);
    }
    QString runOpenPanel(QWidget *) override
    {
        ++openPanels;
        if (openPanelAnswers.empty())
            return {};
        const QString answer = openPanelAnswers.front();
        openPanelAnswers.pop_front();
        return answer;
    }
    void beep() override { ++beeps; }

    std::vector<mirvo::Error> errors;
    std::vector<std::pair<QString, QString>> alerts;
    SaveChangesAnswer saveAnswer = SaveChangesAnswer::Save;
    std::deque<QString> openPanelAnswers;
    int saveQuestions = 0;
    int openPanels = 0;
    int beeps = 0;
};

// The same, answering the confirmations of destructive commands as well
// (with `confirm`) and recording their questions.
class ConfirmingInteraction : public ScriptedInteraction
{
public:
    void confirmDestructive(const QString &message, const QString &, const QString &, QWidget *,
                            std::function<void(bool)> done) override
    {
        questions.push_back(message);
        done(confirm);
    }

    std::vector<QString> questions;
    bool confirm = true;
};

// A temporary home for one test: the user defaults file and the folder
// where new documents go, both inside a temp folder.
class TempHome
{
public:
    TempHome()
    {
        EXPECT_TRUE(dir.isValid());
        auto &defaults = mirvo::UserDefaults::standardUserDefaults();
        defaults.setPersistentDomainPath(dir.filePath(QStringLiteral("defaults.ini")));
        for (const QString &key : defaults.dictionaryRepresentation().keys())
            defaults.removeObjectForKey(key);
        CVLDocumentController::sharedDocumentController().setUntitledDocumentFolder(dir.filePath(QStringLiteral("Documents")));
    }
    ~TempHome()
    {
        // No document outlives its test.
        for (AccountsDocument *document : CVLDocumentController::sharedDocumentController().documents()) {
            CVLDocumentController::sharedDocumentController().removeDocument(document);
            delete document;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// A document package on disk as the application writes it, with a
// password when one is given.
inline QString makeDocumentPackage(const QString &path, const std::optional<QString> &password = std::nullopt)
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    mirvo::Error error;
    EXPECT_TRUE(package->writeToURL(path, &error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(package->setupDefaultTransactionTypes(&error));
    if (password) {
        EXPECT_TRUE(package->setPassword(password, &error));
    }
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    return path;
}

// Every file below the folder with the hash of its bytes and its time of
// change: equal snapshots mean nothing was written.
inline QStringList snapshotFolder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.append(path + QLatin1Char(' ')
                     + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex())
                     + QLatin1Char(' ') + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch()));
    }
    files.sort();
    return files;
}

// Saves what a person would see to build/screenshots/<name>.png.
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    const QString path = QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}
