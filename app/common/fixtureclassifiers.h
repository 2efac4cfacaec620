#ifndef VERDALO_FIXTURECLASSIFIERS_H
#define VERDALO_FIXTURECLASSIFIERS_H

#include <QtGlobal>

// Tests that tell the maker's fixture families apart by serial number. The
// maker's fixtures have a zero upper half and carry their model in the type
// byte (bits 24 to 31) or, for three families, in the class (bits 16 to 31).
// A non-zero upper half is an RDM UID, which every family test but isRdmUid
// rejects.

bool isRdmUid(quint64 sn);
bool isFixtureClass1001(quint64 sn);
bool isFixtureClass1003(quint64 sn);
bool isFixtureClass1004(quint64 sn);
bool isFixtureType8A(quint64 sn);
bool isFixtureType81to84(quint64 sn);
bool isPellisFixture(quint64 sn);
bool isFlarionHXTFixture(quint64 sn);
bool isFixtureType87OrClass1003(quint64 sn);
bool isFixtureType80(quint64 sn);
// Fixtures whose resolution (pixel grouping) can be programmed.
bool isResolutionProgrammable(quint64 sn);
// The family test of pages that are never chosen from a serial number.
bool returnFalse(quint64 sn);

// Parts of a serial number that the tests above and the product tables read.
quint32 fixtureTypeByte(quint64 sn);
quint32 fixtureClass(quint64 sn);

#endif
