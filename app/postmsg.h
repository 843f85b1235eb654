/*
 * Declares PostMsg, one QObject through which windows, pages, the Worker thread and the device
 * callback send each other notifications. Each post function emits exactly one signal with the
 * same arguments: plain ints, bools and strings, FlashDataMap or DeviceAllInfo taken by value, or
 * a DongleRGB pointer. What an emit does depends on how the receiver connected. A direct
 * connection runs the slot inside the post call. A queued connection copies the arguments into an
 * event for the receiver's thread. A blocking-queued connection also makes the caller wait until
 * the slot has returned. The constructor is private, so every party meets on the object instance()
 * returns.
 */
#ifndef POSTMSG_H
#define POSTMSG_H

// The process-wide signal hub. Windows, pages, the Worker thread and the device
// callback never hold pointers to each other for notifications: senders emit a
// signal of the one hub and receivers connect their own slots to it. The
// signals are declared in a fixed order (their index in the meta-object).

#include "flashdatamap.h"

#include <QObject>
#include <QString>

class PostMsg : public QObject
{
    Q_OBJECT
public:
    // Returns the one hub object, which every sender and receiver shares, so a connect made on it
    // catches the posts of every other part of the program.
    static PostMsg *instance();

    // One emitting function per signal that is ever sent.
    void postChangeMainDialog(int index) { emit SigChangeMainDialog(index); }
    void postChangeSize(int index) { emit SigChangeSize(index); }
    // Buttoninterface connects to SigUpDataConfigUI with Qt::BlockingQueuedConnection. A post from
    // another thread waits here until the page's slot has finished, and a post from the page's own
    // thread would never return.
    void postUpDataConfigUI(int ToTalItem, int SelectIndex, bool ItemEnable) { emit SigUpDataConfigUI(ToTalItem, SelectIndex, ItemEnable); }
    // The map is taken by value, so no receiver ever shares the sender's own FlashDataMap. A
    // queued connection copies it once more into the event, which needs the type registered with
    // the meta-type system first.
    void postUpDataLightUIButton(FlashDataMap DataMap) { emit SigUpDataLightUIButton(DataMap); }
    void postUpDataLightLight(FlashDataMap DataMap) { emit SigUpDataLightLight(DataMap); }
    void postUpDataLightSensor(FlashDataMap DataMap) { emit SigUpDataLightSensor(DataMap); }
    void postUpDataLightUIA(FlashDataMap DataMap) { emit SigUpDataLightUIA(DataMap); }
    void postUpDataSensorUIB(FlashDataMap DataMap) { emit SigUpDataSensorUIB(DataMap); }
    void postUpDataButtonUIC(FlashDataMap DataMap) { emit SigUpDataButtonUIC(DataMap); }
    void postButtonToMacro(FlashDataMap DataMap, int KeyNumer) { emit SigButtonToMacro(DataMap, KeyNumer); }
    // DeviceAllInfo crosses the hub by value as well, under the same rule: queued receivers need
    // the type registered before the first post.
    void postSelectMouseInfo(DeviceAllInfo SelectInfo) { emit SigSelectMouseInfo(SelectInfo); }
    void postMouseOffLineo(int index) { emit SigMouseOffLineo(index); }
    void postMainPageChange() { emit SigMainPageChange(); }
    void postSecondPageChange() { emit SigSecondPageChange(); }
    void postSetMacroPage() { emit SigSetMacroPage(); }
    void postAddMacroButton() { emit SigAddMacroButton(); }
    void postDeleteMacroButton(QString MacroName) { emit SigDeleteMacroButton(MacroName); }
    void postMacroDownLoadData(QString MacroName, int index) { emit SigMacroDownLoadData(MacroName, index); }
    void postUpDataMacro(QString MacroName, int index) { emit SigUpDataMacro(MacroName, index); }
    void postUpDataParam(int index) { emit SigUpDataParam(index); }
    // SigUpDataReportRate, SigUpDataDPI and SigBattery are connected blocking-queued by
    // Buttoninterface. The caller of these three posts is held until the page has applied the
    // value.
    void postUpDataReportRate(int index) { emit SigUpDataReportRate(index); }
    void postUpDataDPI(int index) { emit SigUpDataDPI(index); }
    void postUpDataDPILed(FlashDataMap DataMap) { emit SigUpDataDPILed(DataMap); }
    void postTimerStop() { emit SigTimerStop(); }
    void postButtonEnable(int index) { emit SigButtonEnable(index); }
    void postLabelText(int index, QString Text) { emit SigLabelText(index, Text); }
    void postLabelTextB(QString TextA, QString Text) { emit SigLabelTextB(TextA, Text); }
    void postProgress(int index, int value) { emit SigProgress(index, value); }
    void postBattery(bool IsCharg, int Number, bool IsText) { emit SigBattery(IsCharg, Number, IsText); }
    void postAutoRepair(int index) { emit SigAutoRepair(index); }
    void postAutoRepairProgress(int index) { emit SigAutoRepairProgress(index); }
    void postLanguageSameA(int index) { emit SigLanguageSameA(index); }
    void postLanguageSameB(int index) { emit SigLanguageSameB(index); }
    void postCloseOffOnline() { emit SigCloseOffOnline(); }
    void postStartRecord(int index) { emit SigStartRecord(index); }
    void postUpDateButton(bool IsHide) { emit SigUpDateButton(IsHide); }
    void postMacroRename(QString Rename, QString Name) { emit SigMacroRename(Rename, Name); }
    void postSetver(int index) { emit SigSetver(index); }
    // Only the pointer travels through the hub. Under a queued connection, the DongleRGB it points
    // to has to outlive the delivery, because the hub neither copies nor deletes it.
    void postRGBValue(DongleRGB *Rgb) { emit SigRGBValue(Rgb); }
    void postLongRangeMode(bool Select) { emit SigLongRangeMode(Select); }
    void postForm() { emit SigForm(); }
    void postFormB() { emit SigFormB(); }
    void postEnterKey() { emit SigEnterKey(); }
    // SigFormReset is also connected blocking-queued by Buttoninterface, so this post returns only
    // after the page has run its reset slot.
    void postFormReset() { emit SigFormReset(); }
    void postHideModel(int index) { emit SigHideModel(index); }
    void postChangeStyle(int index, bool istrue) { emit SigChangeStyle(index, istrue); }
    void postMouseIndex(int index) { emit SigMouseIndex(index); }
    void postUpdateStart() { emit SigUpdateStart(); }
    void postCheckUpdate() { emit SigCheckUpdate(); }
    void postRepairCheckUpdate() { emit SigRepairCheckUpdate(); }
    void postSetNewVer() { emit SigSetNewVer(); }
    void postLightToFrom(int index) { emit SigLightToFrom(index); }
    void postButtonCheck() { emit SigButtonCheck(); }
    void postAllLanguage(int Index) { emit SigAllLanguage(Index); }
    void postDeleteMacro() { emit SigDeleteMacro(); }
    void postRenameMacro() { emit SigRenameMacro(); }
    void postSelectStackInde(int index) { emit SigSelectStackInde(index); }
    void postFocusIn(int index) { emit SigFocusIn(index); }
    void postFocusOut() { emit SigFocusOut(); }
    void postDeletKey() { emit SigDeletKey(); }
    void postRenameKey(int index) { emit SigRenameKey(index); }
    void postSetLabelVer(QString a, QString b) { emit SigSetLabelVer(a, b); }
    void postSetLabelVerB() { emit SigSetLabelVerB(); }
    void postGetRealVer() { emit SigGetRealVer(); }
    void postUpdateFrame(bool IsVis) { emit SigUpdateFrame(IsVis); }
    void postButtonclick() { emit SigButtonclick(); }
    void postSetStyle(int index) { emit SigSetStyle(index); }
    void postJuestOneDevice(bool Yes) { emit SigJuestOneDevice(Yes); }

signals:
    // The trailing numbers count the signals from zero in declaration order. Inserting or removing
    // a signal shifts every later number, so the order of this block is kept as it stands.
    void SigChangeMainDialog(int index);   // 0
    void SigChangeSize(int index);   // 1
    void SigUpDataConfigUI(int ToTalItem, int SelectIndex, bool ItemEnable);   // 2
    // Whatever a receiver does to its DataMap stays in its own copy, because the sender's map was
    // copied when the post function was called.
    void SigUpDataLightUIButton(FlashDataMap DataMap);   // 3
    void SigUpDataLightLight(FlashDataMap DataMap);   // 4
    void SigUpDataLightSensor(FlashDataMap DataMap);   // 5
    void SigUpDataLightUIA(FlashDataMap DataMap);   // 6
    void SigUpDataSensorUIB(FlashDataMap DataMap);   // 7
    void SigUpDataButtonUIC(FlashDataMap DataMap);   // 8
    void SigButtonToMacro(FlashDataMap DataMap, int KeyNumer);   // 9
    void SigSelectMouseInfo(DeviceAllInfo SelectInfo);   // 10
    void SigMouseOffLineo(int index);   // 11
    void SigMainPageChange();   // 12
    void SigSecondPageChange();   // 13
    void SigUpPageLight();   // 14
    void SigAddMacroButton();   // 15
    void SigDeleteMacroButton(QString MacroName);   // 16
    void SigMacroDownLoadData(QString MacroName, int index);   // 17
    void SigUpDataMacro(QString MacroName, int index);   // 18
    void SigUpDataParam(int index);   // 19
    void SigUpDataReportRate(int index);   // 20
    void SigUpDataDPI(int index);   // 21
    void SigUpDataDPILed(FlashDataMap DataMap);   // 22
    void SigTimerStop();   // 23
    void SigButtonEnable(int index);   // 24
    void SigLabelText(int index, QString Text);   // 25
    void SigLabelTextB(QString TextA, QString Text);   // 26
    void SigCloseUpdate();   // 27
    void SigProgress(int index, int value);   // 28
    void SigBattery(bool IsCharg, int Number, bool IsText);   // 29
    void SigAutoRepair(int index);   // 30
    void SigAutoRepairProgress(int index);   // 31
    void SigChangeLanguage(int index);   // 32
    void SigLanguageSameA(int index);   // 33
    void SigLanguageSameB(int index);   // 34
    void SigCloseOffOnline();   // 35
    void SigSetMacroPage();   // 36
    void SigStartRecord(int index);   // 37
    void SigUpDateButton(bool IsHide);   // 38
    void SigMacroRename(QString Rename, QString Name);   // 39
    void SigSetver(int index);   // 40
    void SigCloseProgress();   // 41
    void SigRGBValue(DongleRGB *Rgb);   // 42
    void SigLongRangeMode(bool Select);   // 43
    void SigForm();   // 44
    void SigFormB();   // 45
    void SigEnterKey();   // 46
    void SigFormReset();   // 47
    void SigHideModel(int index);   // 48
    void SigChangeStyle(int index, bool istrue);   // 49
    void SigContinue(int);   // 50
    void SigMouseIndex(int index);   // 51
    void SigUpdateStart();   // 52
    void SigCheckUpdate();   // 53
    void SigRepairCheckUpdate();   // 54
    void SigSetNewVer();   // 55
    void SigLightToFrom(int index);   // 56
    void SigButtonCheck();   // 57
    void SigAllLanguage(int Index);   // 58
    void SigDeleteMacro();   // 59
    void SigRenameMacro();   // 60
    void SigSelectStackInde(int index);   // 61
    void SigFocusIn(int index);   // 62
    void SigFocusOut();   // 63
    void SigDeletKey();   // 64
    void SigRenameKey(int index);   // 65
    void SigExport();   // 66
    void SigFormMove(int index);   // 67
    void SigSetLabelVer(QString a, QString b);   // 68
    void SigSetLabelVerB();   // 69
    void SigGetRealVer();   // 70
    void SigUpdateFrame(bool IsVis);   // 71
    void SigButtonclick();   // 72
    void SigSetStyle(int index);   // 73
    void SigJuestOneDevice(bool Yes);   // 74

private:
    // Private, so instance() is the only place a hub is made. A second PostMsg would carry signals
    // that none of the connected receivers listen to.
    explicit PostMsg(QObject *parent = nullptr);
};

#endif // POSTMSG_H
