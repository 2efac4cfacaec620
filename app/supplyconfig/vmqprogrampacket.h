#ifndef VERDALO_VMQPROGRAMPACKET_H
#define VERDALO_VMQPROGRAMPACKET_H

#include <QByteArray>

// The programming frame a VMQ-24xb takes on its DMX input: a guard of two
// characters that its firmware checks, the node counts of its two outputs,
// the base light number, the same-address flag, the start-up colour and a
// trailer equal to the start code.
class VMQProgramPacket
{
public:
    static const unsigned int StartCode = 0xAF;
    static const int Size = 10;

    VMQProgramPacket(quint8 nodesOutput1, quint8 nodesOutput2, quint8 baseLight, bool sameAddress, quint8 red,
                     quint8 green, quint8 blue);

    const unsigned char* data() const { return bytes; }
    int size() const { return Size; }

    // The guard from the settings: two printable ASCII characters. Any
    // other value would make the supply ignore the frame, so it falls back
    // to the default with a diagnostic line.
    static QByteArray commandGuard();

private:
    unsigned char bytes[Size];
};

#endif
