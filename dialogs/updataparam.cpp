#include "updataparam.h"
#include "ui_UpDataParam.h"

#include "configsettings.h"
#include "devicesetters.h"
#include "devicestate.h"
#include "dialogplacement.h"
#include "globals.h"
#include "guithread.h"
#include "imagecache.h"
#include "inportfail.h"
#include "liveimage.h"
#include "pagebackground.h"
#include "postmsg.h"
#include "screenmetrics.h"
#include "startup.h"
#include "widgetfonts.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstring>

int g_upDataParamTextIndex = 0;

namespace {
constexpr int kRefreshPollMs = 500;
constexpr int kReadPollMs = 100;
// However the reads go, the notice waits no longer than every try of them
// could take, and a little.
constexpr int kReadWaitMs = kFullReadTries * (kFullReadAnswerMs + 500);
constexpr int kReloadPauseMs = 2000;
constexpr int kImportPolls = 5;

// What the notice says when the settings did not come: why, where the
// reads tell it.
int unreadReason()
{
    switch (fullReadOutcome()) {
    case ReadOutcome::GaveUp: return kOfflineReadGaveUp;
    case ReadOutcome::DeviceSilent: return 0;
    default: return 1;
    }
}
} // namespace

UpDataParam::UpDataParam(QWidget *parent)
    : QDialog(parent), ui(new Ui::UpDataParam)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pictureDir = programDir() + "/Picture/WarningDialog/";
    setWindowFlags(Qt::WindowFlags(0x6C12));
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);

    const QStringList color = ConfigSettings::instance()->readStringList("Option", "LabelColor");
    ui->label->setStyleSheet("QLabel{color: rgb(" + rgbTriple(color, themeRgbTriple(g_themeLabelColor)) + ");}");
    showFramePicture(ui->UpDataParamA, m_pictureDir + "BackGround.png", PageBackground::Stretch);

    connect(m_closeTimer, &QTimer::timeout, this, &UpDataParam::onTimeupDestroy);
    connect(PostMsg::instance(), &PostMsg::SigAllLanguage, this, &UpDataParam::SlotAllLanguage);
    SlotAllLanguage(g_language);
    scaleWidgetFonts(this, fontFactorForDpi(logicalScreenDpi()));
}

UpDataParam::~UpDataParam() = default;

void UpDataParam::startCloseTimer()
{
    m_closeTimer->start(kCloseDelayMs);
}

void UpDataParam::prepare(int index)
{
    Q_UNUSED(index);
}

void UpDataParam::SlotAllLanguage(int index)
{
    if (g_upDataParamTextIndex == 0)
        ui->label->setText(langText(g_langUpDataParam, index, 0));
    else if (g_upDataParamTextIndex == 1)
        ui->label->setText(langText(g_langUpDataParam, index, 1));
}

void UpDataParam::SlotSetStyle(int index)
{
    Q_UNUSED(index);
}

bool UpDataParam::waitForButtonPage()
{
    // The page shows the settings of the profile the mouse runs, or no read
    // is on its way any more: the reads are asked again until one comes
    // whole, and end in a bounded time.
    const auto shown = [] { return g_buttonUiUpToDate != 0 && liveImageConfirmed(); };
    QElapsedTimer waited;
    waited.start();
    while (!shown() && fullReadOnItsWay() && waited.elapsed() < kReadWaitMs)
        waitWithEvents(kReadPollMs);
    return shown();
}

// The round is over before the offline notice runs its own event loop: an
// announcement that comes meanwhile starts a round of its own.
void UpDataParam::tellUnread(int reason)
{
    m_running = false;
    PostMsg::instance()->postMouseOffLineo(reason);
}

void UpDataParam::onTimeupDestroy()
{
    // The waits below run the event loop; a timer restarted meanwhile must
    // not start a second round on top of this one: this one waits for the
    // read that announcement asked for as well.
    if (m_running)
        return;
    m_running = true;

    PostMsg::instance()->postSetver(4);
    if (reloadMode)
        runReload();
    else {
        qCDebug(lcDiagnostics) << "z";
        if (importMode)
            runImport();
        else if (g_deviceDataLoaded)
            runDeviceData();
        else
            runNoDeviceData();
    }
    m_running = false;
}

void UpDataParam::runReload()
{
    const bool refreshed = waitForButtonPage();
    // The device settles after a status change: the notice stays a while
    // longer. The window keeps painting meanwhile, and the device's signals
    // keep arriving.
    waitWithEvents(kReloadPauseMs);
    // The wait notice goes before the offline notice comes: both are modal.
    close();
    if (!refreshed)
        tellUnread(fullReadOutcome() == ReadOutcome::GaveUp ? kOfflineReadGaveUp : 0);
}

void UpDataParam::runImport()
{
    FlashDataMap record;
    std::memset(&record, 0, sizeof record);
    const int result = readConfigFile(importPath, &record);
    g_importResult = result;
    if (result == ConfigImportOk && sendWholeImage(record)) {
        PostMsg *hub = PostMsg::instance();
        hub->postUpDataLightUIA(record);
        hub->postUpDataSensorUIB(record);
        hub->postUpDataButtonUIC(record);
        hub->postFormB();
        for (int i = 0; i < kImportPolls; ++i)
            waitWithEvents(kRefreshPollMs);
    } else if (result != ConfigImportOk) {
        InportFail notice(nullptr);
        placeOverPage(&notice, this, 0, 0);
        notice.exec();
    }
    importMode = false;
    close();
}

void UpDataParam::runDeviceData()
{
    qCDebug(lcDiagnostics) << "v";
    const bool refreshed = waitForButtonPage();
    if (refreshed)
        g_buttonUiUpToDate = 0;
    close();
    qCDebug(lcDiagnostics) << "vvv";
    if (!refreshed)
        tellUnread(unreadReason());
    qCDebug(lcDiagnostics) << "vv";
    // The cache keeps what the read brought (liveimage.h).
}

void UpDataParam::runNoDeviceData()
{
    qCDebug(lcDiagnostics) << "x";
    FlashDataMap cached;
    std::memset(&cached, 0, sizeof cached);
    PostMsg *hub = PostMsg::instance();
    if (loadDeviceCache(g_selectedDevice, &cached)) {
        hub->postUpDataLightUIA(cached);
        hub->postUpDataSensorUIB(cached);
        hub->postUpDataButtonUIC(cached);
        hub->postFormB();
    }
    close();
    tellUnread(0);
}
