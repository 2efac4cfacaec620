// The two VMQ-24xb tabs: one programming frame through the selected
// controller's DMX output. The supply answers nothing, so the log can only
// say whether the frame left the program.

#include "supplyconfig/vmqconfigurationframe.h"

#include "controllers/devicemanager.h"
#include "supplyconfig/vmqprogrampacket.h"
#include "ui_vmqconfigurationframe.h"

namespace {

using Form = Ui::VMQConfigurationFrameClass;

// One Program of a tab, as entered: shown and logged as entered, while
// the DMX/Ethernet supply counts its base light from 0.
struct VmqSettings
{
    int nodesOutput1;
    int nodesOutput2;
    int baseLight;
    bool sameAddress;
    int red;
    int green;
    int blue;
};

// One pass over the text, so that a "%" in the controller's name stays as
// it is.
QString describe(const QString& programmed, const QString& name, const VmqSettings& values)
{
    return programmed.arg(name, QString::number(values.nodesOutput1), QString::number(values.nodesOutput2),
                          QString::number(values.baseLight), QString::number(values.sameAddress ? 1 : 0),
                          QString::number(values.red), QString::number(values.green), QString::number(values.blue));
}

} // namespace

// The widgets of one tab and how its supply counts the base light.
struct VMQConfigurationFrame::VmqTab
{
    QSpinBox* Form::*nodesOutput1;
    QSpinBox* Form::*nodesOutput2;
    QSpinBox* Form::*baseLight;
    QCheckBox* Form::*sameAddress;
    QSpinBox* Form::*red;
    QSpinBox* Form::*green;
    QSpinBox* Form::*blue;
    int firstBaseLight;
};

void VMQConfigurationFrame::on_programButton_clicked()
{
    static const VmqTab tab{&Form::output1SpinBox,      &Form::output2SpinBox, &Form::baseAddressSpinBox,
                            &Form::sameAddressCheckBox, &Form::redSpinBox,     &Form::greenSpinBox,
                            &Form::blueSpinBox,         1};
    programVmqTab(tab, tr("Programmed VMQ-24xb DMX (%1).\n\tNodes on output 1: %2\n\tNodes on output 2: %3\n\tBase "
                          "Light Number: %4\n\tAll Same Address: %5\n\tStartup Color: (%6,%7,%8)"));
}

void VMQConfigurationFrame::on_comboProgramButton_clicked()
{
    static const VmqTab tab{&Form::comboOutput1SpinBox,      &Form::comboOutput2SpinBox, &Form::comboBaseAddressSpinBox,
                            &Form::comboSameAddressCheckBox, &Form::comboRedSpinBox,     &Form::comboGreenSpinBox,
                            &Form::comboBlueSpinBox,         0};
    programVmqTab(tab, tr("Programmed VMQ-24xb DMX/Ethernet (%1).\n\tNodes on output 1: %2\n\tNodes on output 2: "
                          "%3\n\tBase Light Number: %4\n\tAll Same Address: %5\n\tStartup Color: (%6,%7,%8)"));
}

void VMQConfigurationFrame::programVmqTab(const VmqTab& tab, const QString& programmed)
{
    const QString name = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
    const Form& form = *ui;
    const VmqSettings values{(form.*tab.nodesOutput1)->value(), (form.*tab.nodesOutput2)->value(),
                             (form.*tab.baseLight)->value(),    (form.*tab.sameAddress)->isChecked(),
                             (form.*tab.red)->value(),          (form.*tab.green)->value(),
                             (form.*tab.blue)->value()};
    const int packetBaseLight = values.baseLight - 1 + tab.firstBaseLight;
    if (!sendVMQProgramPacket(quint8(values.nodesOutput1), quint8(values.nodesOutput2), quint8(packetBaseLight),
                              values.sameAddress, quint8(values.red), quint8(values.green), quint8(values.blue))) {
        Q_EMIT logMessage(tr("ERROR: the VMQ-24xb settings were not sent to %1").arg(name));
        return;
    }
    Q_EMIT logMessage(describe(programmed, name, values));
}

bool VMQConfigurationFrame::sendVMQProgramPacket(quint8 nodesOutput1, quint8 nodesOutput2, quint8 baseLight,
                                                 bool sameAddress, quint8 red, quint8 green, quint8 blue)
{
    const VMQProgramPacket packet(nodesOutput1, nodesOutput2, baseLight, sameAddress, red, green, blue);
    if (!deviceManager->programVMQ(VMQProgramPacket::StartCode, packet.data(), packet.size()))
        return false;
    flashSelectedDevice();
    return true;
}
