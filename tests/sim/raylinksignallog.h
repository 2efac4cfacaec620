/*
 * Records a Raylink endpoint's signals as readable text, so that a test can compare a whole
 * exchange line by line. The constructor connects a lambda to each signal it follows; the lambda
 * formats its arguments, with the private helpers where they fit, and appends one line to the
 * shared list. Nothing is filtered or merged, so a signal delivered twice gives two lines.
 */
#ifndef VERDALO_SIM_RAYLINKSIGNALLOG_H
#define VERDALO_SIM_RAYLINKSIGNALLOG_H

#include "raylink/raylink.h"

#include <QHostAddress>
#include <QStringList>

namespace Verdalo {
namespace Testing {

// Writes every signal of a Raylink endpoint as one line of text, in the
// order of emission, copying the pointed-to data while the signal is being
// delivered (it is valid only then). Tests compare the lines with tables.
//
// Line forms (addresses dotted, numbers hexadecimal unless noted):
//   Discover mac=001a2b3c4d5e ip=10.1.2.3 sn=80000001 ver=2 uni=5 version="..." id="..."
//   DiscoverEO ... (the same fields)
//   Ports ip=10.1.2.3 count=2 numbers=[1,2] types=[1,3]                 (decimal)
//   BlinkScan ip=10.1.2.3 sn=12345678
//   BlinkScan2 ip=10.1.2.3 entries=2 more=0 [port/kind/count:values,...] (port, kind, count decimal)
//   BlinkScan2SN ip=10.1.2.3 port=1 serials=[12345678,...]
//   BlinkScan2CA ip=10.1.2.3 port=2 sizes=[a,...]
//   CAScan ip=10.1.2.3 counts=3,4                                      (decimal)
//   BEBlinkScan ip=10.1.2.3 port=1 sn=060504030201
//   EERead ip=10.1.2.3 sn=0a0b0c0d addr=41 byte=2c
//   Variable ip=10.1.2.3 id=600 value=12345678                          (id decimal)
//   Array ip=10.1.2.3 id=600 values=[1,2]                               (id decimal)
class RaylinkSignalLog
{
public:
    // The endpoint is both sender and context object, so the connections last as long as it does
    // and not as long as the log. As the lambdas capture this, the log has to stay alive and in
    // place while the endpoint can still emit.
    explicit RaylinkSignalLog(ZRRigcore::Raylink& endpoint)
    {
        using ZRRigcore::Raylink;
        QObject::connect(&endpoint, &Raylink::signalDiscoverResponse, &endpoint,
                         [this](char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni, char* v, char* id) {
                             lines << discoverLine(QStringLiteral("Discover"), mac, ip, sn, ver, uni, v, id);
                         });
        QObject::connect(&endpoint, &Raylink::signalDiscoverEOResponse, &endpoint,
                         [this](char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni, char* v, char* id) {
                             lines << discoverLine(QStringLiteral("DiscoverEO"), mac, ip, sn, ver, uni, v, id);
                         });
        QObject::connect(&endpoint, &Raylink::signalDiscoverPortsResponse, &endpoint,
                         [this](quint32 ip, uchar count, uchar* numbers, uchar* types) {
                             QStringList n, t;
                             // count applies to both arrays, which run in parallel: numbers[i]
                             // goes with types[i]. A uchar is promoted to int here, so port 1
                             // prints as 1 and not as a character.
                             for (int i = 0; i < count; ++i) {
                                 n << QString::number(numbers[i]);
                                 t << QString::number(types[i]);
                             }
                             lines << QStringLiteral("Ports ip=%1 count=%2 numbers=[%3] types=[%4]")
                                          .arg(address(ip))
                                          .arg(count)
                                          .arg(n.join(','), t.join(','));
                         });
        QObject::connect(&endpoint, &Raylink::signalBlinkScanResponse, &endpoint, [this](quint32 ip, quint32 sn) {
            // The serial is padded to 8 digits, so 0x2a is written 0000002a.
            lines << QStringLiteral("BlinkScan ip=%1 sn=%2").arg(address(ip), hex(sn, 8));
        });
        QObject::connect(&endpoint, &Raylink::signalBlinkScan2Response, &endpoint,
                         [this](quint32 ip, uchar count, uchar more, ZRRigcore::BlinkScan2_Reply_Entry* entries) {
                             QStringList e;
                             for (int i = 0; i < count; ++i) {
                                 // The entry's count gives both the printed number and how many
                                 // items are read. An entry with port 1, kind 2 and the items 0x0a
                                 // and 0x1f becomes 1/2/2:a,1f.
                                 e << QStringLiteral("%1/%2/%3:%4")
                                          .arg(entries[i].port)
                                          .arg(entries[i].kind)
                                          .arg(entries[i].count)
                                          .arg(values(entries[i].items, entries[i].count));
                             }
                             lines << QStringLiteral("BlinkScan2 ip=%1 entries=%2 more=%3 [%4]")
                                          .arg(address(ip))
                                          .arg(count)
                                          .arg(more)
                                          .arg(e.join(','));
                         });
        QObject::connect(&endpoint, &Raylink::signalBlinkScan2SNResponse, &endpoint,
                         [this](quint32 ip, uchar port, uchar count, quint32* serials) {
                             // The count has no field of its own here; it shows as the length of
                             // the list.
                             lines << QStringLiteral("BlinkScan2SN ip=%1 port=%2 serials=[%3]")
                                          .arg(address(ip))
                                          .arg(port)
                                          .arg(values(serials, count));
                         });
        QObject::connect(&endpoint, &Raylink::signalBlinkScan2CAResponse, &endpoint,
                         [this](quint32 ip, uchar port, uchar count, quint32* sizes) {
                             lines << QStringLiteral("BlinkScan2CA ip=%1 port=%2 sizes=[%3]")
                                          .arg(address(ip))
                                          .arg(port)
                                          .arg(values(sizes, count));
                         });
        QObject::connect(&endpoint, &Raylink::signalCAScanResponse, &endpoint,
                         [this](quint32 ip, uchar count1, uchar count2) {
                             lines << QStringLiteral("CAScan ip=%1 counts=%2,%3").arg(address(ip)).arg(count1).arg(count2);
                         });
        QObject::connect(&endpoint, &Raylink::signalBEBlinkScanResponse, &endpoint,
                         [this](quint32 ip, uchar port, uchar* sn) {
                             // The serial is six raw bytes that may include zeros, so the length
                             // is given explicitly. The text keeps their order in memory: bytes 06
                             // 05 04 03 02 01 give 060504030201.
                             const QByteArray serial(reinterpret_cast<const char*>(sn), 6);
                             lines << QStringLiteral("BEBlinkScan ip=%1 port=%2 sn=%3")
                                          .arg(address(ip))
                                          .arg(port)
                                          .arg(QString::fromLatin1(serial.toHex()));
                         });
        QObject::connect(&endpoint, &Raylink::signalBlinkEEReadResponse, &endpoint,
                         [this](quint32 ip, quint32 sn, uchar addr, uchar b) {
                             lines << QStringLiteral("EERead ip=%1 sn=%2 addr=%3 byte=%4")
                                          .arg(address(ip), hex(sn, 8), hex(addr, 2), hex(b, 2));
                         });
        QObject::connect(&endpoint, &Raylink::signalDeviceVariableReply, &endpoint,
                         [this](quint32 ip, quint16 id, quint32 value) {
                             // The id stays decimal while the value is padded hexadecimal: id 600
                             // with value 1 gives id=600 value=00000001.
                             lines << QStringLiteral("Variable ip=%1 id=%2 value=%3")
                                          .arg(address(ip))
                                          .arg(id)
                                          .arg(hex(value, 8));
                         });
        QObject::connect(&endpoint, &Raylink::signalGetArrayReply, &endpoint,
                         [this](quint32 ip, quint32 id, QVector<quint32>& list) {
                             // The list's own size bounds the reading; an empty list gives
                             // values=[].
                             lines << QStringLiteral("Array ip=%1 id=%2 values=[%3]")
                                          .arg(address(ip))
                                          .arg(id)
                                          .arg(values(list.data(), list.size()));
                         });
    }

    QStringList lines;

private:
    // QHostAddress takes the number with the first part of the address in the top byte: 0x0a010203
    // gives 10.1.2.3.
    static QString address(quint32 ip) { return QHostAddress(ip).toString(); }
    // Pads with zeros on the left to at least the given number of digits. A longer number is kept
    // whole, as rightJustified() does not cut by default.
    static QString hex(quint32 value, int digits)
    {
        return QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
    }
    // Joins the numbers in hexadecimal without padding, so 1, 10 and 255 give 1,a,ff. With a count
    // of 0 the pointer is not read and the result is empty.
    static QString values(const quint32* list, int count)
    {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << QString::number(list[i], 16);
        return parts.join(',');
    }
    // Shared by both discovery signals, whose lines differ in the first word. mac is read as
    // exactly 6 bytes, while version and id are read up to their terminating zero.
    static QString discoverLine(const QString& name, const char* mac, quint32 ip, quint32 sn, quint16 ver,
                                quint32 uni, const char* version, const char* id)
    {
        // The device's own texts go in last and in a single call, so a percent sign followed by a
        // digit in them is not taken for a placeholder.
        return QStringLiteral("%1 mac=%2 ip=%3 sn=%4 ver=%5 uni=%6 version=\"%7\" id=\"%8\"")
            .arg(name, QString::fromLatin1(QByteArray(mac, 6).toHex()), address(ip), hex(sn, 8))
            .arg(ver)
            .arg(uni)
            .arg(QString::fromLatin1(version), QString::fromLatin1(id));
    }
};

} // namespace Testing
} // namespace Verdalo

#endif
