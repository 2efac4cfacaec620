/*
 * Simulates the HTTP side of a player over JSON resources held in memory. parse() turns raw text
 * into a Request; answer() matches its request line against the raw-frame path or the resource
 * pattern, reads or changes the stored state, and builds the reply through response(). The
 * constructor fills the resource table from defaultResource(), which DELETE uses again to put an
 * effect back. Nothing is gathered across calls, so parse() needs a complete request: a partial
 * one comes back with wellFormed false and is answered with 400.
 */
#include "vpxplayerstate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace Verdalo {
namespace Testing {

namespace {

// Each name is seeded from defaultResource() at construction, so a name added here without a
// default there would start as an empty body.
const QStringList ResourceNames{QStringLiteral("status"),       QStringLiteral("descriptor"),
                                QStringLiteral("playback"),     QStringLiteral("fixed_color"),
                                QStringLiteral("fixed_white"),  QStringLiteral("random_color"),
                                QStringLiteral("color_wash"),   QStringLiteral("chasing_rainbow"),
                                QStringLiteral("custom_rainbow")};

} // namespace

QByteArray VpxPlayerState::Request::header(const QByteArray& name) const
{
    // With the colon in the prefix, asking for Content does not match a Content-Length line.
    const QByteArray prefix = name.toLower() + ':';
    for (const QByteArray& line : headerLines) {
        if (line.toLower().startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    // A missing header looks the same as one with an empty value.
    return QByteArray();
}

VpxPlayerState::VpxPlayerState()
{
    for (const QString& name : ResourceNames)
        resources.insert(name, defaultResource(name));
}

QByteArray VpxPlayerState::defaultResource(const QString& name)
{
    static const QHash<QString, QByteArray> defaults{
        {QStringLiteral("status"), R"({"status":"playing"})"},
        {QStringLiteral("descriptor"),
         R"({"serial_number":"1a2b","product_string":"Vivra Player","production_date":"2026-03-14","firmware_version":"v2P7"})"},
        {QStringLiteral("playback"), R"({"active_effect":"color_wash","output_stream":"active_effect"})"},
        {QStringLiteral("fixed_color"), R"({"hue":120,"saturation":100,"intensity":50})"},
        {QStringLiteral("fixed_white"), R"({"mode":"warm","temperature":3200,"intensity":80})"},
        {QStringLiteral("random_color"), R"({"duration":12,"fade":"smooth","saturation":90,"intensity":70})"},
        {QStringLiteral("color_wash"), R"({"duration":30,"direction":"forward","saturation":100,"intensity":100})"},
        {QStringLiteral("chasing_rainbow"),
         R"({"duration":8,"direction":"reverse","saturation":100,"intensity":60,"width":3})"},
        {QStringLiteral("custom_rainbow"),
         R"({"color_count":3,"color_1":0,"color_2":120,"color_3":240,"color_4":0,"color_5":0,"color_6":0,"fade":"smooth","duration":10,"direction":"forward","width":2})"},
    };
    // An unknown name gives an empty QByteArray, not an error.
    return defaults.value(name);
}

VpxPlayerState::Request VpxPlayerState::parse(const QByteArray& text)
{
    Request request;
    const int headEnd = text.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return request;
    // Splitting on the line feed alone leaves carriage returns behind, which trimmed() takes off
    // below.
    const QList<QByteArray> lines = text.left(headEnd).split('\n');
    request.requestLine = lines.value(0).trimmed();
    for (int i = 1; i < lines.size(); ++i)
        request.headerLines.append(lines.at(i).trimmed());
    request.body = text.mid(headEnd + 4);
    const QByteArray length = request.header("Content-Length");
    // Without a Content-Length the body must be empty. With one, the size must match exactly: a
    // length of 5 followed by 4 or 6 bytes is not well formed.
    bool lengthOk = length.isEmpty() ? request.body.isEmpty() : false;
    if (!length.isEmpty())
        lengthOk = length.toInt() == request.body.size();
    request.wellFormed = lengthOk && request.requestLine.endsWith(" HTTP/1.1");
    return request;
}

QByteArray VpxPlayerState::response(const QByteArray& status, const QByteArray& json)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(json.size()) + "\r\n\r\n" + json;
}

QByteArray VpxPlayerState::answer(const Request& request)
{
    if (!request.wellFormed)
        return response("400 Bad Request", R"({"error":"bad request"})");
    // Checked before the pattern, which takes only .json paths and would turn this one into a 404.
    if (request.requestLine == "POST /v1/passthrough.bin HTTP/1.1") {
        frames.append(request.body);
        return response("200 OK", QByteArray());
    }
    // A method outside these three, such as PUT, fails to match and so gets 404, not 405.
    static const QRegularExpression pattern(QStringLiteral("^(GET|POST|DELETE) /v1/([a-z_]+)\\.json HTTP/1\\.1$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(request.requestLine));
    const QString name = match.captured(2);
    if (!match.hasMatch() || !resources.contains(name))
        return response("404 Not Found", R"({"error":"not found"})");
    const QString method = match.captured(1);
    // Effects can be read, posted and reset. Playback can be read and posted, while status and
    // descriptor can only be read.
    const bool effect = name != QLatin1String("status") && name != QLatin1String("descriptor")
        && name != QLatin1String("playback");
    if (method == QLatin1String("GET"))
        return response("200 OK", resources.value(name));
    if (method == QLatin1String("DELETE") && effect) {
        resources.insert(name, defaultResource(name));
        return response("200 OK", resources.value(name));
    }
    if (method == QLatin1String("POST") && (effect || name == QLatin1String("playback"))) {
        const QJsonDocument posted = QJsonDocument::fromJson(request.body);
        if (!posted.isObject())
            return response("400 Bad Request", R"({"error":"bad json"})");
        if (name == QLatin1String("playback")) {
            // The player keeps its effect when only the stream is switched.
            QJsonObject merged = QJsonDocument::fromJson(resources.value(name)).object();
            // Posted keys overwrite stored ones and the others stay: posting only output_stream to
            // the default playback leaves active_effect at color_wash.
            const QJsonObject update = posted.object();
            for (auto it = update.begin(); it != update.end(); ++it)
                merged.insert(it.key(), it.value());
            // Only these two keys are written back, so any other posted key is dropped, and a
            // value that is not a string becomes empty through toString().
            resources.insert(name, "{\"active_effect\":\"" + merged.value(QLatin1String("active_effect")).toString().toUtf8()
                                       + "\",\"output_stream\":\""
                                       + merged.value(QLatin1String("output_stream")).toString().toUtf8() + "\"}");
        } else {
            // An effect is replaced whole with the posted bytes, so keys left out of the body are
            // gone rather than merged.
            resources.insert(name, request.body);
        }
        return response("200 OK", resources.value(name));
    }
    // Reached when the resource exists but does not allow the method, such as DELETE on playback
    // or POST to status.
    return response("405 Method Not Allowed", R"({"error":"method not allowed"})");
}

} // namespace Testing
} // namespace Verdalo
