#ifndef VERDALO_DEVICECTRLSMANAGER_H
#define VERDALO_DEVICECTRLSMANAGER_H

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class DeviceCtrlsManagerClass;
}

class DisplayDevice;

// The controller selector of the controller bar: a label and the list of
// controllers. It knows nothing of devices: it shows the descriptors the
// controller manager hands it, keeps the placeholders of USB products that
// are not plugged in until a real one of the same type turns up, and
// reports the user's choice by uid.
class DeviceCtrlsManager : public QWidget
{
    Q_OBJECT

public:
    // The item data of the "All Supplies" entry.
    static const int AllSuppliesUid = 29999;

    explicit DeviceCtrlsManager(QWidget* parent = nullptr);
    ~DeviceCtrlsManager() override;

    // Refills the list: placeholders and USB controllers (a USB controller
    // in the place of the placeholder of its type), a separator, the other
    // controllers, a separator when there were any, and "All Supplies". The
    // descriptors stay the caller's and must outlive the next refill.
    void setDisplayDevices(const QList<DisplayDevice*>& devices);
    void addPlaceholder(int uid, const QString& name, int deviceType);
    void setCurrentControllerText(const QString& text, bool allSupplies);
    QString currentText() const;
    void setPopupDisabled(bool disabled);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The popup is about to open; devCount is the number of descriptors of
    // the last list received.
    void requestDevicesInfo(int devCount);
    void deviceChanged(int uID);

public Q_SLOTS:
    void on_controllers_comboBox_currentIndexChanged(int index);
    void handlePrepareList();

private:
    DisplayDevice* placeholderOfType(int deviceType) const;

    std::unique_ptr<Ui::DeviceCtrlsManagerClass> ui;
    QList<DisplayDevice*> controllerList;
    // Created here, deleted when a real controller takes their place or
    // with the widget.
    QList<DisplayDevice*> placeholders;
};

#endif
