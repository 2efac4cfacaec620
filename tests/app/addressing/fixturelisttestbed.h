#ifndef VERDALO_TESTS_FIXTURELISTTESTBED_H
#define VERDALO_TESTS_FIXTURELISTTESTBED_H

#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/sortfilterproxymodel.h"

#include <QAbstractItemModel>
#include <QStringList>

// The address map's fixture list as the controller sets it up: the fixture
// model behind the sorting proxy.
struct FixtureList {
    FixtureList()
    {
        proxy.setSourceModel(&model);
        proxy.setDynamicSortFilter(true);
        proxy.setFilterKeyColumn(0);
        proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
        proxy.sort(0, Qt::AscendingOrder);
    }

    ~FixtureList() { model.clear(); }

    DmxMapFixture* add(const QString& name, quint64 serial, int channels, int stored, int mapAddress = -1)
    {
        auto* fixture = new DmxMapFixture(&model, name, serial, channels, stored);
        if (mapAddress >= 0)
            fixture->setDmxAddress(mapAddress);
        model.addFixture(fixture);
        return fixture;
    }

    // The texts of one column, top to bottom as the given model shows them.
    static QStringList column(const QAbstractItemModel* shown, int column)
    {
        QStringList texts;
        for (int row = 0; row < shown->rowCount(); ++row)
            texts << shown->index(row, column).data().toString();
        return texts;
    }

    DmxMapFixtureModel model{nullptr};
    SortFilterProxyModel proxy{nullptr};
};

#endif
