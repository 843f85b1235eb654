#include "dialogmain.h"
#include "exeisrun.h"
#include "globals.h"
#include "keyhooklayer.h"
#include "languageloader.h"
#include "macrosettings.h"
#include "postmsg.h"
#include "screenmetrics.h"
#include "startup.h"
#include "widgetfonts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSharedMemory>

#include <future>

#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // Blocks of 128 KiB and more (decoded pictures, pictures converted for
    // the screen) are mapped of their own and go back to the system when
    // freed. Left alone, the C library raises that limit to the size of the
    // largest such block freed so far; the next picture of that size then
    // lands in the heap and, once freed below smaller blocks still in use,
    // stays resident: some 5 MB after the page backgrounds were decoded.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // The program scales itself from the desktop size instead of following
    // the toolkit's automatic scaling, where nothing else scales it.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, false);
    if (!desktopScalesTheWindows(argc, argv)) {
        const QSize desktop = desktopPixelSize();
        applyScaleFactor(desktop.width(), desktop.height());
    }

    // The windows are plain widgets: the X11 OpenGL integration would only
    // load the GL stack (some 45 MB resident) for nothing.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The font configuration takes longer to load than everything up to the
    // window's first text: started as early as it can be, after the last
    // change of the environment it reads.
    std::promise<QString> programFonts;
    std::thread fontConfiguration = startLoadingFontConfiguration(programFonts.get_future());

    const QString dataDir = userDataDir();
    createUserFolders(dataDir);
    removeOldFiles(dataDir + QStringLiteral("/Log"));
    removeOldFiles(dataDir + QStringLiteral("/Exception"));

    QApplication app(argc, argv);
    // The first picture read opens the toolkit's image-format plugins (some
    // ms). Started first, they are open before the window's own pictures are
    // read; a thread started while a plugin opens waits for the library loader.
    QImage logo;
    std::thread logoReader = startReadingPicture(programDir() + QStringLiteral("/Picture/Dialog/Logo.png"), &logo);
    // The first widget that changes asks for the desktop's accessibility
    // bus, and the toolkit then waits for the session bus's connection (some
    // 5 ms, to no bus at all): made meanwhile, it is found made.
    std::thread sessionBus([] { QDBusConnection::sessionBus(); });
    const QString fontFolder = programDir() + QStringLiteral("/font");
    programFonts.set_value(fontFolder);
    // The window's first need of them comes after the window icon, the
    // program font and the instance check: read meanwhile.
    startReadingLanguageFiles();
    if (fontConfiguration.joinable())
        fontConfiguration.join();
    else
        QFontDatabase::addApplicationFont(fontFolder + '/' + QLatin1String(kProgramFontFile));
    // The desktop entry finds the program's windows by this class, whether
    // the program was started as its file ("Quzmar") or its link ("quzmar");
    // task bars and window switchers show the icon.
    QCoreApplication::setApplicationName(QStringLiteral("quzmar"));
    // Set before any window shows.
    const auto giveWindowsTheLogo = [&logo, &logoReader] {
        logoReader.join();
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(logo)));
    };
    registerDeviceMetaTypes();
    // Key entry hears keys through hooks fed from every window's key events.
    installLowLevelKeyEventFilter();

    const float fontFactor = fontFactorForDpi(logicalScreenDpi());

    // Held for the whole life of the process and given up as it ends; the
    // segment of a process that was killed is recognised by the next start.
    QSharedMemory *instanceMarker = new QSharedMemory(instanceMarkerKey());
    if (!claimInstanceMarker(*instanceMarker)) {
        LanguageLoader().LanguageTextLoader();
        giveWindowsTheLogo();
        ExeIsRun *notice = new ExeIsRun(nullptr);
        notice->exec();
        delete notice;
        sessionBus.join();
        return 0;
    }

    // The window lives until the process ends.
    DialogMain *window = new DialogMain(nullptr);
    scaleWidgetFonts(window, fontFactor);
    giveWindowsTheLogo();
    window->show();

    if (MacroSettings::instance()->readString(QStringLiteral("AutoMin"), QStringLiteral("Enable")).toInt() == 1
        && window->isVisible())
        PostMsg::instance()->postChangeSize(2);

    const int status = app.exec();
    sessionBus.join();
    releaseInstanceMarker(instanceMarker);
    return status;
}
