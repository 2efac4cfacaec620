#ifndef VERDALO_TESTS_VPXPLAYERSTATE_H
#define VERDALO_TESTS_VPXPLAYERSTATE_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace Verdalo {
namespace Testing {

// What the simulated compact controller knows and how it answers one HTTP
// request: a compact-JSON resource per entry of the catalogue, replaced by
// POST, reset by DELETE, and the DMX frames passed through.
class VpxPlayerState
{
public:
    struct Request
    {
        QByteArray requestLine;
        QList<QByteArray> headerLines;
        QByteArray body;
        bool wellFormed = false;

        QByteArray header(const QByteArray& name) const;
    };

    VpxPlayerState();

    static Request parse(const QByteArray& text);
    // The full HTTP/1.1 response text to one request.
    QByteArray answer(const Request& request);

    QByteArray resource(const QString& name) const { return resources.value(name); }
    void setResource(const QString& name, const QByteArray& json) { resources.insert(name, json); }
    QList<QByteArray> passedFrames() const { return frames; }

    static QByteArray defaultResource(const QString& name);

private:
    static QByteArray response(const QByteArray& status, const QByteArray& json);

    QHash<QString, QByteArray> resources;
    QList<QByteArray> frames;
};

} // namespace Testing
} // namespace Verdalo

#endif
