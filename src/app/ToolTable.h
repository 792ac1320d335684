#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class UserPrompt;

// The external tools, one role each, in the order the start-up check goes
// through them.
enum class ToolRole {
    FhgAacEncoder,
    RenameTool,
    LossyWavTool,
    FdkAacEncoder,
    WavPackEncoder,
    NeroAacEncoder,
    DecoderTool,
    ProbeTool,
    TtaEncoder,
    TagTool,
    PictureTool,
    LameEncoder,
    DtsEncoder,
    WmaEncoder,
    FlacClEncoder,
    MusePackEncoder,
    MusePackGainTool,
    EffectsTool,
    FlacEncoder,
    FlacMetadataTool,
    MonkeysAudioEncoder,
    TakEncoder,
    OpusEncoder,
    QaacEncoder,
    OggVorbisEncoder,
    AacGainTool,
    Mp3GainTool,
    VorbisGainTool,
    WavPackGainTool,
};

constexpr int ToolRoleCount = int(ToolRole::WavPackGainTool) + 1;

// How one role is found. A role is looked up, in this order, at
// programDir + "/" + relativePath, as pathCommand on PATH, and as
// programDir + "/standins/" + standIn. An empty command or stand-in name
// skips that step (the companion programs live in the program folder only).
struct ToolSpec {
    ToolRole role;
    QString relativePath; // "tools/sox/sox"
    QString pathCommand;  // "sox"
    QString standIn;      // "" where Debian has the tool
    bool checkedAtStart;  // false for the Nero AAC encoder, checked when used
    // The file name the start-up message names ("sox", "oggenc2").
    QString fileName() const;
};

// The fixed table, in role order.
const QVector<ToolSpec> &ToolSpecs();
const ToolSpec &ToolSpecFor(ToolRole role);

// The resolved table: one absolute path per role, or an empty string when the
// tool was found nowhere. Built once at start-up and constant afterwards.
class ToolTable
{
public:
    ToolTable();

    // Resolves every role for a program folder and a PATH value
    // (":"-separated, like the environment variable).
    static ToolTable resolve(const QString &programDir, const QString &searchPath);
    // Resolves with the program's own PATH.
    static ToolTable resolve(const QString &programDir);

    QString path(ToolRole role) const;
    bool has(ToolRole role) const { return !path(role).isEmpty(); }

    // The start-up message for a role: "Can't find sox. Please re-install."
    static QString missingMessage(ToolRole role);

private:
    QStringList m_paths;
};

// Checks the table in role order: every checked role that has no path shows
// its message in an "Error" box. Returns false when a tool is missing, that
// is when the application must end once the other start-up steps have run.
bool CheckToolTable(const ToolTable &tools, UserPrompt &prompt);

// The table the running program resolved at start-up. Every subsystem that
// needs a tool path reads it here; start-up (or a test) installs it.
const ToolTable &Tools();
void SetTools(const ToolTable &tools);
