#ifndef VERDALO_TESTS_MAPTESTBED_H
#define VERDALO_TESTS_MAPTESTBED_H

#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapscene.h"
#include "addressing/dmxmapview.h"

#include <QCoreApplication>
#include <QObject>
#include <QScrollBar>
#include <QSize>
#include <QtTest>

// A map scene shown in its view on the offscreen screen, with a viewport of
// a chosen size, laid out again on every resize as both map windows do.
// Fixtures made here are children of owner, which goes first.
struct MapTestbed {
    explicit MapTestbed(QSize viewportSize = QSize(1400, 1000))
    {
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setScene(&scene);
        QObject::connect(&view, &DmxMapView::mapViewResized, &scene, &DmxMapScene::reflowAllItems);
        view.resize(viewportSize);
        view.show();
        QCoreApplication::processEvents();
        const QSize frame = view.size() - view.viewport()->size();
        view.resize(viewportSize + frame);
        QCoreApplication::processEvents();
    }

    ~MapTestbed() { delete owner; }

    // A fixture on the scene at its map address, a child of parent (or of
    // the test bed).
    DmxMapFixture* place(const QString& name, quint64 serial, int channels, int stored, int mapAddress = -1,
                         QObject* parent = nullptr)
    {
        auto* fixture = new DmxMapFixture(parent ? parent : owner, name, serial, channels, stored);
        if (mapAddress >= 0)
            fixture->setDmxAddress(mapAddress);
        for (DmxMapChannel* cell : fixture->channels()) {
            cell->setScale(scene.scale());
            scene.addChannel(cell);
        }
        fixture->setDmxAddress(fixture->dmxAddress());
        fixture->setOnMap(true);
        fixture->setPlacedOnMap(true);
        return fixture;
    }

    QByteArray buffer(unsigned char level = 255) const
    {
        QByteArray bytes(DmxMapScene::Channels, '\0');
        scene.fillBuffer(reinterpret_cast<unsigned char*>(bytes.data()), level);
        return bytes;
    }

    DmxMapScene scene{nullptr};
    DmxMapView view{nullptr};
    QObject* owner = new QObject;
};

inline QList<int> channelsOf(const DmxMapFixture* fixture)
{
    QList<int> channels;
    for (const DmxMapChannel* cell : fixture->channels())
        channels.append(cell->channel());
    return channels;
}

inline QList<int> consecutive(int first, int count)
{
    QList<int> channels;
    for (int k = 0; k < count; ++k)
        channels.append(first + k);
    return channels;
}

#endif
