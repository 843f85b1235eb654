#ifndef LIVEIMAGE_H
#define LIVEIMAGE_H

// The live image g_flashDataMap as the mouse's own: when it may go to the
// mouse whole, and the cache that keeps what the mouse last told or took.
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
// (the setters), and a read asked for before the change is shown but asked
// for again. Every whole-image write goes through sendLiveImage().

#include "flashdatamap.h"

// The mouse may hold or run another configuration than the live image.
// Any thread.
void liveImageChanged();
// A profile the mouse reports (event 14): another than the one it reported
// since the last full read is a change. Any thread.
void profileReported(int profile);

// Asks the mouse for its whole configuration (UsbServer_ReadAllFlashData).
// announced: the upload notice waits for the answer and tells when it does
// not come; an answer nobody waits for is told at once when damaged. Any
// thread.
void requestFullRead(bool announced);

// A decoded full read becomes the live image. GUI thread.
enum class FullRead {
    Confirmed,            // asked for after the last change: the image may go to the mouse
    AskedBeforeAChange    // shown, but not the mouse's current configuration: ask again
};
FullRead takeFullRead(const FlashDataMap &image, const DeviceAllInfo &device);
// The library could not decode the answer to a full read: the live image
// stays as it was. True when nobody waits to tell it, so the caller tells
// it now. Any thread.
bool fullReadDamaged();
// The last full read asked for came damaged (the upload notice says so).
bool lastFullReadDamaged();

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
