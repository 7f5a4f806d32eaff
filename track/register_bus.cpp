#include "track/register_bus.h"

#include "track/isa_ports.h"

namespace {
NoBoardBus noBoard;
RegisterBus* pciBus = &noBoard;
RegisterBus* isaOverride = nullptr;
}  // namespace

void SetPciBus(RegisterBus* bus)
{
    pciBus = bus ? bus : &noBoard;
}

RegisterBus& PciBus()
{
    return *pciBus;
}

void SetIsaBus(RegisterBus* bus)
{
    isaOverride = bus;
}

RegisterBus& IsaBus()
{
    return isaOverride ? *isaOverride : IsaPortBus::Instance();
}
