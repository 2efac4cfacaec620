#ifndef ZRRIGCORE_ZRDMX_H
#define ZRRIGCORE_ZRDMX_H

#include "rigcoreexport.h"

#include <QObject>
#include <QVector>

namespace ZRRigcore {

// One DMX-level programming frame: a start code that tells the fixtures this
// is not channel data, and the payload that follows it on the line. The
// subclasses fill the payload for one kind of frame each.
class RIGCORE_EXPORT ZRDMX : public QObject
{
    Q_OBJECT

public:
    explicit ZRDMX(QObject* parent = nullptr);

    uchar startCode() const;
    void setStartCode(uchar code);

    uchar* data();
    const uchar* data() const;
    ushort size() const;

    // Appends count zero bytes. A frame holds one DMX universe at most, so
    // this stops with false once the payload has reached that length.
    bool pad(ushort count);

protected:
    // Writes one byte at offset, growing the payload with zeros to reach it.
    void setByte(int offset, uchar value);
    void setBigEndian16(int offset, quint16 value);
    void setBigEndian32(int offset, quint32 value);
    void setBytes(int offset, const uchar* bytes, int length);
    void resizePayload(int length);

private:
    uchar code;
    QVector<uchar> payload;
};

} // namespace ZRRigcore

#endif
