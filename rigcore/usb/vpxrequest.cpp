/*
 * Composes the text of HTTP/1.1 requests. line() makes a request line from a method and a
 * resource, head() adds the Host and User-Agent lines, and the text() overloads and passthrough()
 * close the header and append a body if there is one. The text() overloads take the host from the
 * settings on each call, while passthrough() gets it from its caller.
 */
#include "usb/vpxrequest.h"

#include "protocolsettings.h"

namespace ZRRigcore {

const char* const VpxRequest::Status = "status";
const char* const VpxRequest::Descriptor = "descriptor";
const char* const VpxRequest::Playback = "playback";
const char* const VpxRequest::FixedColor = "fixed_color";
const char* const VpxRequest::FixedWhite = "fixed_white";
const char* const VpxRequest::RandomColor = "random_color";
const char* const VpxRequest::ColorWash = "color_wash";
const char* const VpxRequest::ChasingRainbow = "chasing_rainbow";
const char* const VpxRequest::CustomRainbow = "custom_rainbow";
const char* const VpxRequest::PassthroughLine = "POST /v1/passthrough.bin HTTP/1.1";
const char* const VpxRequest::UserAgentLine = "User-Agent: Chromix/3.0";

namespace {
const char* const LineEnd = "\r\n";
}

QStringList VpxRequest::effects()
{
    return {QLatin1String(FixedColor),  QLatin1String(FixedWhite),     QLatin1String(RandomColor),
            QLatin1String(ColorWash),   QLatin1String(ChasingRainbow), QLatin1String(CustomRainbow)};
}

// For Method::Post and "fixed_color" this gives "POST /v1/fixed_color.json HTTP/1.1". The
// pass-through line ends in ".bin", so it is a constant of its own.
QString VpxRequest::line(Method method, const char* resource)
{
    const char* name = method == Method::Get ? "GET" : method == Method::Post ? "POST" : "DELETE";
    return QStringLiteral("%1 /v1/%2.json HTTP/1.1").arg(QLatin1String(name), QLatin1String(resource));
}

// Gives 23 lines: four for status, descriptor and playback, three for each of the six effects, and
// the pass-through line.
QStringList VpxRequest::catalogue()
{
    QStringList lines{line(Method::Get, Status), line(Method::Get, Descriptor), line(Method::Get, Playback),
                      line(Method::Post, Playback)};
    for (const QString& effect : effects()) {
        // Holds the Latin-1 bytes in a named variable so that the pointer from constData() stays
        // valid through the three calls below.
        const QByteArray resource = effect.toLatin1();
        lines << line(Method::Get, resource.constData()) << line(Method::Post, resource.constData())
              << line(Method::Delete, resource.constData());
    }
    lines << QLatin1String(PassthroughLine);
    return lines;
}

// Stops before the empty line that ends an HTTP header, so that callers can still add
// Content-Length; each caller appends that empty line itself.
QByteArray VpxRequest::head(const QString& requestLine, const QByteArray& host)
{
    return requestLine.toLatin1() + LineEnd + "Host: " + host + LineEnd + UserAgentLine + LineEnd;
}

QString VpxRequest::text(const QString& requestLine)
{
    return QString::fromLatin1(head(requestLine, ProtocolSettings::vpxHost()) + LineEnd);
}

QString VpxRequest::text(const QString& requestLine, const QString& body)
{
    return QString::fromLatin1(head(requestLine, ProtocolSettings::vpxHost()) + "Content-Length: " + QByteArray::number(body.size()) + LineEnd
                               + LineEnd)
        + body;
}

QByteArray VpxRequest::passthrough(const QByteArray& host, uchar startCode, const uchar* data, int size)
{
    // The start code counts as a body byte: 512 channels give a Content-Length of 513, and a size
    // of 0 sends the start code alone with a length of 1.
    QByteArray request = head(QLatin1String(PassthroughLine), host) + "Content-Length: " + QByteArray::number(size + 1)
        + LineEnd + LineEnd;
    request.append(char(startCode));
    if (size > 0 && data)
        request.append(reinterpret_cast<const char*>(data), size);
    return request;
}

} // namespace ZRRigcore
