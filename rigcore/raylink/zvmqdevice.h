/*
 * Declares a supply whose state is held in one DeviceVariables member and read from there by each
 * getter. The enum supplies the index that the getters use, and replies reach the same member
 * through handleGetValueReply. Each value is paired with a queried flag, because the number alone
 * cannot tell a value that was read as 0 from one not read yet. The properties have no setters, in
 * keeping with a table whose entries are all marked not writable.
 */
#ifndef ZRRIGCORE_ZVMQDEVICE_H
#define ZRRIGCORE_ZVMQDEVICE_H

#include "rigcoreexport.h"

#include "raylink/devicevariables.h"
#include "raylink/fixedanswersupply.h"

namespace ZRRigcore {

// The small VMQ pixel supply. It reports seventeen values of its own state
// (probe current, driver temperature and output, receive and timing
// counters, temperature limits, fault flags, supply voltage, output count),
// read with device variables 1 to 17, none of them writable. A value is
// announced when it is read for the first time and whenever it changes;
// reading it again unchanged announces nothing.
class RIGCORE_EXPORT ZVMQDevice : public FixedAnswerSupply
{
    Q_OBJECT
    Q_PROPERTY(qlonglong current_probe READ currentProbe)
    Q_PROPERTY(bool current_probe_queried READ currentProbeQueried)
    Q_PROPERTY(qlonglong driver_temp READ driverTemp)
    Q_PROPERTY(bool driver_temp_queried READ driverTempQueried)
    Q_PROPERTY(qlonglong rx_overrun READ rxOverrun)
    Q_PROPERTY(bool rx_overrun_queried READ rxOverrunQueried)
    Q_PROPERTY(qlonglong rtl_ncr READ rtlNcr)
    Q_PROPERTY(bool rtl_ncr_queried READ rtlNcrQueried)
    Q_PROPERTY(qlonglong rtl_cntr0 READ rtlCntr0)
    Q_PROPERTY(bool rtl_cntr0_queried READ rtlCntr0Queried)
    Q_PROPERTY(qlonglong rtl_cntr1 READ rtlCntr1)
    Q_PROPERTY(bool rtl_cntr1_queried READ rtlCntr1Queried)
    Q_PROPERTY(qlonglong rtl_cntr2 READ rtlCntr2)
    Q_PROPERTY(bool rtl_cntr2_queried READ rtlCntr2Queried)
    Q_PROPERTY(qlonglong driver_output READ driverOutput)
    Q_PROPERTY(bool driver_output_queried READ driverOutputQueried)
    Q_PROPERTY(qlonglong temp_lower READ tempLower)
    Q_PROPERTY(bool temp_lower_queried READ tempLowerQueried)
    Q_PROPERTY(qlonglong temp_upper READ tempUpper)
    Q_PROPERTY(bool temp_upper_queried READ tempUpperQueried)
    Q_PROPERTY(qlonglong temp_rate READ tempRate)
    Q_PROPERTY(bool temp_rate_queried READ tempRateQueried)
    Q_PROPERTY(qlonglong max_blink_serials READ maxBlinkSerials)
    Q_PROPERTY(bool max_blink_serials_queried READ maxBlinkSerialsQueried)
    Q_PROPERTY(qlonglong data_packet_counter READ dataPacketCounter)
    Q_PROPERTY(bool data_packet_counter_queried READ dataPacketCounterQueried)
    Q_PROPERTY(qlonglong fault_flags READ faultFlags)
    Q_PROPERTY(bool fault_flags_queried READ faultFlagsQueried)
    Q_PROPERTY(qlonglong blink_threshold READ blinkThreshold)
    Q_PROPERTY(bool blink_threshold_queried READ blinkThresholdQueried)
    Q_PROPERTY(qlonglong psu_voltage READ psuVoltage)
    Q_PROPERTY(bool psu_voltage_queried READ psuVoltageQueried)
    Q_PROPERTY(qlonglong num_ports READ numPorts)
    Q_PROPERTY(bool num_ports_queried READ numPortsQueried)

public:
    // The constructor passes this number to setDeviceType, so it is how an object of this class is
    // told from other device types.
    static const quint32 DeviceType = 4;

    explicit ZVMQDevice(QObject* parent = nullptr);

    // The supply tells the temperature mode as -1 and reads its fixtures'
    // firmware version not at all, but their UI unlock time as any supply.
    bool fixtureReadFirmwareVersion(int idx, quint64 sn, quint16& version) override;
    // The mode is an int rather than a byte so that the -1 fits.
    bool fixtureReadTemperatureMode(int idx, quint64 sn, int& mode) override;
    // Overridden only to pick the base implementation: the call goes on to RaylinkDevice with its
    // arguments unchanged.
    bool fixtureReadUiUnlockTime(int idx, quint64 sn, uchar& value) override;

    // Returns what the last accepted reply stored and sends no request of its own. Before the
    // first reply this is the initial 0, so look at currentProbeQueried() before trusting it. The
    // pairs below work the same way.
    qlonglong currentProbe() const { return variables.integer(CurrentProbe); }
    // Tells whether a reply has ever arrived, not whether the value is recent.
    bool currentProbeQueried() const { return variables.queried(CurrentProbe); }
    qlonglong driverTemp() const { return variables.integer(DriverTemp); }
    bool driverTempQueried() const { return variables.queried(DriverTemp); }
    qlonglong rxOverrun() const { return variables.integer(RxOverrun); }
    bool rxOverrunQueried() const { return variables.queried(RxOverrun); }
    qlonglong rtlNcr() const { return variables.integer(RtlNcr); }
    bool rtlNcrQueried() const { return variables.queried(RtlNcr); }
    // The three rtlCntr values have read ids of their own, 5, 6 and 7, and arrive in separate
    // replies. They need not come from the same moment.
    qlonglong rtlCntr0() const { return variables.integer(RtlCntr0); }
    bool rtlCntr0Queried() const { return variables.queried(RtlCntr0); }
    qlonglong rtlCntr1() const { return variables.integer(RtlCntr1); }
    bool rtlCntr1Queried() const { return variables.queried(RtlCntr1); }
    qlonglong rtlCntr2() const { return variables.integer(RtlCntr2); }
    bool rtlCntr2Queried() const { return variables.queried(RtlCntr2); }
    qlonglong driverOutput() const { return variables.integer(DriverOutput); }
    bool driverOutputQueried() const { return variables.queried(DriverOutput); }
    // The two limits are stored independently, so one can be known while the other is still
    // unread. Check both flags before comparing against the pair.
    qlonglong tempLower() const { return variables.integer(TempLower); }
    bool tempLowerQueried() const { return variables.queried(TempLower); }
    qlonglong tempUpper() const { return variables.integer(TempUpper); }
    bool tempUpperQueried() const { return variables.queried(TempUpper); }
    qlonglong tempRate() const { return variables.integer(TempRate); }
    bool tempRateQueried() const { return variables.queried(TempRate); }
    qlonglong maxBlinkSerials() const { return variables.integer(MaxBlinkSerials); }
    bool maxBlinkSerialsQueried() const { return variables.queried(MaxBlinkSerials); }
    // Unlike a limit, a counter can differ at every poll, and each difference is announced.
    qlonglong dataPacketCounter() const { return variables.integer(DataPacketCounter); }
    bool dataPacketCounterQueried() const { return variables.queried(DataPacketCounter); }
    // Here the flag matters most: 0 with faultFlagsQueried() true is a report of no faults, while
    // 0 with it false is no report at all.
    qlonglong faultFlags() const { return variables.integer(FaultFlags); }
    bool faultFlagsQueried() const { return variables.queried(FaultFlags); }
    qlonglong blinkThreshold() const { return variables.integer(BlinkThreshold); }
    bool blinkThresholdQueried() const { return variables.queried(BlinkThreshold); }
    qlonglong psuVoltage() const { return variables.integer(PsuVoltage); }
    bool psuVoltageQueried() const { return variables.queried(PsuVoltage); }
    // This is the number the supply itself reports. It stays 0 until read, so it is no basis for a
    // loop over outputs before numPortsQueried() is true.
    qlonglong numPorts() const { return variables.integer(NumPorts); }
    bool numPortsQueried() const { return variables.queried(NumPorts); }

public Q_SLOTS:
    // Takes the id as it stands in the reply, counted from 1, not the enum value counted from 0.
    // An id the table does not list is ignored.
    void handleGetValueReply(quint16 valueID, quint32 value) override;
    QString toString() override;

private:
    // These are row numbers of the table in the source file, so both lists must keep the same
    // order. FaultFlags is 13 here and row 13 holds fault_flags with read id 14. A name inserted
    // in only one of the lists would make every later getter return its neighbour's value, and the
    // compiler would not notice.
    enum Variable { CurrentProbe, DriverTemp, RxOverrun, RtlNcr, RtlCntr0, RtlCntr1, RtlCntr2, DriverOutput, TempLower, TempUpper, TempRate, MaxBlinkSerials, DataPacketCounter, FaultFlags, BlinkThreshold, PsuVoltage, NumPorts };

    // The one place the values and their queried flags are kept. The getters read it, and
    // handleGetValueReply is the method of this class that changes it.
    DeviceVariables variables;
};

} // namespace ZRRigcore

#endif
