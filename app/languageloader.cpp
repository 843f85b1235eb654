/*
 * Builds one description per page element of the language files: its element name, its keys and
 * the global table it fills. It then reads the files with a stream reader, going down from the
 * root to the page elements to their keys. Each time a page's last key is read, the texts read so
 * far are appended to that page's table, so entry n of a table is language file n for as long as
 * every file holds each page once. The files may be read on a thread of their own, which
 * LanguageTextLoader() joins. The rest of the file checks a stored language index against the
 * loaded entries, swaps the toolkit's catalogue and switches the current language.
 */
#include "languageloader.h"

#include "macrosettings.h"
#include "postmsg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLibraryInfo>
#include <QObject>
#include <QPointer>
#include <QTranslator>

#include <algorithm>
#include <climits>

namespace {

// Indexed by language number: the files are read in this order, so a table's entry index is the
// file's index and the value g_language holds.
const char *const kLanguageFiles[kLanguageFileCount] = {
    "/Language/0-English.xml",     "/Language/1-China.xml",
    "/Language/2-Filipino.xml",    "/Language/3-French.xml",
    "/Language/4-German.xml",      "/Language/5-Hindu.xml",
    "/Language/6-Indonesian.xml",  "/Language/7-Arabic.xml",
    "/Language/8-Italian.xml",     "/Language/9-Japanese.xml",
    "/Language/10-Korean.xml",     "/Language/11-Malaysian.xml",
    "/Language/12-Polish.xml",     "/Language/13-Portuguese.xml",
    "/Language/14-Russian.xml",    "/Language/15-Spanish.xml",
    "/Language/16-Swedish.xml",    "/Language/17-Thai.xml",
    "/Language/18-Turkish.xml",    "/Language/19-Vietnamese.xml",
};

// The toolkit's catalogue of each language the program speaks, by language
// index; English needs none.
const char *const kToolkitLocales[] = {nullptr, "zh_CN"};

// Holds the catalogue installed now; being a QPointer, it reads null once that translator, a child
// of the application, is destroyed.
QPointer<QTranslator> &toolkitTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// Holds back the LanguageChange that installing or removing a catalogue
// sends the application, which would hand it on to every window. The
// windows take their texts from the language files on SigAllLanguage, and
// the forms' own LanguageChange handling would put their design texts back
// over them. The toolkit's dialogs and menus read the catalogue when they
// are built, so nothing open needs the event.
class LanguageChangeHold : public QObject
{
public:
    // Needs an application object; useToolkitLanguage() returns before building a hold when there
    // is none.
    LanguageChangeHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~LanguageChangeHold() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    // Returning true eats the event; only LanguageChange sent to the application object itself is
    // eaten, and every other event or receiver passes on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange;
    }
};

// Appends "<prefix><first>" .. "<prefix><last>" to a key list.
QStringList numbered(const QString &prefix, int first, int last)
{
    QStringList keys;
    // numbered("LampMode", 0, 5) gives LampMode0 .. LampMode5, six keys; first greater than last
    // gives none.
    for (int i = first; i <= last; ++i)
        keys << prefix + QString::number(i);
    return keys;
}

// Each key list serves two purposes: it tells which child elements of the page are kept, and its
// last key ends an entry. The texts themselves take their positions from their order in the file.
QVector<LanguagePage> buildPages()
{
    // "StopCloseTime" and StopCloseTime1 .. StopCloseTime10, eleven keys shared by the Light and
    // FormSetting pages.
    const QStringList sleepTimes = QStringList{"StopCloseTime"} + numbered("StopCloseTime", 1, 10);
    QVector<LanguagePage> pages;
    pages.append({"DialogChange",
                  {"label_2", "label_3", "OfflineTips1", "OfflineTips2", "RepairDevice", "label",
                   "NewHong", "NoApear", "MouseIsNewTips", "Tips1", "Tips2", "Tips3", "Tips4", "NoAnswer",
                   "NoReceiverImage", "NoMouseImage"},
                  &g_langDialogChange});
    // Counted in key order, LampTitle is text 30 and LampMode0 text 31, the positions of
    // kLightTitleText and kLightModeTexts, provided a file lists the keys in this order.
    pages.append({"Light",
                  QStringList{"label", "LightMod"} + numbered("LightMod", 1, 6)
                      + QStringList{"label_2", "label_3", "label_4", "label_5"} + sleepTimes
                      + QStringList{"label_6", "label_8", "label_13", "label_11", "label_10",
                                    "label_12", "Tips20K", "LampTitle"}
                      + numbered("LampMode", 0, 5),
                  &g_langLight});
    pages.append({"Macro",
                  QStringList{"label", "label_2", "NewHong", "DeleteHong", "Amend", "DeleteKey",
                              "StartRecord", "StopRecord", "AutoInsertDelay", "DefaultDelay",
                              "ReUntilLoose", "ReUntilClick", "ReUntil", "ReNumber", "label_3",
                              "ChooseEvent1", "ChooseEvent2", "ChooseEvent3", "Save", "MacroReal"}
                      + numbered("Key", 1, 9)
                      + QStringList{"NameUnusable", "EventLimit", "ImportFail"},
                  &g_langMacro});
    // In key order, SensorA is text 27 and DPILevels text 38, the position kSensorDpiLevelsText
    // reads.
    pages.append({"Sensor",
                  QStringList{"label_2", "label_3", "label_5", "label_11", "label_12",
                              "Performance", "label", "label_6", "label_7", "PerformanceOpen"}
                      + numbered("PerformanceOpen", 1, 5)
                      + QStringList{"label_4", "Model", "Model1", "Model2", "label_14", "label_15",
                                    "ModeSelectDes", "LODDes", "FullPerformanceDes",
                                    "MotionSyncDes", "FixLineDes", "RippleDes", "SensorA",
                                    "SensorB", "SensorC", "SensorD", "SensorE", "SensorF",
                                    "SensorG", "SensorH", "SensorI", "SensorJ", "SensorK",
                                    "DPILevels"},
                  &g_langSensor});
    // The button page reads "VolumeDown_8" (home page) at position 51, so the
    // page has no "S1" key.
    pages.append({"Buttoninterface",
                  {"label_2",       "Reset",         "ImportData",    "OutputData",
                   "FireKey",       "RightKey",      "BackKey",       "StartPause",
                   "TopMusic",      "BackMusic",     "DPI_2",         "DPI_3",
                   "DPI_6",         "DPI_8",         "DPI_5",         "DPI_13",
                   "DPI_11",        "DPI_10",        "DPI_9",         "DPI_7",
                   "DPI_12",        "DPI_4",         "Player",        "StartPause_2",
                   "BackMusic_2",   "TopMusic_2",    "Mute",          "VolumeUp",
                   "VolumeDown",    "VolumeDown_4",  "VolumeDown_5",  "VolumeDown_6",
                   "VolumeDown_3",  "VolumeDown_9",  "VolumeDown_7",  "VolumeDown_10",
                   "VolumeDown_12", "VolumeDown_13", "VolumeDown_11", "VolumeUp_4",
                   "VolumeUp_5",    "VolumeUp_6",    "VolumeUp_7",    "checkBox",
                   "VolumeUp_2",    "VolumeDown_2",  "VolumeUp_8",    "VolumeUp_14",
                   "VolumeDown_14", "Macro_",        "Config",        "VolumeDown_8"},
                  &g_langButtoninterface});
    pages.append({"Progress",
                  {"UpdateNotMove", "UpDateSuccess", "UpDateFail", "FailReceiver", "FailMouse",
                   "UnchangedReceiver", "UnchangedMouse", "WrongReceiver", "WrongMouse", "SeveralReceiver",
                   "SeveralMouse", "AbsentReceiver", "AbsentMouse", "SilentReceiver", "SilentMouse",
                   "DisconnectedReceiver", "DisconnectedMouse", "UpdatedAbsentReceiver", "UpdatedAbsentMouse",
                   "WaitingReceiver", "WaitingMouse", "UnsureReceiver", "UnsureMouse", "BackReceiver",
                   "BackMouse", "UpdatedBackReceiver", "UpdatedBackMouse", "NotBackReceiver", "NotBackMouse"},
                  &g_langProgress});
    pages.append({"UpDataParam", {"label", "label_1"}, &g_langUpDataParam});
    pages.append({"QuestionB", {"label"}, &g_langQuestionB});
    pages.append({"Question", {"label", "label_2", "NewHong", "NewHong_2"}, &g_langQuestion});
    // Nine texts, 0 .. 8, one per offline notice reason: WaitingMouse is 2
    // (kOfflineMouseWaitsInUpdateMode) and SendFailed 8, the last below kOfflineReasonCount.
    pages.append({"MouseOffLine", {"label", "Timeout", "WaitingMouse", "ReadFailed", "NotRead", "WaitingMouseNoImage",
                                     "NoAnswer", "GaveUp", "SendFailed"},
                  &g_langMouseOffLine});
    pages.append({"Match",
                  {"label", "textEdit", "MatchButton", "Matching", "MatchFail", "MatchSuccess"},
                  &g_langMatch});
    pages.append({"AutoRepair",
                  {"ToolText", "Cancel", "NoDevice", "SameDevice", "NewHong_2", "NoRecieve",
                   "NoUSB", "Error", "FileError", "Error2", "MultiMouse", "MultiDongle",
                   "ReadyUpdate", "StillWriting", "ForeignMouse", "MouseOffCable", "NoReceiverImage",
                   "NoMouseImage", "NoAnswer", "Changed"},
                  &g_langAutoRepair});
    pages.append({"SameMacro", {"label"}, &g_langSameMacro});
    pages.append({"RePair", {"label"}, &g_langRePair});
    pages.append({"MakeMacro", {"label"}, &g_langMakeMacro});
    pages.append({"ButtonOnly", {"label", "label2"}, &g_langButtonOnly});
    pages.append({"Limit", {"label"}, &g_langLimit});
    pages.append({"MaxThree", {"label"}, &g_langMaxThree});
    pages.append({"groupKey", {"label"}, &g_langGroupKey});
    pages.append({"FireKey", {"label", "label_2", "label_3"}, &g_langFireKey});
    pages.append({"DeleteConfirm", {"label"}, &g_langDeleteConfirm});
    pages.append({"EXEIsRun", {"label", "label_2", "NewHong", "PleaseStop"}, &g_langExeIsRun});
    pages.append({"ContainReset", {"label"}, &g_langContainReset});
    pages.append({"AddKey", {"label"}, &g_langAddKey});
    pages.append({"AddDelayTime", {"label"}, &g_langAddDelayTime});
    pages.append({"DialogMain", {"MainForm", "Exit"}, &g_langDialogMain});
    pages.append({"FormSetting",
                  QStringList{"label", "label_2", "label_3", "label_4", "label_6", "label_8",
                              "pushButton_2", "Receive", "Mouse", "label_9", "label_10",
                              "pushButton", "label_11", "textEdit", "WiredMode", "NoDevice",
                              "NewLabel", "SameDevice", "VerNew", "label_14", "textEdit_2",
                              "textEdit_3", "textEdit_4", "NoRecieve", "NoUSB", "Error",
                              "MultiMouse", "MultiDongle"}
                      + sleepTimes
                      + QStringList{"label_12", "label_13", "RecieveInfo", "ScreenInfo",
                                    "LihghtMode"}
                      + numbered("Form", 1, 18),
                  &g_langFormSetting});
    pages.append({"InportFail", {"label", "label_1", "label_2"}, &g_langInportFail});
    pages.append({"NewVer", {"label", "NoApear"}, &g_langNewVer});
    pages.append({"LessThree", {"label"}, &g_langLessThree});
    // In key order, B is text 20 and ScreenOff text 21 (kScreenDialogTexts), ModeTitle text 26 and
    // Mode0 text 27, the positions of kScreenModeTitleText and kScreenModeTexts.
    pages.append({"ScreenInfo",
                  QStringList{"label", "label_2", "label_3", "Input", "Output", "Light", "LightMod"}
                      + numbered("LightMod", 1, 6)
                      + QStringList{"Bri", "Speed", "ColorPre", "LightColor", "SetColor", "R", "G",
                                    "B", "ScreenOff", "PicturePreview", "ScreenBrightness",
                                    "PictureImport", "PictureExport", "ModeTitle"}
                      + numbered("Mode", 0, 5),
                  &g_langScreenInfo});
    // Net.xml: the maker's name and web addresses.
    pages.append({"English", {"CompanyName", "CompanyNameCn", "CompanyWebcn", "CompanyWeben"},
                  &g_langCompanyInfo});
    return pages;
}

} // namespace

const QVector<LanguagePage> &languagePages()
{
    // Built on the first call; the static's initialisation is thread-safe, so the reader thread
    // and the main thread may both be first.
    static const QVector<LanguagePage> pages = buildPages();
    return pages;
}

QString LanguageLoader::languageFilePath(int index)
{
    // An empty path cannot be opened, so readFiles() would stop there.
    if (index < 0 || index >= kLanguageFileCount)
        return QString();
    return programDir() + QLatin1String(kLanguageFiles[index]);
}

QString LanguageLoader::netFilePath()
{
    return programDir() + QStringLiteral("/Language/Net.xml");
}

namespace {

std::thread &languageFileReader()
{
    // Empty, and not joinable, until startReadingLanguageFiles() gives it a thread.
    static std::thread reader;
    return reader;
}

QStringList languageFilePaths()
{
    QStringList paths;
    for (int i = 0; i < kLanguageFileCount; ++i)
        paths << LanguageLoader::languageFilePath(i);
    // Net.xml goes last because readFiles() reads its last path under the "Profile" root.
    return paths << LanguageLoader::netFilePath();
}

} // namespace

void startReadingLanguageFiles()
{
    // The paths are taken here: the program folder is the toolkit's to tell.
    const QStringList paths = languageFilePaths();
    // The lambda holds its own copy of the paths, and the loader it builds lives on the reader
    // thread only.
    languageFileReader() = std::thread([paths] { LanguageLoader().readFiles(paths); });
}

void LanguageLoader::LanguageTextLoader()
{
    std::thread &reader = languageFileReader();
    // The thread has already filled the tables; joining it also makes its writes visible to this
    // thread before any window reads them.
    if (reader.joinable()) {
        reader.join();
        return;
    }
    readFiles(languageFilePaths());
}

void LanguageLoader::readFiles(const QStringList &paths)
{
    for (int i = 0; i < paths.size(); ++i) {
        // Whatever its name, the last path is read as Net.xml; a list of one path is read only as
        // Net.xml.
        const bool net = i == paths.size() - 1;
        QFile file(paths.at(i));
        // A missing file ends the load: later languages and Net.xml stay
        // unread, so the language index keeps matching the file number.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        // setDevice() also resets the reader, so an error raised in one file does not carry over
        // to the next.
        m_reader.setDevice(&file);
        loadFile(net ? QStringLiteral("Profile") : QStringLiteral("Total"));
        // The reader is unhooked before `file` goes out of scope at the end of the loop.
        m_reader.setDevice(nullptr);
        file.close();
    }
}

void LanguageLoader::loadFile(const QString &rootName)
{
    // An error, such as a wrong root, makes atEnd() true and ends this loop.
    m_reader.readNext();
    while (!m_reader.atEnd()) {
        if (m_reader.tokenType() == QXmlStreamReader::EndDocument)
            break;
        if (m_reader.isStartElement()) {
            // "Total" for a language file, "Profile" for Net.xml; anything else at the top is
            // refused with an error.
            if (m_reader.name() == rootName) {
                loadLanguagePage();
            } else {
                m_reader.raiseError(QStringLiteral("Not a labels file"));
            }
        } else {
            m_reader.readNext();
        }
    }
}

// Entered on the root's start tag; returns past the root's end tag.
void LanguageLoader::loadLanguagePage()
{
    m_reader.readNext();
    const QVector<LanguagePage> &pages = languagePages();
    while (!m_reader.atEnd()) {
        if (m_reader.isEndElement()) {
            // The root's end.
            m_reader.readNext();
            return;
        }
        if (m_reader.isStartElement()) {
            const QStringRef name = m_reader.name();
            // Linear search by element name; the first page with that name wins.
            auto page = std::find_if(pages.cbegin(), pages.cend(),
                                     [&name](const LanguagePage &p) { return name == p.name; });
            if (page != pages.cend())
                parsePage(*page);
            else
                skipElement();
        } else {
            m_reader.readNext();
        }
    }
}

// One parser for every page: texts are kept in file order, whatever key
// they came from; each terminator key appends everything read so far in
// this page element as one entry.
void LanguageLoader::parsePage(const LanguagePage &page)
{
    // Never emptied inside the element, so a second terminator in the same page element would
    // append the earlier texts again, followed by the new ones.
    QVector<QString> texts;
    const QString &terminator = page.keys.constLast();
    m_reader.readNext();
    while (!m_reader.atEnd()) {
        if (m_reader.isEndElement()) {
            // The page's end.
            m_reader.readNext();
            return;
        }
        if (m_reader.isStartElement()) {
            const QString key = m_reader.name().toString();
            // A key outside the list takes no position, while a key given twice takes two.
            if (page.keys.contains(key)) {
                // Leaves the reader on the key's end tag, or sets an error if a child element is
                // found.
                const QString text =
                    m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                // A key holding an element stops the file; its half-read
                // text must not complete an entry.
                if (m_reader.hasError())
                    return;
                texts.append(text);
                // A page element without its terminator appends nothing, so that language has one
                // entry fewer here and loadedLanguageCount() drops to match.
                if (key == terminator)
                    page.table->append(texts);
                // Steps past the key's end tag so that the end test above meets only the page's
                // own end.
                if (m_reader.isEndElement())
                    m_reader.readNext();
            } else {
                skipElement();
            }
        } else {
            m_reader.readNext();
        }
    }
}

// Called on a start tag. It recurses into nested elements and returns past the matching end tag,
// so its depth follows the nesting.
void LanguageLoader::skipElement()
{
    m_reader.readNext();
    while (!m_reader.atEnd()) {
        if (m_reader.isEndElement()) {
            m_reader.readNext();
            return;
        }
        if (m_reader.isStartElement())
            skipElement();
        else
            m_reader.readNext();
    }
}

void clearLanguageTables()
{
    for (const LanguagePage &page : languagePages())
        page.table->clear();
}

int loadedLanguageCount()
{
    int count = INT_MAX;
    for (const LanguagePage &page : languagePages()) {
        // Net.xml's maker page holds one entry, not one per language.
        if (page.table == &g_langCompanyInfo)
            continue;
        count = std::min(count, int(page.table->size()));
    }
    // INT_MAX remains only if no page was counted; that case gives 0.
    return count == INT_MAX ? 0 : count;
}

int clampLanguageIndex(int index)
{
    // With no file read the count is 0 and every index gives 0. With three languages loaded, 5
    // gives 0 and 2 stays 2.
    if (index < 0 || index >= loadedLanguageCount())
        return 0;
    return index;
}

void clampCurrentLanguage()
{
    g_language = clampLanguageIndex(g_language);
}

void useToolkitLanguage(int index)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Two slots: index 1 picks "zh_CN"; index 0 and every other index pick none.
    const int count = int(sizeof kToolkitLocales / sizeof *kToolkitLocales);
    const char *locale = index >= 0 && index < count ? kToolkitLocales[index] : nullptr;
    QPointer<QTranslator> &current = toolkitTranslator();
    // The same catalogue is installed already, so there is nothing to swap.
    if (current && locale && current->language() == QLatin1String(locale))
        return;
    QTranslator *next = nullptr;
    if (locale) {
        // Owned by the application, so the QPointer clears if the application frees it.
        next = new QTranslator(app);
        // For index 1 this loads "qtbase_zh_CN" from the toolkit's translations folder; on failure
        // the new translator is freed and the old catalogue is still removed below.
        if (!next->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                        QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
            delete next;
            next = nullptr;
        }
    }
    // Nothing is installed and nothing is coming, so no event would be sent and no hold is needed.
    if (!current && !next)
        return;
    // Lives until the function returns, so the events from both the removal and the installation
    // are held back.
    const LanguageChangeHold hold;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
    }
    if (next)
        QCoreApplication::installTranslator(next);
    // May be null, as when switching to English, where the old catalogue is removed and none
    // replaces it.
    current = next;
}

void switchLanguage(int index)
{
    // Stored as given, without being clamped; langText() serves an index the tables do not hold
    // from language 0.
    MacroSettings::instance()->writeString("Language", "Language", QString::number(index));
    // Set before the post below, so that windows taking their texts on SigAllLanguage read the new
    // index and find the toolkit's catalogue already swapped.
    g_language = index;
    useToolkitLanguage(index);
    PostMsg::instance()->postAllLanguage(index);
}
