#ifndef VERDALO_TESTS_FAMILYBED_H
#define VERDALO_TESTS_FAMILYBED_H

#include "fixture.h"
#include "framebed.h"
#include "port.h"

#include <QSignalSpy>
#include <QStringList>

#include <memory>

// The frame bed of the family page tests: a Raylink supply whose discovery
// listed the fixtures, the frame's log lines, and the fixtures' replies and
// answered bytes.
class FamilyBed : public FrameBed
{
public:
    static constexpr quint32 SupplyIp = 0x0A010101;
    std::unique_ptr<QSignalSpy> logs;

    // The frame on a Raylink supply whose discovery listed these fixtures,
    // the first one selected; what that cost is forgotten.
    void discover(const QList<quint64>& serials)
    {
        start(1, 4);
        device->setAddress(SupplyIp);
        Verdalo::Testing::FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), true);
        frame->prepareFrame(true, false);
        for (quint64 sn : serials)
            Q_EMIT manager->discoveredFixture(sn);
        FixtureConfigurationFrameTestAccess::closeWaitDlg(*frame);
        forgetSetup();
    }

    // Calls, waits and prompts so far are forgotten; log lines count from
    // here on.
    void forgetSetup()
    {
        Verdalo::Testing::FakeRigcore::clearCalls();
        sleeps->clear();
        prompts->clear();
        logs = std::make_unique<QSignalSpy>(frame.get(), &FixtureConfigurationFrame::logMessage);
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (const QList<QVariant>& line : *logs)
            lines << line.at(0).toString();
        return lines;
    }

    void reply(quint64 sn, const QString& property, const QVariant& value)
    {
        Q_EMIT manager->updatedFixture(uid, 0, sn, property, value);
    }

    // The fixture as the library keeps it, with the bytes it has answered.
    ZRRigcore::Fixture* fixture(quint64 sn)
    {
        ZRRigcore::Port* port = device->getPortByIndex(0);
        if (ZRRigcore::Fixture* known = port->getFixture(sn))
            return known;
        auto* created = new ZRRigcore::Fixture(device, uid, 0, sn);
        port->addFixture(created);
        return created;
    }

    // A byte the fixture has answered, as the library keeps it.
    void answered(quint64 sn, quint8 address, quint8 value)
    {
        fixture(sn)->handleSignalBlinkEEReadResponse(SupplyIp, quint32(sn), address, value);
    }

    void stop()
    {
        logs.reset();
        FrameBed::stop();
    }
};

#endif
