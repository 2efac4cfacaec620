#ifndef VERDALO_CONTROLLERTEXT_H
#define VERDALO_CONTROLLERTEXT_H

#include <QCoreApplication>
#include <QString>

class QFontMetrics;

// How the controller list writes a controller on the network (its name,
// then its address behind "   IP: "), and how such an entry gives way in a
// box too narrow for it: the name is cut short, the address stays whole,
// since the address is what tells two supplies of similar names apart.
class ControllerText
{
    Q_DECLARE_TR_FUNCTIONS(ControllerText)

public:
    static QString withAddress(const QString& name, const QString& address);
    // The text as it fits width at these metrics: whole when it fits; else
    // the name elided and everything from the address on kept (a text
    // without an address is elided at its end).
    static QString elided(const QString& text, const QFontMetrics& metrics, int width);

private:
    static QString addressMarker();
};

#endif
