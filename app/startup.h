#ifndef STARTUP_H
#define STARTUP_H

// The pieces of process start-up that main() runs in order, kept apart from
// main() so each can be exercised on its own.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <future>
#include <thread>

class QSharedMemory;

// Creates, where missing, the folders of the per-user data folder (Log,
// Device_Info, Exception, usersetting and its MainPage, MacroPage and
// SensorPage) and an empty Macro.ini. Failures are ignored.
void createUserFolders(const QString &dataDir);

// The QT_SCALE_FACTOR text for a desktop of w x h physical pixels: the
// smaller whole quotient of w / 1920 and h / 1080 when the desktop exceeds
// 1920 x 1080 on both sides; empty when the factor must be left alone.
QByteArray scaleFactorFor(int width, int height);
// Sets QT_SCALE_FACTOR from scaleFactorFor(); an empty result leaves it.
void applyScaleFactor(int width, int height);
// True where something else scales the windows, so that the program's own
// factor would scale them twice: a factor of the user's or the desktop's
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS), the toolkit's own scaling
// switched on (QT_AUTO_SCREEN_SCALE_FACTOR, QT_ENABLE_HIGHDPI_SCALING above
// 0), or a start on Wayland, whose compositor scales each output. The
// platform is found as the toolkit will find it from the same command line
// and variables. Reads nothing but them.
bool desktopScalesTheWindows(int argc, char *argv[]);

// Removes every file of the folder older than 7 whole days. Sub-folders are
// never touched; a file dated in the future counts as new.
void removeOldFiles(const QString &folder);

// The font factor that undoes the system's font scaling: 96 / dpi
// (scaleWidgetFonts() in widgets/widgetfonts.h applies it).
float fontFactorForDpi(double dpi);

// The program's fonts, in the program folder's font/: its own font, and the
// face of its Chinese texts (the characters of its texts, cut from the
// system's face at build time by tools/textface) with the fontconfig rule
// that puts it just ahead of the system's face.
extern const char kProgramFontFile[];
extern const char kTextFaceFile[];
extern const char kTextFaceRules[];

// Loads the system's font configuration (fontconfig's files and caches) on a
// thread of its own, so it overlaps the toolkit's start instead of delaying
// the first text the window lays out; the toolkit then finds it loaded.
// The program's fonts in the folder `fontFolder` gives (known once the
// application object is made) then join it as application fonts, as the
// toolkit would add them. Join the thread before anything uses fonts.
// Without fontconfig it returns a thread that was never started, and the
// caller adds the program font to the toolkit itself.
std::thread startLoadingFontConfiguration(std::future<QString> fontFolder);

// Reads a picture file into `picture` on a thread of its own. The first
// picture the program reads also loads the toolkit's image plugins (some 2
// million instructions): read beside the window's building, the window icon
// takes them off the start's path. Join before using the picture.
std::thread startReadingPicture(const QString &file, QImage *picture);

// The key of the segment that marks a running instance.
QString instanceMarkerKey();
// Takes the single-instance marker: true when this process now owns it (or
// no marker can be made at all), false when a running instance that uses the
// same temporary folder holds it. The segment names its owner: one left
// behind by an instance that was killed is removed, and one that only shares
// the system key (another program's, or an instance's of another temporary
// folder) is left alone while this process takes a key of its own. Claims
// from several processes at once are taken one after the other.
bool claimInstanceMarker(QSharedMemory &marker);
// Gives the marker up and deletes it as the process ends, so neither its
// segment nor the semaphore Qt keeps beside it stays.
void releaseInstanceMarker(QSharedMemory *marker);

#endif // STARTUP_H
