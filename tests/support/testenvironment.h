#ifndef VERDALO_TESTS_TESTENVIRONMENT_H
#define VERDALO_TESTS_TESTENVIRONMENT_H

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace Verdalo {
namespace Testing {

// Sets up what every test process needs before Qt starts: a temporary HOME
// (so settings, the data folder and the credential files are sandboxed),
// Qt's test mode for standard paths, the offscreen platform, and the check
// that the process sits in the private network namespace.
class TestEnvironment
{
public:
    TestEnvironment();
    QString homePath() const { return home.path(); }

private:
    QTemporaryDir home;
};

} // namespace Testing
} // namespace Verdalo

// Like QTEST_MAIN, with the sandbox and the network check in place first.
#define VERDALO_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char* argv[])                                                                        \
    {                                                                                                       \
        Verdalo::Testing::TestEnvironment environment;                                                      \
        QApplication app(argc, argv);                                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                            \
        Verdalo::Testing::NetworkGuard::requirePrivateNamespace();                                          \
        TestObject tc;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                          \
        return QTest::qExec(&tc, argc, argv);                                                               \
    }

#include "networkguard.h"
#include <QApplication>

#endif
