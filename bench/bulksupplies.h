#ifndef VERDALO_BENCH_BULKSUPPLIES_H
#define VERDALO_BENCH_BULKSUPPLIES_H

#include "supplyconfig.h"

// Simulated supply n of a large rig (SupplyConfig::inBulk) with outputs
// numbered from 1, no fixtures behind them.
inline Verdalo::Testing::SupplyConfig supplyWithOutputs(int n, int outputs)
{
    Verdalo::Testing::SupplyConfig config = Verdalo::Testing::SupplyConfig::inBulk(n);
    config.ports.clear();
    for (int output = 1; output <= outputs; ++output) {
        Verdalo::Testing::SimulatedPort port;
        port.number = quint8(output);
        port.type = 1;
        config.ports.append(port);
    }
    return config;
}

#endif
