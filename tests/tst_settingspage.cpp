// The settings page against the simulated receiver and mouse: what the
// update button offers for the listed devices and the failure record, the
// version labels, the language choice, the options the page carries without
// a control, and where the update dialog stands.

#include "HIDUsb.h"
#include "autostart.h"
#include "configsettings.h"
#include "deviceenumeration.h"
#include "devicestate.h"
#include "firmwareimage.h"
#include "firmwarebench.h"
#include "formsetting.h"
#include "globals.h"
#include "hidusb_sim.h"
#include "inputpica.h"
#include "inputpicb.h"
#include "ledinfo.h"
#include "lightmodeset.h"
#include "macrosettings.h"
#include "pagerepairdialog.h"
#include "postmsg.h"
#include "registry.h"
#include "screenmetrics.h"
#include "settingsbench.h"
#include "startup.h"
#include "testsupport.h"
#include "updaterepair.h"
#include "updateengine.h"
#include "updatetraces.h"
#include "widgetfonts.h"
#include "worker.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QDialog>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A text of the settings page; 100 + n: text n of the update dialog's page.
QString formText(int position)
{
    // Positions from 100 up index the update dialog's table after subtracting 100, lower ones the
    // settings page's, both in language 0: 115 gives text 15 of g_langAutoRepair, 23 gives text 23
    // of g_langFormSetting. The tests compare widget texts against this.
    return position >= 100 ? langText(g_langAutoRepair, 0, position - 100) : langText(g_langFormSetting, 0, position);
}

// Registered in supportPage as the QDesktopServices handler for the web and file schemes, so a URL
// the page opens lands here instead of starting a browser. The slot name must match the "open"
// string passed to setUrlHandler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open(), in order of arrival; supportPage turns them into strings and
    // compares the list as a whole, so zero, one or a repeated open are all told apart.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// Each test gets a fresh page and firmware folder from init and loses both in cleanup. Rows drive
// the simulated receiver and mouse through the bench helpers, then check the page's widgets, the
// PostMsg signals and the globals the page writes.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private:
    // Created before the page in init and released after it in cleanup, so the page never outlives
    // the folder it was tested with.
    std::unique_ptr<FirmwareProgramFolder> folder;
    // Releasing it also clears g_updateRepairDialog, which updateDialogBeforeFirstPaint checks
    // right after page.reset().
    std::unique_ptr<FormSetting> page;

    // Searches by object name at any depth below the page, so the tests reach designer-named
    // widgets such as label_5 without accessors on FormSetting.
    template <typename T>
    T *child(const char *name)
    {
        return page->findChild<T *>(name);
    }
    // The update button is the tool button named Receive_2; its text and style sheet are what the
    // tests read to learn what it offers.
    QToolButton *updateButton() { return child<QToolButton>("Receive_2"); }

    // QVERIFY inside a helper returns only from the helper: a failed start is recorded as a
    // failure and the calling test carries on.
    void bench(const QString &fixture, int receiverImage, int mouseImage)
    {
        QVERIFY(startSettingsBench(*folder, fixture, receiverImage, mouseImage));
    }

    // Centres the update dialog on the page in global coordinates, then shifts it. Page at global
    // (100,200), 600x400, dialog 300x200, offset (75,75): x = 100 + 150 + 75 = 325, y = 200 + 100
    // + 75 = 375.
    QPoint dialogPlace(int dx, int dy)
    {
        // The dialog is a top-level window, so its pos() is global; mapping the page origin puts
        // both in the same frame.
        const QPoint g = page->mapToGlobal(QPoint(0, 0));
        return QPoint(g.x() + (page->width() - g_updateRepairDialog->width()) / 2 + dx,
                      g.y() + (page->height() - g_updateRepairDialog->height()) / 2 + dy);
    }

private slots:
    // Runs once before any test, before the first init.
    void initTestCase() { startFirmwareTests(); }

    // Bench, run state and failure record are reset before a page is built, so no row inherits a
    // failure record or a running update from the one before.
    void init()
    {
        resetFirmwareBench();
        resetUpdateRunState();
        removeUpdateFailInfo();
        folder.reset(new FirmwareProgramFolder);
        page.reset(new FormSetting);
        // With the fonts the program gives the page.
        scaleWidgetFonts(page.get(), fontFactorForDpi(logicalScreenDpi()));
        // Builds the update dialog now instead of after the first paint, so the other tests can
        // use g_updateRepairDialog straight away.
        page->buildUpdateDialogs();
        page->show();
        // Waiting for exposure makes geometry, mapToGlobal and mouse clicks valid.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    // The page goes first, then the folder; the device list is global and outlives both, so it is
    // emptied here. Pending events are then run so nothing queued by this test reaches the next.
    void cleanup()
    {
        page.reset();
        folder.reset();
        g_deviceList.clear();
        QCoreApplication::processEvents();
    }

    // The update button: what the dialog offers, or why it cannot.
    void updateButtonOffers_data()
    {
        // These columns are filled, in order, by the first six values of each row: fixture, listed
        // devices, chosen device, failure record and the two image values.
        addSettingsBenchColumns();
        QTest::addColumn<int>("text");            // FormSetting position; -1 the ready view
        QTest::addColumn<int>("imageCount");      // 0: not looked at
        QTest::addColumn<QString>("recordAfter"); // "=": the record as it was

        // The common fixture holds R1 and M1; rows append further receivers, mice or boot devices
        // to it.
        const QString both = updateBench();
        const QStringList pair{"R1", "M1"};
        const QStringList m1{"M1"};
        // Opening with no device listed still shows the modal dialog, with settings text 25 as its
        // reason.
        QTest::newRow("nothing listed") << both << QStringList() << "R1" << "" << 0x103 << 0x106 << 25 << 0 << "=";
        QTest::newRow("two receivers among three")
            << both + receiverFixture("R2", 8, 1) << QStringList{"R1", "R2", "M1"} << "R1" << "" << 0x103 << 0x106 << 27
            << 0 << "=";
        QTest::newRow("two mice on their cables among three")
            << both + mouseFixture("M2", 1, true) << QStringList{"R1", "M1", "M2"} << "R1" << "" << 0x103 << 0x106 << 26
            << 0 << "=";
        // The receiver reaches its mouse, which is not on its cable: it is
        // there, only to be connected.
        QTest::newRow("a receiver alone") << both << QStringList{"R1"} << "R1" << "" << 0x103 << 0x106 << 115 << 0 << "=";
        QTest::newRow("a mouse on its cable alone") << both << m1 << "M1" << "" << 0x103 << 0x106 << 23 << 0 << "=";
        // A record that names no device gives way to the receiver waiting in
        // update mode: its repair is offered.
        QTest::newRow("a record of three fields, the receiver waits")
            << receiverWaitingBench() << m1 << "M1" << "211,4,33" << 0x103 << 0x106 << -1 << 2 << "211,4,33,1";
        QTest::newRow("a record of another device, the receiver waits")
            << receiverWaitingBench() << m1 << "M1" << "212,4,33,1" << 0x103 << 0x106 << -1 << 2 << "211,4,33,1";
        QTest::newRow("no record, the receiver waits")
            << receiverWaitingBench() << m1 << "M1" << "" << 0x103 << 0x106 << -1 << 2 << "211,4,33,1";
        QTest::newRow("receiver failed, a receiver listed")
            << both << QStringList{"R1"} << "R1" << "211,4,33,1" << 0x103 << 0x106 << 115 << 0 << "=";
        QTest::newRow("mouse failed, a mouse listed") << both << m1 << "M1" << "210,4,33,1" << 0x103 << 0x106 << 23 << 0 << "=";
        QTest::newRow("recorded CID of another product")
            << receiverWaitingBench() << m1 << "M1" << "211,4,34,1" << 0x103 << 0x106 << -1 << 2 << "211,4,33,1";
        // With receiver image 0 the repair cannot start: dialog text 16, and the record stays as
        // it was.
        QTest::newRow("receiver failed, no receiver image")
            << receiverWaitingBench() << m1 << "M1" << "211,4,33,1" << 0 << 0x106 << 116 << 0 << "=";
        QTest::newRow("receiver failed, nothing in update mode")
            << both << m1 << "M1" << "211,4,33,1" << 0x103 << 0x106 << 23 << 0 << "=";
        // A second boot device B3 in update mode gives text 17 instead of a repair.
        QTest::newRow("receiver failed, two in update mode")
            << receiverWaitingBench() + bootFixture("B3", 211, 1, "QZR-4K", "") << m1 << "M1" << "211,4,33,1" << 0x103
            << 0x106 << 17 << 0 << "=";
        // The image count follows the mouse image: 0x106 adds the mouse to the repair (2 images),
        // 0x105 leaves the receiver alone (1).
        QTest::newRow("receiver repair, the mouse new too")
            << receiverWaitingBench() << m1 << "M1" << "211,4,33,1" << 0x103 << 0x106 << -1 << 2 << "=";
        QTest::newRow("receiver repair, the mouse current")
            << receiverWaitingBench() << m1 << "M1" << "211,4,33,1" << 0x103 << 0x105 << -1 << 1 << "=";
        QTest::newRow("mouse repair") << mouseWaitingBench() << QStringList{"R1"} << "R1" << "210,4,33,1" << 0x102 << 0x106
                                      << -1 << 1 << "=";
        QTest::newRow("two receivers listed")
            << both + receiverFixture("R2", 8, 1) << QStringList{"R1", "R2"} << "R1" << "" << 0x103 << 0x106 << 24 << 0 << "=";
        // A mouse model other than the receiver's gives dialog text 14 when R1 is chosen, but
        // settings text 23 when M3 itself is chosen.
        QTest::newRow("receiver and a mouse of another model")
            << both + mouseFixture("M3", 2, true) << QStringList{"R1", "M3"} << "R1" << "" << 0x103 << 0x106 << 114 << 0 << "=";
        QTest::newRow("a mouse of another model and its receiver's mouse missing")
            << both + mouseFixture("M3", 2, true) << QStringList{"R1", "M3"} << "M3" << "" << 0x103 << 0x106 << 23 << 0 << "=";
        // With both listed, the image count is how many of the two images differ from the devices,
        // and with neither there is no dialog and text 18.
        QTest::newRow("both new") << both << pair << "R1" << "" << 0x103 << 0x106 << -1 << 2 << "=";
        QTest::newRow("only the mouse new") << both << pair << "R1" << "" << 0x102 << 0x106 << -1 << 1 << "=";
        QTest::newRow("only the receiver new") << both << pair << "R1" << "" << 0x103 << 0x105 << -1 << 1 << "=";
        QTest::newRow("both current") << both << pair << "R1" << "" << 0x102 << 0x105 << 18 << 0 << "=";
    }
    // Fetches only the columns the checks need; the bench columns are read by
    // startSettingsBenchRow from the current row.
    void updateButtonOffers()
    {
        QFETCH(QString, record);
        QFETCH(int, text);
        QFETCH(int, imageCount);
        QFETCH(QString, recordAfter);

        QVERIFY(startSettingsBenchRow(*folder));
        page->SetVer(5);
        // The simulator's call log is emptied so that only the click's traffic remains in it.
        hidsim::clearCalls();

        QTest::mouseClick(updateButton(), Qt::LeftButton);

        // Text 18 is the up-to-date case: nothing opens and the button keeps that word. Any other
        // offer opens the modal dialog and turns the button's text to 7.
        if (text == 18) {
            QVERIFY(!g_updateRepairDialog->isVisible());
            QCOMPARE(updateButton()->text(), formText(18));
        } else {
            QVERIFY(g_updateRepairDialog->isVisible());
            QVERIFY(g_updateRepairDialog->isModal());
            QCOMPARE(g_updateRepairDialog->stateText(),
                     text < 0 ? langText(g_langAutoRepair, 0, 12) : formText(text));
            QCOMPARE(updateButton()->text(), formText(7));
        }
        // 0 means the row does not look at the count.
        if (imageCount)
            QCOMPARE(g_updateImageCount, imageCount);
        // Only a ready offer is checked for receiver class 4.
        if (text < 0)
            QCOMPARE(g_updateReceiverClass, 4);
        // "=" expects the record untouched; any other value is the record the offer wrote.
        QCOMPARE(readUpdateFailInfo(), recordAfter == "=" ? record : recordAfter);

        // Escape on the offer closes it: no run ended, so the window stays
        // on the device page.
        if (text < 0) {
            // The Escape happens as if on the device page; the spy proves closing the offer sends
            // no main-dialog change.
            g_devicePageActive = 1;
            QSignalSpy mainDialog(PostMsg::instance(), &PostMsg::SigChangeMainDialog);
            QTest::keyClick(g_updateRepairDialog, Qt::Key_Escape);
            QVERIFY(!g_updateRepairDialog->isVisible());
            QCOMPARE(mainDialog.count(), 0);
        }
    }

    // The update dialog is built after the window's first paint; a page that
    // needs it before then (an update asked for at once) builds it there and
    // then, and shows the same offer.
    void updateDialogBeforeFirstPaint_data()
    {
        addSettingsBenchColumns();
        QTest::addColumn<bool>("painted");

        const QString both = updateBench();
        QTest::newRow("asked before the first paint") << both << QStringList{"R1", "M1"} << "R1" << "" << 0x103
                                                      << 0x106 << false;
        QTest::newRow("asked after the first paint") << both << QStringList{"R1", "M1"} << "R1" << "" << 0x103
                                                     << 0x106 << true;
    }
    // Both rows end with the same ready offer; they differ only in whether the dialog existed
    // before the click.
    void updateDialogBeforeFirstPaint()
    {
        QFETCH(bool, painted);

        // Drops init's page, which was built with buildUpdateDialogs, so the global dialog pointer
        // is null again.
        page.reset();
        QVERIFY(!g_updateRepairDialog);
        // Constructing a page does not build the dialog or the notice; only painting or a need for
        // them does.
        page.reset(new FormSetting);
        QVERIFY(!g_updateRepairDialog);
        QVERIFY(!page->updateNotice());
        if (painted) {
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page.get()));
            // The dialog is built some time after the first paint, hence the polling wait instead
            // of a plain check.
            QTRY_VERIFY(g_updateRepairDialog);
            QVERIFY(page->updateNotice());
            // The dialogs no window shows are not built with the others.
            const auto kept = [] {
                int count = 0;
                for (QWidget *widget : QApplication::topLevelWidgets())
                    count += qobject_cast<LedInfo *>(widget) || qobject_cast<InputPicA *>(widget)
                             || qobject_cast<InputPicB *>(widget) || qobject_cast<LightModeSet *>(widget);
                return count;
            };
            // None exists after the first paint; each is built on first request by its accessor.
            QCOMPARE(kept(), 0);
            // Asking twice returns the same LedInfo, so the accessor builds once and keeps it.
            QVERIFY(page->ledInfo() && page->ledInfo() == page->ledInfo());
            QVERIFY(page->inputPicA() && page->inputPicB() && page->lightModeSet());
            // Now exactly one of each of the four classes exists.
            QCOMPARE(kept(), 4);
        }

        // In the unpainted row this click is the first need for the dialog, so the page must build
        // it here.
        QVERIFY(startSettingsBenchRow(*folder));
        page->SetVer(5);
        updateButton()->click();

        QVERIFY(g_updateRepairDialog);
        QVERIFY(page->updateNotice());
        QVERIFY(g_updateRepairDialog->isVisible());
        QCOMPARE(g_updateRepairDialog->stateText(), langText(g_langAutoRepair, 0, 12));
        g_updateRepairDialog->hide();
    }

    // The version labels and whether the page offers an update.
    void versionLabels_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("receiverImage");
        QTest::addColumn<QString>("receiverLabel");
        QTest::addColumn<QString>("mouseLabel");
        QTest::addColumn<int>("updateFrame");   // -1 not emitted, else its argument
        QTest::addColumn<bool>("waiting");      // the button's face says an update waits
        QTest::addColumn<int>("labelAnswers");  // SigSetLabelVerB

        // The receiver image alone varies here; the mouse image is 0x105, or 0 when the receiver
        // image is 0, in which case the folder's images are removed too.
        QTest::newRow("a version report, new images") << "SetVer 0" << 0x103 << "v1.02" << "v1.05" << 1 << true << 0;
        QTest::newRow("a version report, current images") << "SetVer 0" << 0x102 << "v1.02" << "v1.05" << 0 << false << 0;
        QTest::newRow("a version report, no bin folder") << "SetVer 0" << 0 << "v1.02" << "v1.05" << -1 << false << 0;
        // SetVer 6 empties both labels; index 7 leaves the markers "r" and "m" as they were.
        QTest::newRow("a device chosen empties the labels") << "SetVer 6" << 0x103 << "" << "" << -1 << false << 0;
        QTest::newRow("an unknown index") << "SetVer 7" << 0x103 << "r" << "m" << -1 << false << 0;
        // postLabelText index 0 sets the receiver label, 1 the mouse label, 2 neither; each
        // answers once on SigSetLabelVerB.
        QTest::newRow("a new receiver version") << "label 0" << 0x103 << "v2.00" << "m" << -1 << false << 1;
        QTest::newRow("a new mouse version") << "label 1" << 0x103 << "r" << "v2.00" << -1 << false << 1;
        QTest::newRow("an unknown label") << "label 2" << 0x103 << "r" << "m" << -1 << false << 1;
        // The device list's answer sets the receiver label and the waiting face, yet emits no
        // update frame.
        QTest::newRow("the device list's receiver answer") << "labelB" << 0x103 << "v9.01" << "m" << -1 << true << 0;
        // "Up to date" after an update, then a report: a newer image in bin/
        // is offered, a current one keeps the button's word.
        QTest::newRow("up to date, then a report with new images")
            << "current, SetVer 0" << 0x103 << "v1.02" << "v1.05" << 1 << true << 0;
        QTest::newRow("up to date, then a report with current images")
            << "current, SetVer 0" << 0x102 << "v1.02" << "v1.05" << 0 << false << 0;
    }
    // Each row does one action on a page whose labels hold known markers, then checks the labels,
    // the frame signal, the dialog, the button's face and its text.
    void versionLabels()
    {
        QFETCH(QString, action);
        QFETCH(int, receiverImage);
        QFETCH(QString, receiverLabel);
        QFETCH(QString, mouseLabel);
        QFETCH(int, updateFrame);
        QFETCH(bool, waiting);
        QFETCH(int, labelAnswers);

        // Mouse image 0x105 unless the receiver image is 0; then the folder's images are removed
        // as well, for the no-bin-folder row.
        bench(updateBench(), receiverImage, receiverImage ? 0x105 : 0);
        if (!receiverImage)
            folder->removeImages();
        listDevices({"R1", "M1"}, "M1");
        selectDevice("R1", "M1");
        // The markers "r" and "m" let rows tell an untouched label from one rewritten with the
        // same version.
        child<QLabel>("label_5")->setText("r");
        child<QLabel>("label_7")->setText("m");
        // The prefix "current, " is 9 characters, which is why 9 are removed below to leave the
        // action itself.
        const bool upToDate = action.startsWith("current, ");
        if (upToDate) {
            // postSetNewVer makes the button read text 18, the word the up-to-date rows start
            // from.
            PostMsg::instance()->postSetNewVer();
            QCOMPARE(updateButton()->text(), formText(18));
            action.remove(0, 9);
        }
        // The spies are made after the setup, so only the action's emissions are counted.
        QSignalSpy frame(PostMsg::instance(), &PostMsg::SigUpdateFrame);
        QSignalSpy answers(PostMsg::instance(), &PostMsg::SigSetLabelVerB);

        if (action.startsWith("SetVer"))
            page->SetVer(action.section(' ', 1).toInt());
        else if (action == "labelB")
            PostMsg::instance()->postLabelTextB("v9.01", "true");
        else
            PostMsg::instance()->postLabelText(action.section(' ', 1).toInt(), "v2.00");

        QCOMPARE(child<QLabel>("label_5")->text(), receiverLabel);
        QCOMPARE(child<QLabel>("label_7")->text(), mouseLabel);
        // An argument of true opens the dialog at once, while false leaves it hidden, as the row
        // with current images shows.
        QCOMPARE(frame.count(), updateFrame < 0 ? 0 : 1);
        if (updateFrame >= 0)
            QCOMPARE(frame.first().at(0).toBool(), updateFrame == 1);
        // An offered update opens the dialog at once.
        QCOMPARE(g_updateRepairDialog->isVisible(), updateFrame == 1);
        // The waiting face is the style sheet naming WaitUpdate.png.
        QCOMPARE(updateButton()->styleSheet().contains("WaitUpdate.png"), waiting);
        QCOMPARE(answers.count(), labelAnswers);
        // After being up to date, an offered update turns the word back to text 7; otherwise it
        // stays 18.
        if (upToDate)
            QCOMPARE(updateButton()->text(), formText(updateFrame == 1 ? 7 : 18));
    }

    // Every way to choose a language stores it and re-texts the windows.
    void languageChoice_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("chineseHighlighted");
        QTest::addColumn<bool>("upToDate");   // the update button said so before
        QTest::newRow("English button") << "pushButton" << 0 << false << false;
        QTest::newRow("English badge, up to date") << "toolButton" << 0 << false << true;
        QTest::newRow("Chinese button") << "pushButton_2" << 1 << true << false;
        QTest::newRow("Chinese badge, up to date") << "toolButton_2" << 1 << true << true;
        // A language the program does not ship: the texts fall back, nothing
        // breaks.
        QTest::newRow("language 5, no button") << "comboBox" << 5 << true << false;
    }
    void languageChoice()
    {
        QFETCH(QString, control);
        QFETCH(int, language);
        QFETCH(bool, chineseHighlighted);
        QFETCH(bool, upToDate);

        // Start from the other language.
        g_language = language == 0 ? 1 : 0;
        PostMsg::instance()->postAllLanguage(g_language);
        if (upToDate)
            PostMsg::instance()->postSetNewVer();
        // The spies come after the start-up post, so each should count exactly the choice's one
        // emission.
        QSignalSpy all(PostMsg::instance(), &PostMsg::SigAllLanguage);
        QSignalSpy same(PostMsg::instance(), &PostMsg::SigLanguageSameA);

        if (control == "comboBox")
            page->on_comboBox_activated(language);
        else
            QTest::mouseClick(page->findChild<QAbstractButton *>(control), Qt::LeftButton);

        // Stored as a decimal string under group Language, key Language, through MacroSettings.
        QCOMPARE(MacroSettings::instance()->readString("Language", "Language"), QString::number(language));
        QCOMPARE(g_language, language);
        QCOMPARE(all.count(), 1);
        QCOMPARE(all.first().at(0).toInt(), language);
        QCOMPARE(same.count(), 1);
        QCOMPARE(same.first().at(0).toInt(), language);
        QCOMPARE(child<QLabel>("label_28")->text(), langText(g_langScreenInfo, language, 2));
        QCOMPARE(child<QLabel>("label_4")->text(), langText(g_langScreenInfo, language, 8));
        // Guards the language-5 row, where an empty text would also equal a missing table entry.
        QVERIFY(!child<QLabel>("label_28")->text().isEmpty());
        // The update button says what it said before, in the new language;
        // up to date, it still checks nothing when clicked.
        QCOMPARE(updateButton()->text(), langText(g_langFormSetting, language, upToDate ? 18 : 7));
        // The image list is cleared first, so a check run by the click would show up as a filled
        // list.
        if (upToDate) {
            g_firmwareImageList.clear();
            QTest::mouseClick(updateButton(), Qt::LeftButton);
            QVERIFY(!g_updateRepairDialog->isVisible());
            QVERIFY(g_firmwareImageList.isEmpty());
        }
        QCOMPARE(g_updateWarningText, langText(g_langFormSetting, language, 14));
        // A button counts as grey when its style sheet holds that colour triple; exactly one of
        // the two is grey.
        const bool chineseGrey = child<QPushButton>("pushButton_2")->styleSheet().contains("88,90,92");
        const bool englishGrey = child<QPushButton>("pushButton")->styleSheet().contains("88,90,92");
        QCOMPARE(!chineseGrey, chineseHighlighted);
        QCOMPARE(englishGrey, chineseHighlighted);
        // Grey, the Chinese name's picture paints as the button's own text.
        QPushButton *chinese = child<QPushButton>("pushButton_2");
        // A grab with the event filters in place, then one after removing every child as a filter:
        // equal images show the grey button's own text already paints what the filter would.
        const QImage painted = chinese->grab().toImage();
        for (QObject *overPainter : chinese->children())
            chinese->removeEventFilter(overPainter);
        QCOMPARE(painted, chinese->grab().toImage());
    }

    // The options the page carries without a control, called directly.
    void optionSlots_data()
    {
        // A slot is taken by name and called with argument; the other columns give the expected
        // side effects, with empty or 0 meaning "not checked" or "unchanged" as noted.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("argument");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("writesEnabled");
        QTest::addColumn<QString>("macroKey");    // group/key written to Macro.ini
        QTest::addColumn<QString>("macroValue");
        QTest::addColumn<int>("autostart");       // -1 not looked at, 0 absent, 1 present
        QTest::addColumn<int>("ledMode");         // the receiver's LED mode written; 0 none
        QTest::addColumn<int>("longRange");       // the receiver's long-range mode afterwards
        QTest::addColumn<int>("offlineNotices");

        // The start-up rows start from a stale entry with another path, so turning it on must
        // rewrite the entry and turning it off must remove it.
        QTest::newRow("start with the system") << "on_checkBox_3_toggled" << true << true << true << "AutoStart/Enable"
                                               << "1" << 1 << 0 << 0 << 0;
        QTest::newRow("start with the system, clicked") << "on_checkBox_clicked" << true << true << true
                                                        << "AutoStart/Enable" << "1" << 1 << 0 << 0 << 0;
        QTest::newRow("not with the system") << "on_checkBox_3_toggled" << false << true << true << "AutoStart/Enable"
                                             << "0" << 0 << 0 << 0 << 0;
        QTest::newRow("start minimised") << "on_checkBox_5_toggled" << true << true << true << "AutoMin/Enable" << "1"
                                         << -1 << 0 << 0 << 0;
        QTest::newRow("not minimised") << "on_checkBox_5_toggled" << false << true << true << "AutoMin/Enable" << "0"
                                       << -1 << 0 << 0 << 0;
        QTest::newRow("receiver light 2") << "on_ReUntil_2_toggled" << true << true << true << "" << "" << -1 << 2 << 0
                                          << 0;
        QTest::newRow("receiver light 3") << "on_ReUntil_3_toggled" << true << true << true << "" << "" << -1 << 3 << 0
                                          << 0;
        QTest::newRow("receiver light unchecked") << "on_ReUntil_2_toggled" << false << true << true << "" << "" << -1
                                                  << 0 << 0 << 0;
        // With writes off, or the device path missing, the LED mode stays as read before; only the
        // offline case sends one offline notice.
        QTest::newRow("receiver light while writes are off")
            << "on_ReUntil_3_toggled" << true << true << false << "" << "" << -1 << 0 << 0 << 0;
        QTest::newRow("receiver light, device offline")
            << "on_ReUntil_3_toggled" << true << false << true << "" << "" << -1 << 0 << 0 << 1;
        QTest::newRow("long range on") << "on_checkBox_2_toggled" << true << true << true << "" << "" << -1 << 0 << 1 << 0;
        QTest::newRow("long range off, device offline")
            << "on_checkBox_2_toggled" << false << false << true << "" << "" << -1 << 0 << 0 << 1;
    }
    // The checks read the simulated receiver after the call, so they see what the slot actually
    // sent, not only the page's globals.
    void optionSlots()
    {
        QFETCH(QString, slot);
        QFETCH(bool, argument);
        QFETCH(bool, online);
        QFETCH(bool, writesEnabled);
        QFETCH(QString, macroKey);
        QFETCH(QString, macroValue);
        QFETCH(int, autostart);
        QFETCH(int, ledMode);
        QFETCH(int, longRange);
        QFETCH(int, offlineNotices);

        bench(updateBench(), 0, 0);
        const QByteArray receiver = QByteArray::fromStdString(hidsim::pathOf("R1"));
        // A path with no device behind it is how the rows put the receiver offline.
        setDeviceHandlePath(online ? receiver : QByteArray("no-such-device"));
        g_uiWriteEnabled = writesEnabled ? 1 : 0;
        // The receiver's current colour block is read and its mode copied into the global mirror,
        // so "unchanged" can be checked against both.
        unsigned char before[10] = {};
        QVERIFY(hidsim::dongleRgb("R1", before));
        g_dongleRgb->ledMode = before[0];
        // The stale entry points at another path, so a passing row shows the slot rewrote or
        // removed it.
        writeAutostartEntry(QCoreApplication::applicationName(), "/old/path");
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);

        // The slots all take bool, so one member-pointer type covers them and the row's name picks
        // one.
        const QMap<QString, void (FormSetting::*)(bool)> handlers{
            {"on_checkBox_3_toggled", &FormSetting::on_checkBox_3_toggled},
            {"on_checkBox_clicked", &FormSetting::on_checkBox_clicked},
            {"on_checkBox_5_toggled", &FormSetting::on_checkBox_5_toggled},
            {"on_ReUntil_2_toggled", &FormSetting::on_ReUntil_2_toggled},
            {"on_ReUntil_3_toggled", &FormSetting::on_ReUntil_3_toggled},
            {"on_checkBox_2_toggled", &FormSetting::on_checkBox_2_toggled}};
        QVERIFY(handlers.contains(slot));
        (page.get()->*handlers.value(slot))(argument);

        // An empty key means the row writes nothing to Macro.ini.
        if (!macroKey.isEmpty())
            QCOMPARE(MacroSettings::instance()->readString(macroKey.section('/', 0, 0), macroKey.section('/', 1)),
                     macroValue);
        const QString entry = autostartEntryPath(QCoreApplication::applicationName());
        if (autostart >= 0)
            QCOMPARE(QFile::exists(entry), autostart == 1);
        if (autostart == 1) {
            QFile file(entry);
            QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
            // The entry must run the test binary's own path, quoted.
            QVERIFY(file.readAll().contains(("Exec=\"" + QCoreApplication::applicationFilePath() + "\"\n").toUtf8()));
        }
        unsigned char rgb[10] = {};
        QVERIFY(hidsim::dongleRgb("R1", rgb));
        // 0 means no new mode: device and global still hold the value read before.
        QCOMPARE(int(rgb[0]), ledMode ? ledMode : int(before[0]));
        QCOMPARE(int(g_dongleRgb->ledMode), ledMode ? ledMode : int(before[0]));
        QCOMPARE(hidsim::longRangeMode("R1"), longRange);
        QCOMPARE(offline.count(), offlineNotices);
        // Removed so the user's real start-up folder keeps no entry from the test.
        removeAutostartEntry(QCoreApplication::applicationName());
    }

    // The start-up entry runs the program whatever its path holds.
    void autostartExec_data()
    {
        // The path is quoted for the Exec line, then escaped again as a desktop-entry string. A
        // quote becomes \\", a dollar \\$, a backslash four backslashes, and % becomes %% so it is
        // not read as a field code.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/quzmar/Quzmar" << "\"/opt/quzmar/Quzmar\"";
        QTest::newRow("a space") << "/home/a b/Quzmar" << "\"/home/a b/Quzmar\"";
        QTest::newRow("quote and dollar") << "/x/\"q\"$HOME" << "\"/x/\\\\\"q\\\\\"\\\\$HOME\"";
        QTest::newRow("backslash") << "/x\\y" << "\"/x\\\\\\\\y\"";
        QTest::newRow("percent") << "/100%/Quzmar" << "\"/100%%/Quzmar\"";
    }
    void autostartExec()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(autostartExecValue(path), exec);
    }

    // The support page is the address the product configuration names, and
    // only a web address.
    void supportPage_data()
    {
        // "shipped" leaves the configuration as it is; any other value is written as the support
        // address first.
        QTest::addColumn<QString>("address");   // "shipped": as the program ships it
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("shipped") << "shipped" << QStringList{"https://www.example.com/support"};
        QTest::newRow("another") << "http://support.example.org/q" << QStringList{"http://support.example.org/q"};
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("not a web address") << "file:///bin/sh" << QStringList();
    }
    void supportPage()
    {
        QFETCH(QString, address);
        // An empty value is written too, so the empty row checks that an empty address opens
        // nothing.
        if (address != "shipped")
            ConfigSettings::instance()->writeString("Option", "SupportPage", address);
        UrlCatcher catcher;
        // The file scheme is caught as well, so a non-web address that got through would show up
        // in the list.
        for (const char *scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        page->on_pushButton_5_clicked();
        // Handlers are removed before comparing, so a failed comparison leaves none registered for
        // later tests.
        for (const char *scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
        QStringList opened;
        for (const QUrl &url : catcher.opened)
            opened << url.toString();
        QTEST(opened, "opened");
    }

    // The desktop's mouse settings.
    void outsidePrograms()
    {
        // Without a mouse settings program nothing starts; with one on the
        // path, it does.
        QTemporaryDir bin;
        // PATH is saved and then set to an empty temporary folder, so the first call finds no
        // settings program and must start nothing.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        page->on_pushButton_6_clicked();
        // A script under the name the page looks for; when run, it writes a marker file.
        QFile script(bin.path() + "/xfce4-mouse-settings");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho > '" + bin.path() + "/started'\n").toUtf8());
        script.close();
        // Without the owner's execute bit the program would not start.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        page->on_pushButton_6_clicked();
        // PATH is restored right after the second call; the program is already being started from
        // the temporary folder.
        qputenv("PATH", path);
        // The program starts separately, so the marker is polled for.
        QTRY_VERIFY(QFile::exists(bin.path() + "/started"));
    }

    // The library's reports of the long-range mode and of a form reset give
    // the page nothing to do: the library's thread must not wait for it.
    void libraryDoesNotWaitForThePage()
    {
        // Written by the library thread and read by this one, hence atomic.
        std::atomic<bool> sent{false};
        std::thread library([&sent] {
            PostMsg::instance()->postLongRangeMode(true);
            PostMsg::instance()->postFormReset();
            sent = true;
        });
        // The GUI thread runs no event loop meanwhile: a blocking hand-over
        // would keep the library waiting until it does.
        QDeadlineTimer deadline(5000);
        // Waits up to 5 s without running events: the posts must finish on their own.
        while (!sent && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The result is kept before the loop below runs events, which would let a blocking post
        // finish too.
        const bool sentAlone = sent;
        // Events are then run until the thread finishes, so the join below cannot hang.
        while (!sent)
            QCoreApplication::processEvents();
        library.join();
        // Checked after the join, because std::thread calls terminate if destroyed while still
        // joinable.
        QVERIFY(sentAlone);
    }

    // Where the update dialog stands, and when the page leaves it alone. An
    // offer made before the device page has listed the devices, or while a
    // notice is up, waits for that and then shows what the check answers.
    void updateDialogPlacement_data()
    {
        // dx and dy are the shift from the page centre expected when the dialog is shown; unshown
        // rows leave it where it was.
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("shown");
        // The first offer stands 75,75 from the centre; after the button has placed it, it stands
        // at 1,-14.
        QTest::newRow("first offer") << "" << 75 << 75 << true;
        QTest::newRow("after the update button") << "button" << 1 << -14 << true;
        QTest::newRow("the button says up to date") << "current" << 0 << 0 << false;
        QTest::newRow("an update runs") << "running" << 0 << 0 << false;
        QTest::newRow("before the device page has listed the devices") << "unlisted" << 75 << 75 << true;
        QTest::newRow("while a notice is up") << "notice" << 75 << 75 << true;
        // The page left before the list arrived, so the offer is dropped.
        QTest::newRow("the device page left before it has listed the devices") << "left" << 0 << 0 << false;
        // Nothing to start (the mouse is not on its cable): an offer the
        // user did not ask for shows no reason.
        QTest::newRow("an offer that cannot start") << "no cable" << 0 << 0 << false;
    }
    // Posts an update frame under each condition, checks what happens at once and what happens
    // after the page has had time to ask again, then hides it with a false frame.
    void updateDialogPlacement()
    {
        QFETCH(QString, before);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, shown);

        bench(updateBench(), 0x103, 0x106);
        // For "no cable", M1 is left out of the list.
        const QStringList listed = before == "no cable" ? QStringList{"R1"} : QStringList{"R1", "M1"};
        listDevices(listed, "M1");
        selectDevice("R1", "M1");
        // The click places and shows the dialog; hiding it leaves that place for the next offer to
        // start from.
        if (before == "button") {
            QTest::mouseClick(updateButton(), Qt::LeftButton);
            g_updateRepairDialog->hide();
        }
        if (before == "current")
            PostMsg::instance()->postSetNewVer();
        // startHeldUpdate keeps an update running for the rest of the test.
        if (before == "running")
            QVERIFY(startHeldUpdate(*folder));
        g_devicePageActive = 1;
        const bool unlisted = before == "unlisted" || before == "left";
        // Empties the list and marks it not current, as before the device page has listed the
        // devices.
        if (unlisted) {
            g_deviceList.clear();
            g_deviceListCurrent = false;
        }
        // A modal dialog owned by the test stands in for a notice; only the "notice" row shows it.
        QDialog notice;
        notice.setModal(true);
        if (before == "notice")
            notice.show();
        // (3,4) is a marker: a dialog the page leaves alone is still there at the end.
        g_updateRepairDialog->move(3, 4);
        // Emptied so that a filled list shows an image was looked for.
        g_firmwareImageList.clear();

        PostMsg::instance()->postUpdateFrame(true);

        // Left alone, or waiting, means not even checked: no image was
        // looked for.
        const bool waits = unlisted || before == "notice";
        // A waiting offer neither shows nor looks for images.
        QCOMPARE(g_updateRepairDialog->isVisible(), shown && !waits);
        QCOMPARE(g_firmwareImageList.isEmpty(), !shown || waits);
        // The user goes back to the device list meanwhile: the offer was the
        // device page's.
        if (before == "left")
            g_devicePageActive = 0;
        // Listing again ends the wait for the unlisted rows; in "left" the page is no longer
        // active by then.
        if (unlisted)
            listDevices(listed, "M1");
        notice.hide();
        // Until the page has asked again.
        const QList<QTimer *> timers = page->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QTRY_VERIFY(std::none_of(timers.begin(), timers.end(), [](const QTimer *t) { return t->isActive(); }));
        QCOMPARE(g_updateRepairDialog->isVisible(), shown);
        // A shown dialog stands at the expected shift from the page centre; an unshown one at the
        // marker.
        QCOMPARE(g_updateRepairDialog->pos(), shown ? dialogPlace(dx, dy) : QPoint(3, 4));
        if (shown)
            QCOMPARE(g_updateRepairDialog->stateText(), langText(g_langAutoRepair, 0, 12));
        // A false frame hides the dialog in every row.
        PostMsg::instance()->postUpdateFrame(false);
        QVERIFY(!g_updateRepairDialog->isVisible());
    }
};

// QTEST_MAIN makes the application object and runs every private slot as a test, with init and
// cleanup around each.
QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
