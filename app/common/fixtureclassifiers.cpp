/*
 * Sorts serial numbers into fixture families by stateless bit tests. Apart from isRdmUid and
 * returnFalse, the tests demand a zero upper half, because type byte and class are cut from the
 * low 32 bits and an RDM UID may hold the same bits there.
 */
#include "common/fixtureclassifiers.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool isMakerSerial(quint64 sn)
{
    return (sn >> 32) == 0;
}

bool isOneOf(quint32 value, std::initializer_list<quint32> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

quint32 fixtureTypeByte(quint64 sn)
{
    // For 0x8A012345 this gives 0x8A; the mask drops what the shift brings down from the upper
    // half.
    return quint32(sn >> 24) & 0xFF;
}

quint32 fixtureClass(quint64 sn)
{
    // The type byte is the class's high byte: 0x10031234 has class 0x1003 and type 0x10.
    return quint32(sn >> 16) & 0xFFFF;
}

bool isRdmUid(quint64 sn)
{
    return !isMakerSerial(sn);
}

bool isFixtureClass1001(quint64 sn)
{
    return isMakerSerial(sn) && fixtureClass(sn) == 0x1001;
}

bool isFixtureClass1003(quint64 sn)
{
    return isMakerSerial(sn) && fixtureClass(sn) == 0x1003;
}

bool isFixtureClass1004(quint64 sn)
{
    return isMakerSerial(sn) && fixtureClass(sn) == 0x1004;
}

bool isFixtureType8A(quint64 sn)
{
    return isMakerSerial(sn) && fixtureTypeByte(sn) == 0x8A;
}

bool isFixtureType81to84(quint64 sn)
{
    const quint32 type = fixtureTypeByte(sn);
    return isMakerSerial(sn) && type >= 0x81 && type <= 0x84;
}

bool isPellisFixture(quint64 sn)
{
    return isMakerSerial(sn) && isOneOf(fixtureTypeByte(sn), {100, 101, 102, 107, 108, 109, 111});
}

bool isFlarionHXTFixture(quint64 sn)
{
    return isMakerSerial(sn) && fixtureTypeByte(sn) == 0x89;
}

bool isFixtureType87OrClass1003(quint64 sn)
{
    return isMakerSerial(sn) && (fixtureTypeByte(sn) == 0x87 || fixtureClass(sn) == 0x1003);
}

bool isFixtureType80(quint64 sn)
{
    return isMakerSerial(sn) && fixtureTypeByte(sn) == 0x80;
}

bool isResolutionProgrammable(quint64 sn)
{
    if (!isMakerSerial(sn))
        return false;
    if (isOneOf(fixtureClass(sn), {0x1001, 0x1003, 0x1004}))
        return true;
    // These are decimal: 138 is 0x8A and 128 to 135 are 0x80 to 0x87, so 0x88 and 0x89 are not
    // programmable.
    const quint32 type = fixtureTypeByte(sn);
    return isOneOf(type, {114, 118, 120, 125, 126, 138}) || (type >= 128 && type <= 135);
}

bool returnFalse(quint64 sn)
{
    Q_UNUSED(sn)
    return false;
}
