// The check printing tests write the grid, unit and MICR defaults: into a
// folder of their own, never the user's settings.
#include "defaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PrivateDefaults : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(m_dir.filePath(QStringLiteral("defaults.ini")));
    }

private:
    QTemporaryDir m_dir;
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new PrivateDefaults);

} // namespace
