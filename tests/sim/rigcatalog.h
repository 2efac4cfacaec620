#ifndef VERDALO_SIM_RIGCATALOG_H
#define VERDALO_SIM_RIGCATALOG_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Verdalo {
namespace Testing {

// What makes a simulated supply one of the Raylink device classes the
// device library tells apart: the library picks the class from the serial
// number's upper bits and from part numbers in the version text, and reads
// the class's own values with GetValue.
struct SupplyClass
{
    const char* name;        // as given on raylink-sim's command line
    const char* description;
    quint32 serialBase;      // the supply's number is added to it
    const char* versionText;
    quint16 protocolVersion; // the class's usual protocol
    int portCount;           // outputs at protocol 2
    // Protocol 1 cannot describe outputs; the library assumes one, or two
    // for serials in this range. The class then serves this many.
    int protocol1PortCount;
    quint32 protocol1SerialBase;
    // Values the supply answers GetValue with; a class whose protocol
    // follows a value lists it here too.
    QList<QPair<quint16, quint32>> variables;
    int protocolVariable;  // -1: none; else the GetValue id holding the protocol
    int portCountVariable; // -1: none; else the GetValue id holding the output count
};

// One of the maker's fixture models, as its serial number names it, with
// settings in its EEPROM that a real fixture of the model could hold.
struct FixtureModel
{
    const char* name;
    const char* description;
    // The model's code in the serial: the type byte (bits 24 to 31), or
    // for the class-coded families bits 16 to 31; the rest counts fixtures.
    quint32 serialTag;
    int countBits; // 24 below a type byte, 16 below a class
    // The DMX channels the fixture takes with these settings, as the
    // program counts them: the model's base count (for the tunable-white
    // models by their temperature mode, for the HXT by its colour-control
    // mode), doubled in half-fixture mode and again in 16-bit mode. Rigs
    // are laid out by it, so that no two fixtures of an output overlap.
    int footprint;
    // EEPROM address, value, over SimulatedFixture::withAddress.
    QList<QPair<quint8, quint8>> settings;
};

// The supply classes and fixture models raylink-sim can build rigs of,
// each defined once.
class RigCatalog
{
public:
    static const SupplyClass* supplyClass(const QString& name);
    static const FixtureModel* fixtureModel(const QString& name);
    static const QList<SupplyClass>& supplyClasses();
    static const QList<FixtureModel>& fixtureModels();
    static QStringList supplyClassNames();
    static QStringList fixtureModelNames();
    // The class and model of a bare count, as raylink-sim always had.
    static const SupplyClass& plainSupply();
    static const FixtureModel& plainFixture();
};

} // namespace Testing
} // namespace Verdalo

#endif
