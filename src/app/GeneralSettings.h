#pragma once

#include "app/AppFolders.h"
#include "app/SettingsFields.h"
#include "common/Debug.h"
#include "common/TextHelpers.h"

#include <QString>
#include <QStringList>

// The program-wide options edited in the general settings window, with their
// defaults. A default-constructed model is the "Reset" state (the temporary
// folder and the process count follow the title and the processor count).

// The list index of the process-count list for a processor count: as many
// processes as processors, at most 16 (index = processes - 1).
int DefaultProcessIndex(int cpuCount);

inline const QString DefaultCddbServer = QStringLiteral("gnudb.gnudb.org");
inline const QString DefaultCddbEmail = QStringLiteral("user@example.com");

struct GeneralSettings {
    QString tempFolder = DefaultTempFolder(ApplicationTitle());
    bool checkUpdates = true;
    int postEncodeAction = 0;
    int processIndex = DefaultProcessIndex(CpuCount());
    bool copyTags = true;
    bool folderStructure = true;
    int folderStructureMode = 0;
    int aacExtension = 0;
    bool artwork = false;
    bool copyExternalArtwork = false;
    bool artworkFileNameSuffix = false;
    bool folderEncoderSuffix = true;
    int settingsPage = 0;
    int artworkMode = 0;
    int artworkPriority = 0;
    bool resizeArtwork = false;
    QString artworkWidth = QStringLiteral("300");
    QString artworkHeight = QStringLiteral("300");
    bool alwaysOnTop = false;
    QString customFolderStructure;
    QString customFileName;
    bool dontKeepLogs = false;
    int existingFileAction = 0;
    bool playSoundWhenDone = true;
    bool dontUseTrimming = false;
    bool ignoreCueSheets = false;
    bool replayGain = false;
    int replayGainValue = 890;
    bool replayGainAutoLower = true;
    bool replayGainLosslessToLossless = true;
    int fileLengthFilter = 0;
    QString fileLengthSeconds = QStringLiteral("1800");
    bool showExtraColumns = true;
    bool clearListAfterEncoding = false;
    bool toolbarText = true;
    QString folderDepth = QStringLiteral("1");
    bool writeWithTagTool = true;
    QString excludedExtensions;
    // On: a source that an encoder can read unchanged is not decoded first (see
    // PlanDecode); same outputs for half the work, so on by default.
    bool checkDecodingNeeded = true;
    bool tagsWithMediaInfo = false;
    bool cdParanoid = false;
    bool cdJitterDetection = false;
    // Audio before track 1's INDEX 01 is ripped as track 00 (off: it is only
    // reported).
    bool cdRipHiddenTrack = false;
    // Test and copy in paranoid mode (each track read twice, CRC32s
    // compared); a track whose reads never agree is kept only when asked.
    bool cdTestAndCopy = true;
    bool cdKeepFailedTracks = false;
    QString cddbServer = DefaultCddbServer;
    QString cddbEmail = DefaultCddbEmail;
    bool cdDownloadCover = true;
    bool revertToDefaultOutput = true;
    // A stage whose tool neither prints nor grows its output for this many
    // seconds (5 minutes) is stopped as stalled; 0 never stops one.
    int stallSeconds = 300;
    // Artwork and tag-file candidates larger than this are not read.
    int artworkLimitMb = 50;
    // A disc lookup request (CDDB, MusicBrainz, a cover) that has not
    // completed after this many seconds fails.
    int cddbTimeoutSeconds = 10;
    // The cover service (album.getinfo) and its API key; no key is built in,
    // and without one no cover is requested.
    QString coverServiceHost = QStringLiteral("http://ws.audioscrobbler.com");
    QString coverApiKey;
    // Where disc titles come from (an index of GeneralSettingsLists::DiscLookups):
    // MusicBrainz first and CDDB when it finds nothing, MusicBrainz only, or
    // CDDB only. The MusicBrainz web service and the Cover Art Archive hosts
    // (scheme included), and the contact MusicBrainz asks every client to
    // name in its User-Agent (a web address or an e-mail address).
    int discLookup = 0;
    QString musicBrainzHost = QStringLiteral("https://musicbrainz.org");
    QString coverArtArchiveHost = QStringLiteral("https://coverartarchive.org");
    QString musicBrainzContact = QStringLiteral("https://sonicmill.example.org/");
    // The CD drive's read offset in samples (AccurateRip's drive offsets).
    int cdReadOffset = 0;
    // The AccurateRip database host ripped tracks are verified against;
    // empty: no verification.
    QString accurateRipHost = QStringLiteral("http://www.accuraterip.com");

    // The process count a run uses.
    int processCount() const { return processIndex + 1; }

    static GeneralSettings readFrom(const IniFile &ini);
    void writeTo(IniFile &ini) const;
};

// Loads from and saves to a settings file (the other sections stay as they are).
GeneralSettings LoadGeneralSettings(const QString &settingsFile);
bool SaveGeneralSettings(const QString &settingsFile, const GeneralSettings &settings);

// The items of the settings lists; a stored index is a position in one of them.
namespace GeneralSettingsLists
{
const QStringList &PostEncodeActions();   // "Do nothing", "Close", ...
const QStringList &AacExtensions();       // "M4A", "M4B", "AAC", "MP4", "M4R"
const QStringList &FolderStructures();    // "Full folder tree", ...
const QStringList &ExistingFileActions(); // "Add index to new files", ...
const QStringList &ArtworkModes();        // "Extract artwork to output folder", ...
const QStringList &ArtworkPriorities();   // "Embedded artwork first", ...
const QStringList &FileLengthFilters();   // "Add all files", ...
const QStringList &SettingsPages();       // "General", ..., "Interface"
const QStringList &DiscLookups();         // "MusicBrainz, then CDDB", "MusicBrainz", "CDDB"
enum DiscLookup { LookupMusicBrainzThenCddb = 0, LookupMusicBrainz = 1, LookupCddb = 2 };
constexpr int ProcessCountMax = 16;       // the process list holds 1 ... 16
constexpr int ReplayGainMin = 750;
constexpr int ReplayGainMax = 1000;
} // namespace GeneralSettingsLists

// Where each value is stored: the first thirteen keys under "Settings", the
// rest under "settings" (one section, as names compare without case).
inline const QVector<SettingsField<GeneralSettings>> &GeneralSettingsFields()
{
    using G = GeneralSettings;
    using F = SettingsField<G>;
    namespace L = GeneralSettingsLists;
    const QString S = QStringLiteral("Settings");
    const QString s = QStringLiteral("settings");
    auto last = [](const QStringList &items) { return int(items.size()) - 1; };
    static const QVector<F> fields = {
        {S, QStringLiteral("Temp"), &G::tempFolder},
        {S, QStringLiteral("Update"), &G::checkUpdates},
        {S, QStringLiteral("Post"), &G::postEncodeAction, 0, last(L::PostEncodeActions())},
        {S, QStringLiteral("Process"), &G::processIndex, 0, L::ProcessCountMax - 1},
        {S, QStringLiteral("Tags"), &G::copyTags},
        {S, QStringLiteral("folder"), &G::folderStructure},
        {S, QStringLiteral("folder3"), &G::folderStructureMode, 0, last(L::FolderStructures())},
        {S, QStringLiteral("AAC"), &G::aacExtension, 0, last(L::AacExtensions())},
        {S, QStringLiteral("artwork"), &G::artwork},
        {S, QStringLiteral("artwork2"), &G::copyExternalArtwork},
        {S, QStringLiteral("ArtWorkSuf"), &G::artworkFileNameSuffix},
        {S, QStringLiteral("FolderSuf"), &G::folderEncoderSuffix},
        {S, QStringLiteral("Settings"), &G::settingsPage, 0, last(L::SettingsPages())},
        {s, QStringLiteral("artworklist"), &G::artworkMode, 0, last(L::ArtworkModes())},
        {s, QStringLiteral("artworkpri"), &G::artworkPriority, 0, last(L::ArtworkPriorities())},
        {s, QStringLiteral("resizeart"), &G::resizeArtwork},
        {s, QStringLiteral("artw"), &G::artworkWidth},
        {s, QStringLiteral("arth"), &G::artworkHeight},
        {s, QStringLiteral("ontop"), &G::alwaysOnTop},
        {s, QStringLiteral("folderstr"), &G::customFolderStructure},
        {s, QStringLiteral("filenamestr"), &G::customFileName},
        {s, QStringLiteral("keeplogs"), &G::dontKeepLogs},
        {s, QStringLiteral("skiplist"), &G::existingFileAction, 0, last(L::ExistingFileActions())},
        {s, QStringLiteral("playwav"), &G::playSoundWhenDone},
        {s, QStringLiteral("trimming"), &G::dontUseTrimming},
        {s, QStringLiteral("ignorecue"), &G::ignoreCueSheets},
        {s, QStringLiteral("RG"), &G::replayGain},
        {s, QStringLiteral("RGvalue"), &G::replayGainValue, L::ReplayGainMin, L::ReplayGainMax},
        {s, QStringLiteral("RGlow"), &G::replayGainAutoLower},
        {s, QStringLiteral("l2l"), &G::replayGainLosslessToLossless},
        {s, QStringLiteral("filelength1"), &G::fileLengthFilter, 0, last(L::FileLengthFilters())},
        {s, QStringLiteral("filelength2"), &G::fileLengthSeconds},
        {s, QStringLiteral("extracol"), &G::showExtraColumns},
        {s, QStringLiteral("clrafter"), &G::clearListAfterEncoding},
        {s, QStringLiteral("toolbartext"), &G::toolbarText},
        {s, QStringLiteral("dirdepth"), &G::folderDepth},
        {s, QStringLiteral("tooltag"), &G::writeWithTagTool},
        {s, QStringLiteral("extfilter"), &G::excludedExtensions},
        {s, QStringLiteral("decode"), &G::checkDecodingNeeded},
        {s, QStringLiteral("mediainfo"), &G::tagsWithMediaInfo},
        {s, QStringLiteral("cdparanoid"), &G::cdParanoid},
        {s, QStringLiteral("jitter"), &G::cdJitterDetection},
        {s, QStringLiteral("cdhtoa"), &G::cdRipHiddenTrack},
        {s, QStringLiteral("cdtestcopy"), &G::cdTestAndCopy},
        {s, QStringLiteral("cdkeepfailed"), &G::cdKeepFailedTracks},
        {s, QStringLiteral("cdserver"), &G::cddbServer},
        {s, QStringLiteral("cdemail"), &G::cddbEmail},
        {s, QStringLiteral("cdcover"), &G::cdDownloadCover},
        {s, QStringLiteral("deleteinvalidoutput"), &G::revertToDefaultOutput},
        {s, QStringLiteral("stallseconds"), &G::stallSeconds, 0, 24 * 60 * 60},
        {s, QStringLiteral("artworklimit"), &G::artworkLimitMb, 1, 4096},
        {s, QStringLiteral("cdtimeout"), &G::cddbTimeoutSeconds, 1, 600},
        {s, QStringLiteral("coverhost"), &G::coverServiceHost},
        {s, QStringLiteral("coverkey"), &G::coverApiKey},
        {s, QStringLiteral("disclookup"), &G::discLookup, 0, last(L::DiscLookups())},
        {s, QStringLiteral("mbhost"), &G::musicBrainzHost},
        {s, QStringLiteral("caahost"), &G::coverArtArchiveHost},
        {s, QStringLiteral("mbcontact"), &G::musicBrainzContact},
        {s, QStringLiteral("cdreadoffset"), &G::cdReadOffset, -100000, 100000},
        {s, QStringLiteral("accuraterip"), &G::accurateRipHost},
    };
    return fields;
}
