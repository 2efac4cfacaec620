#ifndef ZRRIGCORE_VPXREQUEST_H
#define ZRRIGCORE_VPXREQUEST_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ZRRigcore {

// The compact controller's HTTP/1.1 requests: the catalogue of its
// resources and the text of one request, with the Host line from the
// library's settings.
class RIGCORE_EXPORT VpxRequest
{
public:
    enum class Method { Get, Post, Delete };

    // The resources of the catalogue (their file name without ".json").
    static const char* const Status;
    static const char* const Descriptor;
    static const char* const Playback;
    static const char* const FixedColor;
    static const char* const FixedWhite;
    static const char* const RandomColor;
    static const char* const ColorWash;
    static const char* const ChasingRainbow;
    static const char* const CustomRainbow;
    static const char* const PassthroughLine;
    static const char* const UserAgentLine;

    // The six effects, in the order of the catalogue.
    static QStringList effects();
    // "<METHOD> /v1/<resource>.json HTTP/1.1".
    static QString line(Method method, const char* resource);
    // Every request line the player answers, pass-through last.
    static QStringList catalogue();

    // The whole request: the request line, the Host line, the User-Agent
    // line and an empty line.
    static QString text(const QString& requestLine);
    // The same with a "Content-Length: " line for the body and the body.
    static QString text(const QString& requestLine, const QString& body);
    // The pass-through request for one DMX frame: the text for a body of
    // size + 1 bytes, then the start code and the channels. The host is the
    // Host line's value, which a device reads once rather than per frame.
    static QByteArray passthrough(const QByteArray& host, uchar startCode, const uchar* data, int size);

private:
    static QByteArray head(const QString& requestLine, const QByteArray& host);
};

} // namespace ZRRigcore

#endif
