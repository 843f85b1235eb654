// Finding the simulated devices: the paths and USB ids they show on the bus,
// and the look-ups by path and by name that every C function starts from.

#include "state.h"

#include <cctype>
#include <cstdio>

namespace hidsim {
namespace detail {

// Maps a receiver class to the product id in its path; any class other than 1, 2 or 8, including
// the default 4, gets the last id.
int receiverPid(int cls)
{
    switch (cls) {
    case 1: return 0xF511;
    case 2: return 0xF512;
    case 8: return 0xF518;
    default: return 0xF514;
    }
}

// Per-class value in the same pattern as receiverPid; unknown classes fall to the default branch
// and give 1.
u8 receiverLink(int cls)
{
    switch (cls) {
    case 1: return 0;
    case 2: return 4;
    case 8: return 5;
    default: return 1;
    }
}

// Builds "/dev/hidsim/VVVV:PPPP/<port>" with four uppercase hex digits each, so a class-2 receiver
// in port "a" gets "/dev/hidsim/5A51:F512/a"; two receivers of one class differ only by port.
std::string receiverPath(const Receiver &r)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X:%04X", kVendorId, receiverPid(r.cls));
    return "/dev/hidsim/" + std::string(buf) + "/" + r.port;
}

// Every cable mouse shares one product id, so its port alone tells two cabled mice apart.
std::string cablePath(const Mouse &m)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X:%04X", kVendorId, kCablePid);
    return "/dev/hidsim/" + std::string(buf) + "/" + m.port;
}

std::string bootPath(const BootDevice &d)
{
    return "/dev/hidsim/boot/" + portOf(d);
}

// A boot device standing for a bench mouse or receiver uses that device's port, so its boot path
// follows the device when it moves; otherwise its own port applies.
std::string portOf(const BootDevice &d)
{
    if (const Mouse *m = mouseById(d.device))
        return m->port;
    if (const Receiver *r = receiverById(d.device))
        return r->port;
    return d.port;
}

std::vector<PortHolder> portHolders()
{
    Bench &b = bench();
    std::vector<PortHolder> holders;
    for (Receiver &r : b.receivers)
        holders.push_back(PortHolder{r.id, &r.port, &r.plugged, &r.placed});
    for (Mouse &m : b.mice)
        holders.push_back(PortHolder{m.id, &m.port, &m.cable, &m.placed});
    for (BootDevice &d : b.boots)
        if (!mouseById(d.device) && !receiverById(d.device))
            holders.push_back(PortHolder{d.id, &d.port, &d.plugged, &d.placed});
    return holders;
}

bool portHolder(const std::string &id, PortHolder &out)
{
    std::string key = id;
    if (const BootDevice *d = bootById(id))
        if (mouseById(d->device) || receiverById(d->device))
            key = d->device;   // that device, in update mode
    for (const PortHolder &h : portHolders()) {
        if (h.id == key) {
            out = h;
            return true;
        }
    }
    return false;
}

// Example: A placed 3 and B placed 5, both plugged into "p": A is pulled because B is later; at
// equal placement, the holder later in portHolders() order is pulled.
void settlePorts()
{
    // Of the devices that claim one port, the one put there last is in it
    // (of equals, the first); the others are pulled.
    const std::vector<PortHolder> holders = portHolders();
    for (size_t i = 0; i < holders.size(); ++i) {
        const PortHolder &h = holders[i];
        for (size_t j = 0; j < holders.size() && *h.plugged; ++j) {
            const PortHolder &o = holders[j];
            if (j == i || !*o.plugged || *o.port != *h.port)
                continue;
            if (*o.placed > *h.placed || (*o.placed == *h.placed && j < i)) {
                *h.plugged = false;
                if (BootDevice *d = standInFor(h.id))
                    d->plugged = false;
            }
        }
    }
}

// Ports become a path segment, so a slash would split the path; whitespace would also split a
// command-file line into extra words.
bool validPort(const std::string &port)
{
    if (port.empty())
        return false;
    for (char c : port)
        if (c == '/' || std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool listed(const Receiver &r)
{
    return r.plugged && runsFirmware(r);
}

bool listed(const Mouse &m)
{
    return m.cable && runsFirmware(m);
}

// A class-1 receiver reports its firmware version as its USB version; the other classes keep a
// separate one.
int usbVersionOf(const Receiver &r)
{
    return r.cls == 1 ? r.version : r.usbVersion;
}

// Only listed receivers match, so the path of a pulled receiver finds nothing; a null path gives
// nullptr.
Receiver *receiverByPath(const char *path)
{
    if (!path)
        return nullptr;
    for (Receiver &r : bench().receivers)
        if (listed(r) && receiverPath(r) == path)
            return &r;
    return nullptr;
}

Mouse *cableMouseByPath(const char *path)
{
    if (!path)
        return nullptr;
    for (Mouse &m : bench().mice)
        if (listed(m) && cablePath(m) == path)
            return &m;
    return nullptr;
}

// Linear search; with duplicate ids the first in vector order is found and the rest are never
// reached.
template <class Device>
static Device *byId(std::vector<Device> &devices, const std::string &id)
{
    for (Device &d : devices)
        if (d.id == id)
            return &d;
    return nullptr;
}

Mouse *mouseById(const std::string &id) { return byId(bench().mice, id); }
Receiver *receiverById(const std::string &id) { return byId(bench().receivers, id); }
BootDevice *bootById(const std::string &id) { return byId(bench().boots, id); }

Mouse *mouseBehind(const Receiver &r)
{
    if (r.rid == kNoReceiver)
        return nullptr;
    // Another mouse carrying its id (paired with it earlier) is not heard.
    Mouse *m = mouseById(r.mouse);
    return m && runsFirmware(*m) && m->pairedId == r.rid ? m : nullptr;
}

// Mice paired earlier keep their pairedId, which is why mouseBehind also checks the id it carries.
void pairMouse(Receiver &r, Mouse &m)
{
    m.pairedId = r.rid;
    r.mouse = m.id;
}

// Keeps the current mouse while it still carries the receiver's id; otherwise the first mouse in
// bench order that does, else none.
void choosePairedMice(Bench &b)
{
    for (Receiver &r : b.receivers) {
        const Mouse *m = mouseById(r.mouse);
        if (m && m->pairedId == r.rid)
            continue;
        r.mouse.clear();
        for (const Mouse &carrier : b.mice) {
            if (r.rid != kNoReceiver && carrier.pairedId == r.rid) {
                r.mouse = carrier.id;
                break;
            }
        }
    }
}

// If the path names a receiver, the cable mice are not tried, even when no mouse answers behind
// it.
Mouse *answeringMouse(const char *path)
{
    if (Receiver *r = receiverByPath(path)) {
        // A mouse waiting in update mode runs no firmware that could answer.
        Mouse *m = mouseBehind(*r);
        return m && m->online && !m->bootMode ? m : nullptr;
    }
    return cableMouseByPath(path);
}

// Looked up by path on each call, so after the device moves or is pulled, the open server reaches
// nothing.
Mouse *serverMouse()
{
    const Server &s = bench().server;
    return s.active ? answeringMouse(s.path.c_str()) : nullptr;
}

Receiver *serverReceiver()
{
    const Server &s = bench().server;
    return s.active ? receiverByPath(s.path.c_str()) : nullptr;
}

} // namespace detail
} // namespace hidsim
