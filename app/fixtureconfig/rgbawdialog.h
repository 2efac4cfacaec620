#ifndef VERDALO_RGBAWDIALOG_H
#define VERDALO_RGBAWDIALOG_H

#include <QDialog>
#include <QString>
#include <QVariant>

#include <memory>

class DeviceManager;
class FixtureConfigurationFrame;

namespace Ui {
class RGBAWDialog;
}

// Reads and programs the five fixed colours (red, green, blue, amber,
// white) that a Beamora HXT shows in its Fixed LED mode. The frame makes one
// for each request and shows it modal without waiting for it; it deletes
// itself when it closes.
class RGBAWDialog : public QDialog
{
    Q_OBJECT

public:
    // Each text is a decimal number or "unknown". With limited set the
    // dialog offers neither Read nor program-all: the fixture cannot be read
    // through the current controller, or was not picked from a discovery.
    RGBAWDialog(DeviceManager* deviceManager, FixtureConfigurationFrame* frame, const QString& red,
                const QString& green, const QString& blue, const QString& amber, const QString& white, quint64 sn,
                bool limited);
    ~RGBAWDialog() override;

public Q_SLOTS:
    // Only the replies of this dialog's fixture change what it shows.
    void handleUpdatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName,
                              QVariant propertyValue);

private Q_SLOTS:
    void on_readButton_clicked();
    void on_programButton_clicked();

private:
    std::unique_ptr<Ui::RGBAWDialog> form;
    Ui::RGBAWDialog& ui;
    DeviceManager* deviceManager;
    FixtureConfigurationFrame* frame;
    quint64 serialNumber;
};

#endif
