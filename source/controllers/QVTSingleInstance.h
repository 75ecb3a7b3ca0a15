#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// One running Mirvo per session: the first process takes the name on the
// session bus and serves it; a later one hands its files to the first and
// ends, so two processes never open one store.
class QVTSingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mirvo.Mirvo")

public:
    static constexpr auto kServiceName = "org.mirvo.Mirvo";
    static constexpr auto kObjectPath = "/org/mirvo/Mirvo";
    static constexpr auto kInterface = "org.mirvo.Mirvo";

    explicit QVTSingleInstance(const QDBusConnection &connection = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);
    ~QVTSingleInstance() override;

    enum class Role { Primary, Forwarded, Standalone };
    // Takes the name, or hands the files (made absolute) to the process
    // that has it. Without a session bus the process runs on its own.
    Role registerOrForward(const QStringList &files);

public slots:
    // Called over the bus by a later launch; an empty list asks to come to
    // the front.
    Q_SCRIPTABLE void Open(const QStringList &files);

signals:
    void openRequested(const QStringList &files);

private:
    QDBusConnection m_connection;
    bool m_registered = false;
};
