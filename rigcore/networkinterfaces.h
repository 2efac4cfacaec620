#ifndef ZRRIGCORE_NETWORKINTERFACES_H
#define ZRRIGCORE_NETWORKINTERFACES_H

#include <QList>
#include <QNetworkInterface>

namespace ZRRigcore {

// The machine's network interfaces that the user may pick for Raylink. Kept
// apart from the facade so that the fake facade of the program's tests
// offers the very same choice.
QList<QNetworkInterface> usableNetworkInterfaces();

}

#endif
