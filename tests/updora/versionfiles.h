#ifndef VERDALO_TESTS_VERSIONFILES_H
#define VERDALO_TESTS_VERSIONFILES_H

#include <QByteArray>
#include <QString>

// Builders for the version files the tests serve.
namespace Verdalo {
namespace Testing {

inline QString releaseXml(const QString& type, uint major, uint minor, uint rev, uint build, const QString& url)
{
    return QStringLiteral("<Release type=\"%1\"><Major>%2</Major><Minor>%3</Minor><Rev>%4</Rev>"
                          "<Build>%5</Build><URL>%6</URL></Release>")
        .arg(type)
        .arg(major)
        .arg(minor)
        .arg(rev)
        .arg(build)
        .arg(url);
}

// An application's file with the given content inside its one OS element.
inline QByteArray versionFile(const QString& application, const QString& releases,
                              const QString& os = QStringLiteral("Windows"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Application name=\"%1\"><OS name=\"%2\">%3</OS></Application>\n")
        .arg(application, os, releases)
        .toUtf8();
}

// Elements nested depth levels deep, each named name, around content.
inline QString nestedElements(int depth, const QString& content = QString(), const QString& name = QStringLiteral("x"))
{
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    return open.repeated(depth) + content + close.repeated(depth);
}

} // namespace Testing
} // namespace Verdalo

#endif
