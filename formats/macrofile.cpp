/*
 * Keeps each macro as an .ini file named after the macro in one folder. The file holds a loop
 * line, then two lines per row: a key line of code, kind and release flag, and a delay line.
 * macroFileBytes writes that layout with CRLF endings, and parseMacroFile reads it back whether
 * the file uses CRLF or LF. Every path comes from macroFilePath, and each caller treats its empty
 * result (a name that isMacroFileName rejects) as failure. Whole-file writes go through
 * replaceFileContent, so a failed save leaves the previous file in place.
 */
#include "macrofile.h"

#include "macroname.h"
#include "programservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray kCrLf("\r\n");
const QByteArray kLf("\n");
const QString kIniSuffix = QStringLiteral(".ini");

// The name always comes from HidCodeToKeyName. Code and kind are copied only when the text parses
// (result >= 0) and isMacroKey accepts it, otherwise the row keeps its default-constructed values
// for them.
MacroRow rowFromKeyLine(const QString &codeText, int kind, bool release, const MouseButtonNames &mouse)
{
    MacroRow row;
    row.name = HidCodeToKeyName(codeText, kind, mouse);
    const int code = parseKeyHexText(codeText);
    if (code >= 0 && isMacroKey(code, kind)) {
        row.code = code;
        row.kind = kind;
    }
    row.release = release;
    return row;
}

bool readWholeFile(const QString &path, QByteArray *bytes)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    // readAll returns whatever it managed to read, so the device error decides success. *bytes may
    // already hold a partial read when this returns false.
    return file.error() == QFileDevice::NoError;
}

} // namespace

bool replaceFileContent(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The flush shows a full disk before commit() renames a cut-off file
    // over the good one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Discards the temporary file, so the target at path is never touched.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString defaultMacroFolder()
{
    return ProgramServices::userDataDir() + QStringLiteral("/usersetting/MacroPage");
}

// An empty result is the failure signal that every file operation below checks for.
QString macroFilePath(const QString &folder, const QString &name)
{
    if (!isMacroFileName(name))
        return QString();
    return folder + QLatin1Char('/') + name + kIniSuffix;
}

QStringList listMacroNames(const QString &folder)
{
    QDir dir(folder);
    // No name filter: the ending is checked below, and a filter is matched
    // with a regular expression engine the program otherwise never loads.
    // Hidden files too: a name starting with a dot is still a macro.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString &fileName : dir.entryList()) {
        // A name containing "xml" anywhere is skipped, for example "myxml.ini". The suffix test is
        // case-sensitive, so "Fire.INI" is not listed.
        if (fileName.contains(QLatin1String("xml")) || !fileName.endsWith(kIniSuffix))
            continue;
        // "Fire.ini" gives "Fire".
        const QString name = fileName.left(fileName.size() - kIniSuffix.size());
        if (isMacroFileName(name))
            names.append(name);
    }
    return names;
}

// "dir/Fire.ini" gives "Fire" before usableMacroName gets it. A name without the suffix is passed
// on as it is.
QString macroNameFromFileName(const QString &filePath)
{
    QString name = QFileInfo(filePath).fileName();
    if (name.endsWith(kIniSuffix))
        name.chop(kIniSuffix.size());
    return usableMacroName(name);
}

MacroFileContent parseMacroFile(const QByteArray &bytes, const MouseButtonNames &mouse)
{
    MacroFileContent content;
    const QChar lineFeed(QLatin1Char('\n'));
    int start = 0;
    bool first = true;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        QByteArray raw = end < 0 ? bytes.mid(start) : bytes.mid(start, end - start + 1);
        start = end < 0 ? bytes.size() : end + 1;
        // Every line comes back ending in a bare line feed, whichever line
        // end the file was written with.
        if (raw.endsWith(kCrLf))
            raw.replace(raw.size() - 2, 2, kLf);
        // Splitting on spaces only leaves the line feed on the last word, which is why the action
        // is compared with "0\n" and "1\n".
        const QStringList words = QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The first line is always taken as the loop line, even when it is blank. A blank first
        // line leaves loopText empty but still sets hasLoopLine.
        if (first) {
            first = false;
            content.hasLoopLine = true;
            if (!words.isEmpty())
                content.loopText = words.first().endsWith(lineFeed) ? words.first().chopped(1) : words.first();
            continue;
        }
        if (words.size() == 3) {
            const QString &action = words.at(2);
            // A last line with no line feed ends in a bare "0" or "1", so a key line at the very
            // end of a file without a final newline is dropped.
            if (action != QLatin1String("0\n") && action != QLatin1String("1\n"))
                continue;
            content.rows.append(rowFromKeyLine(words.at(0), words.at(1).toInt(), action.at(0) == QLatin1Char('1'), mouse));
        } else if (words.size() == 1 && !content.rows.isEmpty()) {
            const QString &word = words.first();
            content.rows.last().delay = word.endsWith(lineFeed) ? word.chopped(1) : word;
        }
    }
    return content;
}

QByteArray macroFileBytes(const QString &loopText, const MacroRows &rows)
{
    QByteArray out = loopText.toUtf8() + kCrLf;
    for (const MacroRow &row : rows) {
        // The key line comes from the row's code and kind, never from its
        // name: a name of another language or outside the vocabulary would
        // otherwise give a one-word line that readers take for a delay.
        out += keyHexText(row.code).toUtf8() + ' ' + QByteArray::number(row.kind) + ' ' +
               (row.release ? '1' : '0') + kCrLf;
        // An empty delay is written as a bare CRLF line, which parseMacroFile reads back as an
        // empty delay.
        out += row.delay.toUtf8() + kCrLf;
    }
    return out;
}

bool loadMacroFile(const QString &folder, const QString &name, const MouseButtonNames &mouse,
                   MacroFileContent *content)
{
    *content = MacroFileContent();
    // content was reset above, so a failed read leaves the caller with empty content rather than
    // stale rows.
    QByteArray bytes;
    if (!readWholeFile(macroFilePath(folder, name), &bytes))
        return false;
    *content = parseMacroFile(bytes, mouse);
    return true;
}

bool CreateMacroFile(const QString &folder, const QString &name)
{
    const QString path = macroFilePath(folder, name);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Truncate empties an existing macro of the same name. Nothing is written, so ReadMacroHeader
    // then returns "0" for it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool SaveMacroFile(const QString &folder, const QString &name, const QString &loopText, const MacroRows &rows)
{
    return replaceFileContent(macroFilePath(folder, name), macroFileBytes(loopText, rows));
}

QString ReadMacroHeader(const QString &folder, const QString &name)
{
    QByteArray bytes;
    // "0" stands for both an unreadable file and an empty one. A readable file with a blank first
    // line gives an empty string instead.
    if (!readWholeFile(macroFilePath(folder, name), &bytes) || bytes.isEmpty())
        return QStringLiteral("0");
    return parseMacroFile(bytes, MouseButtonNames()).loopText;
}

bool ReadMacroFile(const QString &folder, const QString &name, MacroDownloadRecord *block)
{
    *block = emptyMacroBlock();
    QByteArray bytes;
    if (!readWholeFile(macroFilePath(folder, name), &bytes))
        return false;
    *block = buildMacroBlock(name, parseMacroFile(bytes, MouseButtonNames()).rows);
    return true;
}

bool renameMacroFile(const QString &folder, const QString &from, const QString &to)
{
    const QString fromPath = macroFilePath(folder, from);
    const QString toPath = macroFilePath(folder, to);
    // QFile::rename does not overwrite, so this fails when a macro named to already exists.
    return !fromPath.isEmpty() && !toPath.isEmpty() && QFile::rename(fromPath, toPath);
}

bool removeMacroFile(const QString &folder, const QString &name)
{
    const QString path = macroFilePath(folder, name);
    return !path.isEmpty() && QFile::remove(path);
}
