/*
 * Drops only the entries Qt cannot describe; an interface that is down or a loopback still passes.
 */
#include "networkinterfaces.h"

namespace ZRRigcore {

QList<QNetworkInterface> usableNetworkInterfaces()
{
    QList<QNetworkInterface> valid;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : all) {
        if (iface.isValid())
            valid.append(iface);
    }
    return valid;
}

}
