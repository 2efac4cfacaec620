/*
 * Keeps one process-wide pointer that decides which maker builds serial ports, with QtSerialPort
 * used when it is null; a maker destroyed while installed takes itself out, which brings that
 * default back.
 */
#include "serialport.h"

#include "qtserialport.h"

namespace Verdalo {

namespace {
SerialPortMaker* currentMaker = nullptr;
}

SerialPort::~SerialPort() = default;

SerialPortMaker::~SerialPortMaker()
{
    if (currentMaker == this)
        currentMaker = nullptr;
}

std::unique_ptr<SerialPort> SerialPortMaker::create(const QString& portName)
{
    if (currentMaker)
        return currentMaker->make(portName);
    return std::unique_ptr<SerialPort>(new QtSerialPort(portName));
}

SerialPortMaker* SerialPortMaker::install(SerialPortMaker* maker)
{
    SerialPortMaker* previous = currentMaker;
    currentMaker = maker;
    return previous;
}

} // namespace Verdalo
