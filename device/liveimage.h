#ifndef LIVEIMAGE_H
#define LIVEIMAGE_H

// The live image g_flashDataMap as the mouse's own: when it may go to the
// mouse whole, how its reads are asked until one comes whole, and the cache
// that keeps what the mouse last told or took.
//
// The program writes the mouse only for what the user did: a change on a
// page, an import, a factory reset. A read or a report is never sent back:
// the mouse holds those bytes already, and where a report overtook a read
// it holds newer ones. Every whole-image write goes through sendLiveImage().
//
// The mouse stores an image it is sent in the profile it runs. So the live
// image goes to the mouse only while it is that profile's image, taken from
// a full read asked for after the last change. A change is anything after
// which the mouse may run, or hold, another configuration than the one
// read: another profile chosen (here or on the mouse), its configuration
// changed (status byte 2), a reconnection, a factory reset, another device
// chosen, the device server ended. Until a full read asked for after the
// change has been taken nothing sends the image: a report of the mouse only
// changes what is shown, a change the user makes is not sent and is told
// (the setters), and a read asked for before the change is not taken: it is
// asked for again.
//
// A read that comes damaged, or not at all, is asked for again, up to
// kFullReadTries failures in a row. A read nobody watches tells its first
// failure of each kind and its end; one the upload notice watches is told
// by the notice when it ends.

#include "flashdatamap.h"

constexpr int kFullReadTries = 4;
// How long a full read may take before it counts as lost: a slow radio link
// takes some 3 s.
constexpr int kFullReadAnswerMs = 5000;

// The mouse may hold or run another configuration than the live image.
// Any thread.
void liveImageChanged();
// A profile the mouse reports (event 14): another than the one it reported
// since the last full read is a change. Any thread.
void profileReported(int profile);

// A part of its configuration the mouse told on its own, already in the
// live image: news that a full read asked before it does not take over (a
// read asked after it is newer).
enum ReportedPart { ReportedDpiLevel, ReportedRate, ReportedDpiLed, ReportedLedBar, ReportedPartCount };
// GUI thread.
void partReported(ReportedPart part);

// Asks the mouse for its whole configuration (UsbServer_ReadAllFlashData).
// announced: the upload notice waits for the read and tells how it ended.
// Any thread.
void requestFullRead(bool announced);
// Asks for a full read unless one is on its way: the user made a change
// before the settings were read (or after reading gave up). GUI thread.
void askFullReadIfNone();
// The device server (re)started: reads asked of the one before are not
// answered.
void eventServerStarted();

// A decoded full read, with the parts the mouse reported since it was asked
// put in, becomes the live image. GUI thread.
enum class FullRead {
    Confirmed,            // asked for after the last change: the image may go to the mouse
    AskedBeforeAChange    // not the mouse's current configuration: not taken, asked again
};
FullRead takeFullRead(FlashDataMap &image, const DeviceAllInfo &device);
// The library could not decode the answer to a full read: the live image
// stays as it was, and the read is asked again. Any thread.
void fullReadDamaged();

// How the last round of full reads went.
enum class ReadOutcome {
    None,          // nothing asked since the start
    Reading,       // a read is on its way
    Read,          // the image of the mouse's current profile was taken
    GaveUp,        // kFullReadTries reads failed in a row
    DeviceSilent,  // the device stopped answering meanwhile
    Abandoned      // the device page was left
};
ReadOutcome fullReadOutcome();
bool fullReadOnItsWay();
// No read is on its way any more (the device page was left). GUI thread.
void abandonFullRead();

// The live image is the image of the mouse's current profile, read since
// the last change.
bool liveImageConfirmed();
// It is not, and no full read has been asked for since the change (a status
// change the re-read guard let pass, a switch of the mouse's own).
bool liveImageReadOwed();
// Sends the live image whole when it is confirmed; true when the mouse took
// it, and then the device's cache keeps it. GUI thread.
bool sendLiveImage();

// Keeps `image` as what `device` last told or took in its cache: written
// a second later at the latest, once however many changes come meanwhile
// (a dragged slider writes the disk once). GUI thread.
void keepDeviceCache(const DeviceAllInfo &device, const FlashDataMap &image);
// Writes at once what waits to be written (an orderly end).
void flushDeviceCache();

// Nothing read, nothing waiting: the start state (resetDeviceState).
void resetLiveImageState();
// The live image as it is stands for the mouse's current profile, as a full
// read asked for now would make it: for tests that fill it by hand.
void takeLiveImageAsRead();

#endif // LIVEIMAGE_H
