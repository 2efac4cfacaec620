// Uids come from one process-wide counter: this executable constructs no
// device before its first test, so the counter is seen from its start.

#include "testdevice.h"
#include "testenvironment.h"

#include <QtTest>

using Verdalo::Testing::TestDevice;

class DeviceUidTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uidsStartAtZeroAndAreNeverReused()
    {
        auto* first = new TestDevice;
        auto* second = new TestDevice;
        QCOMPARE(first->getUid(), 0);
        QCOMPARE(second->getUid(), 1);

        // Destroying a device does not give its uid back.
        delete first;
        delete second;
        TestDevice third;
        QCOMPARE(third.getUid(), 2);

        QList<int> seen;
        for (int i = 0; i < 50; ++i) {
            TestDevice device;
            QVERIFY(!seen.contains(device.getUid()));
            seen.append(device.getUid());
        }
        QCOMPARE(seen.first(), 3);
        QCOMPARE(seen.last(), 52);
    }
};

VERDALO_TEST_MAIN(DeviceUidTest)
#include "tst_deviceuids.moc"
