#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace mirvo::testing {

// A private session bus with an unlocked keyring on it, for the life of the
// object. start() points this process's HOME, XDG folders and session bus
// address at a fresh temporary folder, so nothing touches the user's own
// keyring and two test processes never share one.
class SecretServiceSession
{
public:
    SecretServiceSession();
    ~SecretServiceSession();
    SecretServiceSession(const SecretServiceSession &) = delete;
    SecretServiceSession &operator=(const SecretServiceSession &) = delete;

    // False, with the reason, when the daemons cannot run on this machine.
    bool start(QString *whyNot);

    // Runs secret-tool against the session; its output (both channels).
    QByteArray secretTool(const QStringList &arguments, const QByteArray &input = {}, int *exitCode = nullptr) const;

private:
    void stop();

    QTemporaryDir m_root;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
};

} // namespace mirvo::testing
