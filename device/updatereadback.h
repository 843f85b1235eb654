#ifndef UPDATEREADBACK_H
#define UPDATEREADBACK_H

// How a firmware update knows the devices it writes, and what they report
// afterwards. A write is done when the device answers with the image's
// version, not when the updater says so: an updater that reports success
// for a device it never reached, or failure for one it finished, must not
// decide what the user is told, nor whether the failure record stays.
//
// A device is known only by what no other device can show, or not at all:
// two mice or two receivers of one model share many desks, and a device of
// the same model answering at the image's version says nothing of the one
// that was written. Within a run a target is
//   - the listed device at its path that has stayed on the bus since the
//     user confirmed the run, or
//   - after its write, the device that came back from it: in the port the
//     target was known in, by the receiver id it went by; of a device that
//     waited in update mode, in the port its failure record names, by the
//     recorded receiver id; or, where nothing names its port, the one
//     device of its kind that came onto the bus from that write, while no
//     other device of its kind came during it.
// A receiver id is a pairing, never an identity: it moves when a receiver
// is paired again, and several mice may carry one. A mouse is never read
// back through a receiver.

#include "firmwareimage.h"
#include "flashdatamap.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct ProductModels;

// A device an update writes: a receiver or a mouse, known by its ids, its
// link and its path; the image it is given.
struct UpdateTarget {
    int deviceCode = 0;       // kMouseDeviceCode or kReceiverDeviceCode
    int receiverClass = 0;    // of a receiver: one of linktable.h's classes
    int cid = 0;
    int mid = 0;
    QString path;             // where it is known to be listed; empty: not known
    QByteArray receiverId;    // the receiver id it went by: it comes back from its write by it
    QString version;          // the version it reported when it was listed; empty: none
    // Of a device waiting in update mode: the path its failure record names,
    // the port it was written in; it comes back from its write there. Empty:
    // nothing names it.
    QString recordedPath;
    bool waiting = false;     // it waits in update mode
    bool fromRecord = false;  // it is the device the failure record names
    QByteArray image;
    quint32 imageVersion() const;
    bool isReceiver() const;
    // Whether a listed device is of the target's kind (a receiver of its
    // class, or a mouse on its cable) with its ids.
    bool sameKind(const DeviceAllInfo &device) const;
    // Whether the updater, handed the image, might write this listed
    // device: it takes a device of the image's kind and ids, a receiver of
    // any class.
    bool imageFits(const DeviceAllInfo &device) const;
};

// Whether two targets are devices of one kind: one model, and a receiver
// of one class.
bool sameTargetKind(const UpdateTarget &a, const UpdateTarget &b);

// The receiver id a listed device goes by (its online answer's bytes 7-9,
// in that order, unlike devicesearch's receiverIdOf); empty when it tells
// none.
QByteArray pairingIdOf(const DeviceAllInfo &device);

// What the bus reports now, as the library tells it.
struct BusView {
    // The devices of the product family that told their ids, with their
    // version and receiver id.
    QList<DeviceAllInfo> devices;
    // Devices of the family that told no ids, or not the receiver id they go
    // by: the updater may still write one (isWired says whether it is a
    // mouse on its cable, by its product id).
    QList<DeviceAllInfo> unanswered;
    // How many devices waiting in update mode an image fits; -1 when the
    // library gave no count.
    std::function<int(const QByteArray &image)> waitingFor;
};
// Asked afresh of the library.
BusView readBus();
// A list a window keeps, with the library's count of waiting devices.
BusView busOf(const QList<DeviceAllInfo> &devices);

// The listed device at the target's path, of its kind and ids; null when
// none is. Outside a run, what a path can say of a device.
const DeviceAllInfo *listedAt(const UpdateTarget &target, const QList<DeviceAllInfo> &devices);
// Whether a device that answered tells another receiver id or version than
// these, which a device seen before told: a mouse that tells no receiver id
// is not one that told one, nor the other way round; a version either does
// not tell is no news.
bool tellsAnother(const QByteArray &receiverId, const QString &version, const DeviceAllInfo &now);
// Whether a listed device tells, in this read, that it is the target as it
// was confirmed: of its kind, with the receiver id it went by (none where
// it told none) and its version. Silence is no yes.
bool tellsItself(const UpdateTarget &target, const DeviceAllInfo &now);
// Whether the device in the port a device was offered in tells nothing
// whole in this read: no ids, no receiver id or no version. It may be the
// offered one.
bool silentInPort(const UpdateTarget &offered, const BusView &bus);
// Where a device offered at a path is on the bus now, as it tells itself:
// in its port, or, moved to another, the one device of its kind elsewhere
// that tells the receiver id it went by (it told one) and its version,
// while nothing in its port may still be it (a device there that tells
// nothing, or not its version). Null: nowhere.
const DeviceAllInfo *offeredDeviceNow(const UpdateTarget &offered, const BusView &bus);
// Whether a target of a plan is the device another plan offered: of its
// kind, waiting alike, and, listed, with the receiver id and version it
// told, in its port or, by a receiver id, in another.
bool sameOfferedDevice(const UpdateTarget &offered, const UpdateTarget &now);
// Whether a listed device answers at the version of the target's image.
bool runsImage(const UpdateTarget &target, const DeviceAllInfo &device);

// What a run has seen of the bus since the user confirmed it, read after
// read (at each of the library's device-change notices and at the run's
// own moments): which devices have stayed on it since, and which came onto
// it during a write or after one.
//
// A device stays only while it shows what it showed when first seen: its
// kind and ids, its receiver id, and its version until a write of its path
// began. A device that changed any of these is another one that took the
// path between two reads; one that told no ids tells nothing either way.
class BusWatch
{
public:
    // The user confirmed: the devices on the bus now are those that stay.
    void start(const BusView &bus);
    // A write of the device at `path` begins (empty: a device waiting in
    // update mode): its version may change from now on.
    void writeBegins(const QString &path = QString());
    // The updater told the write's end, or was given up on.
    void writeEnded();
    // A read of the bus: a device that went is gone for good (its path no
    // longer names it); one that came is new, during a write or after it.
    // `writeMayBeOver`: the updater may have finished the write already (it
    // reported its last step, or went on since): what came cannot be told
    // from the written device back yet, and is taken by a later read.
    void observe(const BusView &bus, bool writeMayBeOver = false);
    // The listed device that is the target: at its path, of its kind and
    // ids, on the bus without a break since the confirmation or since it
    // came back from its write. Null: not known.
    const DeviceAllInfo *known(const UpdateTarget &target, const BusView &bus) const;
    // Whether the device at the target's path when the user confirmed has
    // left it since (or changed), while a device of its kind is on the bus
    // now: the target went during the run and came back, at its path or
    // another, or another device took its place.
    bool leftAndBack(const UpdateTarget &target, const BusView &bus) const;
    // Whether a device of the target's kind is on the bus that came since
    // the confirmation and is not known as a target: a written device that
    // is not known may be it, or stand where it came back; one not written
    // may be it back (byReceiverId: one that tells another receiver id than
    // the target went by is not).
    bool strangerOfKind(const UpdateTarget &target, const BusView &bus, bool byReceiverId = false) const;
    // After the target's write, the last that began, the device that came
    // back from it: of a target known by its path, the device of its kind
    // that came into that path since the write began, by the receiver id
    // the target went by, and so into the path the record names of one
    // that waited in update mode; of one that waited where nothing names
    // its path, the one device of its kind that came after that write
    // ended, by the target's receiver id where it has one, while none of
    // its kind came during it, and so, `elsewhere` (its time to come back
    // into the port its record names is over), of one that waited with a
    // receiver id. A device that came during the write is never it. The
    // target takes its path and is known by it from then on. False: none
    // such, or more than one.
    bool adoptComeBack(UpdateTarget &target, const BusView &bus, bool elsewhere = false);

private:
    struct Arrival {
        DeviceAllInfo device;
        bool answered = true;   // it told its ids
    };
    struct Sighting {
        int write = -1;        // the write that began last when it came
        bool during = false;   // it came while that write went on
        bool stayed = false;   // on the bus since the confirmation, or known since it came back
        Arrival shown;         // what it showed when it came
    };
    // Whether the device now at a path is another than the one seen there.
    bool changed(const QString &path, const Sighting &seen, const Arrival &now) const;
    QMap<QString, Sighting> m_seen;
    QList<Arrival> m_cameDuring;   // devices that came during the last write
    QSet<QString> m_written;       // paths whose device a write began on
    QSet<QString> m_left;          // paths whose device of the confirmation went
    int m_write = -1;
    bool m_writing = false;
};

// What a target reports.
enum class TargetReport {
    Right,          // it answers at its image's version
    InUpdateMode,   // it is not known, and a device waits in update mode for its image
    OtherVersion,   // it answers at another version
    Missing         // it is not known, and nothing waits for its image
};
// What the target reports, `known` being the listed device that is it.
TargetReport readBackTarget(const UpdateTarget &target, const BusView &bus, const DeviceAllInfo *known);

// Of the devices the updater may write with this target's image, which it
// would take: a device waiting in update mode first, else the one listed
// device the image fits.
enum class UpdaterChoice {
    Target,     // the target, known, and no other device could take the image
    Absent,     // the target is not known on the bus, and no other device takes it
    Several,    // more than one device could take it
    Another,    // one device takes it, and it is not the target
    NoAnswer,   // the library did not answer what it would take
    AnotherWaiting  // one device waiting in update mode takes it, and it is not the target
};
UpdaterChoice updaterChoice(const UpdateTarget &target, const BusView &bus, const DeviceAllInfo *known);

// The configuration's group of the model with this model id (empty: none).
QString groupOfMid(int mid);
// The target of a device kind with the image the shelf holds for it (any
// version; empty when there is none).
UpdateTarget kindWithImage(int deviceCode, int receiverClass, int cid, int mid, const FirmwareShelf &shelf,
                           const ProductModels &product);
// The same with the images of "bin" and the configuration as they are now.
UpdateTarget targetWithImage(int deviceCode, int receiverClass, int cid, int mid);
// Every kind of the product, of one model (`mid`) or of each (-1): each
// receiver class, then the mouse, model by model, with its image (if any).
QList<UpdateTarget> productKinds(const FirmwareShelf &shelf, const ProductModels &product, int mid = -1);

// ---- The failure record ---------------------------------------------------------------
// The record names a kind of device (updatetraces.h) and, beside it, the
// device of that kind it was written for. It is a hint the bus confirms,
// never a lock: a device waiting in update mode is repaired whatever it
// names, the devices on the bus are offered their update as without it,
// and whether it stands is judged by its kind alone (recordStands).

// The failure record as the plans read it: the device it names, without
// an image.
struct RecordView {
    bool present = false;       // a record is stored, readable or not
    UpdateTarget device;        // null deviceCode: none, or one that cannot be read
};
RecordView readRecordView();

// Whether the record stands on this bus, the one rule every check and run
// goes by. One that cannot be read as a mouse or receiver of a model and
// class the product has does not; one of a kind the shelf holds no image
// for does (its repair says the file is missing); any other stands while
// a device waits in update mode for its kind's image (or the library gives
// no count) or a listed device of its kind runs an older version (or tells
// none), whichever device it named.
bool recordStands(const RecordView &record, const BusView &bus, const FirmwareShelf &shelf,
                  const ProductModels &product);

// Whether the bus may show the device the record names: a listed device of
// its kind that carries the recorded receiver id or none, or of a record
// without a receiver id any listed device of its kind.
bool recordedDeviceShown(const RecordView &record, const QList<DeviceAllInfo> &devices);

// Settles the record on the bus as it is now: one that no longer stands is
// removed (the diagnostics say why one is unreadable), and with no record a
// device of the product waiting in update mode for an image of "bin" is
// recorded, so that its repair is offered. True when a record remains. Not
// while an update may write a device: the caller asks that first.
bool settleUpdateFailRecord();

// Writes the record for a target whose write may leave it not right,
// unless a record of another device still stands: a second failure never
// hides the first. Whether the record names it now.
bool recordUnfinishedTarget(const UpdateTarget &target);
// Removes the record when it names this target.
bool forgetRecordOf(const UpdateTarget &target);

#endif // UPDATEREADBACK_H
