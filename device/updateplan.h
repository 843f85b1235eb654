#ifndef UPDATEPLAN_H
#define UPDATEPLAN_H

// What a firmware update offers, and which devices it would write: a
// function of the devices a window lists, the failure record, the images
// found in "bin" and the product configuration, for each place a user
// starts an update. Nothing here reads a file or the configuration, writes
// a device, a record or a program-wide value: the update engine
// (updateengine.h) asks for a plan when a dialog offers a run, and again
// when the user confirms it, and writes the targets of that second plan.

#include "updatedecision.h"
#include "updatereadback.h"

#include <QList>
#include <QString>

// Why a plan offers nothing, or why a step did not write: each window shows
// its own text for it.
enum class UpdateReason {
    None,          // an update or a repair is offered
    Error,         // the listed devices or the record do not fit
    NoReceiver,    // the receiver is missing
    NoCable,       // the mouse on its cable is missing
    MouseOffCable, // the mouse is reached through its receiver, not on its cable
    ForeignMouse,  // the mouse on the cable is of another model than the receiver
    MultiMouse,    // several mice on their cables
    MultiDongle,   // several receivers
    NoDevice,      // no device waits in update mode / no device to write
    SameDevice,    // several devices would take the image
    OtherDevice,   // the device the updater would write is not the one confirmed
    WiredMode,     // the mouse step found no mouse on its cable
    VersionNew,    // every device already runs the images of "bin"
    FileError,     // "bin" holds no usable image for the device
    NoReceiverImage, // a receiver waits for an image "bin" does not hold
    NoMouseImage,  // a mouse waits for an image "bin" does not hold
    NoAnswer,      // the library did not answer, or a device offered did not tell itself in its port
    StillWriting,  // a write given up on may still be going on
    Changed        // the devices offered left their places, and one of their kind is on the bus now
};

struct UpdatePlan {
    UpdateReason reason = UpdateReason::None;
    // The devices to write, in order: devices waiting in update mode first.
    QList<UpdateTarget> targets;
    // Devices the run cannot write (offered ones the confirmation no longer
    // finds, the recorded device the bus does not show, a part whose file
    // is damaged): the run names them at its end.
    QList<UpdateTarget> unreachable;
    // Offered devices the confirmation finds in another port than they were
    // offered in, where the run cannot follow them (they tell no receiver
    // id, or more than one device tells theirs): not written, and the run
    // names them as disconnected.
    QList<UpdateTarget> moved;
    // A device of the plan's model that may wait for an image "bin" does
    // not hold, or whose only newer file there is damaged (its device code;
    // 0: none): what can be written is, and the run then names that file.
    int missingImage = 0;
    // The receiver class the plan speaks of (the listed receiver's, or the
    // record's).
    int receiverClass = 0;
    bool offered() const { return reason == UpdateReason::None && !targets.isEmpty(); }
    int indexOf(int deviceCode) const;
};

// What every plan is made of besides the devices: the images found and the
// product configuration.
struct PlanSources {
    FirmwareShelf images;
    ProductModels product;
};
// As "bin" and the configuration are now.
PlanSources readPlanSources();

// The settings page's update of the chosen device: a device of its model
// waiting in update mode first, else the receiver and the mouse on its
// cable of `bus` (at a check, the devices the device page lists, each as it
// tells itself in its port); the record names no device of its own.
// `cardReceiverId`: the receiver id of the receiver whose card the page
// shows (the one chosen, or the one whose mouse the page followed onto its
// cable); empty on a mouse's card. A part whose only newer file is damaged
// is not written: the run names its file.
UpdatePlan planSettingsUpdate(const BusView &bus, const DeviceAllInfo &selected, const QByteArray &cardReceiverId,
                              const RecordView &record, const PlanSources &sources);
// The device list's repair: every device of the product waiting in update
// mode, then the devices of the recorded model on the bus whose image
// differs; the recorded device the bus does not show is unreachable. No
// record: nothing, and no reason.
UpdatePlan planRepair(const BusView &found, const RecordView &record, const PlanSources &sources);
// The main window's automatic update of the one device shown: its receiver,
// and the mouse paired with it when the mouse's image is new against the
// version kept for the model (`keptMouseVersion`); a device waiting in
// update mode for an image of the model first. The mouse is named by no
// path: it is not on its cable, and a run writes it only where it is known.
UpdatePlan planAutomaticUpdate(const BusView &shown, const RecordView &record, const QString &keptMouseVersion,
                               const PlanSources &sources);

// Whether a device of a kind (its code, class and ids) waits in update
// mode, counted by its kind's header alone, whatever "bin" holds for it.
bool kindWaitsInUpdateMode(const UpdateTarget &kind, const BusView &bus, const PlanSources &sources);

// The device code of a kind of the product (receivers before the mouse) of
// which a device waits in update mode while "bin" holds no image for it;
// 0: none. No repair can write such a device until the image is there.
int kindWaitingWithoutImage(const BusView &bus, const PlanSources &sources);

#endif // UPDATEPLAN_H
