#include "batch/BatchOptions.h"

#include "app/GeneralSettings.h"
#include "builders/CodecList.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString BatchSwitch = QStringLiteral("batch");

QString absolutePath(const QString &path, const QString &currentFolder)
{
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
}

QString codecKeys()
{
    QStringList keys;
    for (const CodecListEntry &entry : CodecListEntries())
        keys << entry.customKey;
    keys << QStringLiteral("alac");
    return keys.join(QStringLiteral(", "));
}

BatchParse error(const QString &text)
{
    BatchParse parse;
    parse.outcome = BatchParse::Outcome::Error;
    parse.text = QStringLiteral("sonicmill: ") + text + QLatin1Char('\n') + CommandLineHint();
    return parse;
}

// The options Qt's application objects read and remove from the command
// line (QGuiApplication, QApplication, the xcb platform), by name, and
// whether the next argument is their value. Each is taken with one dash or
// two, and as "-name=value".
struct QtOption {
    const char *name;
    bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},      {"qwindowgeometry", true},    {"geometry", true},
    {"qwindowtitle", true}, {"title", true},             {"qwindowicon", true},
    {"icon", true},        {"session", true},            {"display", true},
    {"name", true},        {"style", true},              {"stylesheet", true},
    {"visual", true},      {"reverse", false},           {"widgetcount", false},
    {"nograb", false},     {"dograb", false},            {"sync", false},
    {"testability", false}, {"qmljsdebugger", false},
};

// The Qt option an argument names; nullptr for none.
const QtOption *qtOption(const QString &argument)
{
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    name = name.section(QLatin1Char('='), 0, 0);
    for (const QtOption &option : QtOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

bool namesPath(const QString &argument, const QString &currentFolder)
{
    return QFileInfo::exists(QDir(currentFolder).absoluteFilePath(argument));
}

// Arguments that start with "-" and name an existing file or folder are
// sources, not options: they are handed to the parser as "./-name", which
// it takes for a file and which names the same path.
QStringList sourcesAsPaths(const QStringList &arguments, const QStringList &optionNames,
                           const QString &currentFolder)
{
    QStringList result;
    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i == 0 || onlyFiles || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            result << argument;
            continue;
        }
        if (argument == QStringLiteral("--")) {
            onlyFiles = true;
            result << argument;
            continue;
        }
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1)
                                 .section(QLatin1Char('='), 0, 0);
        const bool isOption = optionNames.contains(name);
        result << (!isOption && namesPath(argument, currentFolder) ? QStringLiteral("./") + argument
                                                                   : argument);
    }
    return result;
}

// The help's head: the program's forms and what each does, spelled as GNU
// programs do ("Usage:", "  or:"), so that help2man makes the manual page's
// synopsis and description of it. The program's name is fixed: the launcher
// starts it by the path of its program folder.
QString HelpHead()
{
    return QStringLiteral(
        "Usage: sonicmill [files-or-folders...]\n"
        "  or:  sonicmill --batch [options] [--] files-or-folders...\n"
        "  or:  sonicmill --batch --cd <device-or-image> [--tracks <list>] [options]\n"
        "Converts audio files, the audio of video files and cue sheets, and rips audio CDs, "
        "with the console encoders installed on the system.\n\n"
        "Without --batch, opens the window with the files and folders in its list. With "
        "--batch, converts them without a window, with the settings of the window; the "
        "options override them for this run only.\n\n");
}

// The help's tail: the exit codes and where the settings and logs are.
QString HelpTail()
{
    return QStringLiteral(
        "\nExit status:\n"
        "  0    every source gave entries and every expected output was verified\n"
        "  1    the run could not start, a source was left out, or an output failed its "
        "check\n"
        "  2    a bad option or value\n"
        "  130  stopped by SIGINT; 143 stopped by SIGTERM\n\n"
        "Settings and logs: ~/.config/SonicMill/ ($XDG_CONFIG_HOME/SonicMill/).\n");
}

// The help: the head, the parser's one table of the options, the tail.
QString HelpText(const QCommandLineParser &parser)
{
    const QString table = parser.helpText();
    const qsizetype options = table.indexOf(QStringLiteral("Options:\n"));
    return HelpHead() + (options < 0 ? table : table.mid(options)) + HelpTail();
}

int methodIndex(const QString &value)
{
    const QStringList names{QStringLiteral("encode"), QStringLiteral("copy"),
                            QStringLiteral("merge")};
    return int(names.indexOf(value.toLower()));
}

} // namespace

QString VersionText(const QString &title, const QString &copyright)
{
    QString text = QStringLiteral("sonicmill (") + title + QStringLiteral(") ") +
                   QStringLiteral(SONICMILL_VERSION) + QLatin1Char('\n');
    if (!copyright.isEmpty())
        text += copyright + QLatin1Char('\n');
    return text + QStringLiteral("License " SONICMILL_LICENSE
                                 ": GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                                 "This is free software: you are free to change and redistribute it.\n"
                                 "There is NO WARRANTY, to the extent permitted by law.");
}

QString CommandLineHint()
{
    return QStringLiteral("Try 'sonicmill --help'.");
}

QString FirstStrayOption(const QStringList &arguments, const QString &currentFolder)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QStringLiteral("--"))
            return QString();
        if (!argument.startsWith(QLatin1Char('-')) || namesPath(argument, currentFolder))
            continue;
        const QtOption *option = qtOption(argument);
        if (!option)
            return argument;
        if (option->takesValue && !argument.contains(QLatin1Char('=')))
            ++i;
    }
    return QString();
}

QString StrayOptionError(const QString &argument)
{
    return QStringLiteral("sonicmill: unrecognized option '") + argument +
           QStringLiteral("' (the window takes files and folders; the options of batch mode "
                          "need --batch)\n") +
           CommandLineHint();
}

bool IsBatchCommandLine(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QStringLiteral("--"))
            return false;
        if (argument == QStringLiteral("--") + BatchSwitch)
            return true;
    }
    return false;
}

bool ParseTrackList(const QString &text, QList<int> *tracks)
{
    QList<int> result;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        if (ends.size() > 2)
            return false;
        bool okFirst = false;
        bool okLast = false;
        const int first = ends.first().trimmed().toInt(&okFirst);
        const int last = ends.size() == 2 ? ends.last().trimmed().toInt(&okLast) : first;
        if (!okFirst || (ends.size() == 2 && !okLast) || first < 1 || last > 99 || last < first)
            return false;
        for (int n = first; n <= last; ++n) {
            if (!result.contains(n))
                result.append(n);
        }
    }
    std::sort(result.begin(), result.end());
    *tracks = result;
    return !result.isEmpty();
}

int BatchCodecIndex(const QString &value)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    const int count = int(CodecListEntries().size());
    if (isNumber)
        return number >= 0 && number < count ? number : -1;
    const QString key = value.trimmed().toLower();
    if (key == QStringLiteral("alac"))
        return CodecIndexForKind(etFFmpegALAC);
    for (int i = 0; i < count; ++i) {
        if (CodecListEntries().at(i).customKey == key)
            return i;
    }
    return -1;
}

BatchParse ParseBatchCommandLine(const QStringList &arguments, const QString &currentFolder)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Shows the program's version."));
    const QCommandLineOption batch(BatchSwitch, QStringLiteral("Runs without a window."));
    const QCommandLineOption codec(
        QStringLiteral("codec"),
        QStringLiteral("The codec: its list index (0 to %1) or its key: %2.")
            .arg(CodecListEntries().size() - 1)
            .arg(codecKeys()),
        QStringLiteral("codec"));
    const QCommandLineOption preset(QStringLiteral("preset"),
                                    QStringLiteral("A preset of the profiles folder, by name."),
                                    QStringLiteral("name"));
    const QCommandLineOption method(QStringLiteral("method"),
                                    QStringLiteral("encode, copy or merge."),
                                    QStringLiteral("method"));
    const QCommandLineOption mergeOutput(QStringLiteral("merge-output"),
                                         QStringLiteral("The merged file (merge mode)."),
                                         QStringLiteral("file"));
    const QCommandLineOption mergeTags(
        QStringLiteral("merge-tags"),
        QStringLiteral("The merged file's tags (merge mode), as \"Title=...;Artist=...\" with "
                       "the keys Title, Artist, Album, Genre, Date and Artwork (a picture "
                       "file); \";;\" for a \";\" in a value."),
        QStringLiteral("tags"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The output folder."),
                                 QStringLiteral("folder"));
    const QCommandLineOption sameAsSource(QStringLiteral("same-as-source"),
                                          QStringLiteral("Writes each output beside its source."));
    const QCommandLineOption processes(
        QStringLiteral("processes"),
        QStringLiteral("Files converted at once, 1 to %1.").arg(GeneralSettingsLists::ProcessCountMax),
        QStringLiteral("count"));
    const QCommandLineOption dryRun(
        QStringLiteral("dry-run"),
        QStringLiteral("Builds the command lines, writes and prints the command log, runs nothing."));
    const QCommandLineOption cd(QStringLiteral("cd"),
                                QStringLiteral("Rips a CD drive or a disc image (.cue, .toc)."),
                                QStringLiteral("device-or-image"));
    const QCommandLineOption tracks(QStringLiteral("tracks"),
                                    QStringLiteral("The tracks to rip with --cd, as 1,3-5."),
                                    QStringLiteral("list"));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Prints errors only: no progress, no summary."));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Prints each stage's command line when it starts and its outcome when it "
                       "ends, besides the progress."));
    const QList<QCommandLineOption> options{help, version, batch, codec, preset, method,
                                            mergeOutput, mergeTags, out, sameAsSource, processes,
                                            dryRun, quiet, verbose, cd, tracks};
    parser.addOptions(options);
    QStringList optionNames;
    for (const QCommandLineOption &option : options)
        optionNames += option.names();
    parser.addPositionalArgument(
        QStringLiteral("files-or-folders"),
        QStringLiteral("Audio, video and cue sheet files, and folders (searched with their "
                       "sub-folders)."),
        QStringLiteral("[--] files-or-folders..."));

    if (!parser.parse(sourcesAsPaths(arguments, optionNames, currentFolder))) {
        // An unknown option is named as it was given ("--bogus", "-v").
        const QStringList unknown = parser.unknownOptionNames();
        for (const QString &argument : arguments.mid(1)) {
            if (!unknown.isEmpty() && argument.startsWith(QLatin1Char('-')) &&
                argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1)
                        .section(QLatin1Char('='), 0, 0) == unknown.first())
                return error(QStringLiteral("unrecognized option '") + argument +
                             QLatin1Char('\''));
        }
        return error(parser.errorText());
    }
    BatchParse parse;
    if (parser.isSet(help)) {
        parse.outcome = BatchParse::Outcome::Help;
        parse.text = HelpText(parser);
        return parse;
    }
    if (parser.isSet(version)) {
        parse.outcome = BatchParse::Outcome::Version;
        return parse;
    }

    BatchOptions &o = parse.options;
    if (parser.isSet(codec)) {
        const int index = BatchCodecIndex(parser.value(codec));
        if (index < 0)
            return error(QStringLiteral("Unknown codec: ") + parser.value(codec) +
                         QStringLiteral(". Give a list index from 0 to ") +
                         QString::number(CodecListEntries().size() - 1) +
                         QStringLiteral(" or one of: ") + codecKeys() + QLatin1Char('.'));
        o.codecIndex = index;
    }
    o.preset = parser.value(preset);
    if (parser.isSet(preset) && o.preset.trimmed().isEmpty())
        return error(QStringLiteral("--preset needs a preset name."));
    if (parser.isSet(method)) {
        const int index = methodIndex(parser.value(method));
        if (index < 0)
            return error(QStringLiteral("Unknown method: ") + parser.value(method) +
                         QStringLiteral(". Give encode, copy or merge."));
        o.method = index;
    }
    if (parser.isSet(mergeOutput)) {
        if (parser.value(mergeOutput).isEmpty())
            return error(QStringLiteral("--merge-output needs a file name."));
        o.mergeOutput = absolutePath(parser.value(mergeOutput), currentFolder);
    }
    if (parser.isSet(mergeTags)) {
        o.mergeTagsGiven = true;
        o.mergeTags = parser.value(mergeTags);
    }
    if (parser.isSet(out)) {
        if (parser.value(out).isEmpty())
            return error(QStringLiteral("--out needs a folder."));
        o.outputFolder = absolutePath(parser.value(out), currentFolder);
    }
    o.sameAsSource = parser.isSet(sameAsSource);
    if (o.sameAsSource && !o.outputFolder.isEmpty())
        return error(QStringLiteral("--out and --same-as-source exclude each other."));
    if (parser.isSet(processes)) {
        bool isNumber = false;
        const int count = parser.value(processes).toInt(&isNumber);
        if (!isNumber || count < 1 || count > GeneralSettingsLists::ProcessCountMax)
            return error(QStringLiteral("--processes takes a number from 1 to ") +
                         QString::number(GeneralSettingsLists::ProcessCountMax) +
                         QStringLiteral(", not ") + parser.value(processes) + QLatin1Char('.'));
        o.processes = count;
    }
    o.dryRun = parser.isSet(dryRun);
    if (parser.isSet(quiet) && parser.isSet(verbose))
        return error(QStringLiteral("--quiet and --verbose exclude each other."));
    if (parser.isSet(quiet))
        o.verbosity = BatchVerbosity::Quiet;
    if (parser.isSet(verbose))
        o.verbosity = BatchVerbosity::Verbose;
    if (!parser.isSet(batch))
        return error(QStringLiteral("Batch mode needs --batch."));
    for (const QString &source : parser.positionalArguments()) {
        // "-" is no file here (standard input is not read as a source).
        if (source == QStringLiteral("-") && !namesPath(source, currentFolder))
            return error(QStringLiteral("unrecognized option '-'"));
        if (!source.isEmpty())
            o.sources << absolutePath(source, currentFolder);
    }
    if (parser.isSet(cd)) {
        if (parser.value(cd).isEmpty())
            return error(QStringLiteral("--cd needs a drive or a disc image."));
        if (!o.sources.isEmpty())
            return error(QStringLiteral("--cd rips a disc; it takes no files or folders."));
        o.cdSource = absolutePath(parser.value(cd), currentFolder);
    }
    if (parser.isSet(tracks)) {
        if (o.cdSource.isEmpty())
            return error(QStringLiteral("--tracks is used only with --cd."));
        if (!ParseTrackList(parser.value(tracks), &o.cdTracks))
            return error(QStringLiteral("--tracks takes track numbers and ranges such as 1,3-5, "
                                        "not ") +
                         parser.value(tracks) + QLatin1Char('.'));
    }
    if (o.sources.isEmpty() && o.cdSource.isEmpty())
        return error(QStringLiteral("No files or folders to convert."));
    return parse;
}
