#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One node of the "Encoding settings summary" tree.
struct SummaryNode {
    QString text;
    bool expanded = false;
    QVector<SummaryNode> children;

    SummaryNode() = default;
    explicit SummaryNode(const QString &nodeText, QVector<SummaryNode> nodeChildren = {},
                         bool nodeExpanded = false)
        : text(nodeText), expanded(nodeExpanded), children(std::move(nodeChildren))
    {
    }
};

// The general-setting values the summary shows. The codec owner fills
// audioNodes (encoder lines, "Bit Depth: ", the "Effects" node) for "Encode
// Audio"; the run fills the "Audio" node's single child for the other methods.
struct SummarySettings {
    bool copyTags = true;
    bool useCustomTags = false;
    bool enableArtwork = false;
    QString overwriteModeText;
    // ArtworkList: 0 "Extract artwork to output folder", 1 "Embed artwork to output file".
    int artworkMode = 0;
    bool copyExternalArtwork = false;
    bool addEncoderSuffix = true;
    bool folderStructure = true;
    QString fileNameMethodText; // FolderStructList's text
    bool replayGain = false;
    QString replayGainTarget; // the target value as shown, without "dB"
    bool replayGainLower = true;
    QVector<SummaryNode> audioNodes;
};

enum class RunMethod { EncodeAudio, CopyAudio, MergeAudio };

// "True" or "False".
QString BoolText(bool value);

// The summary tree in its order: the number of processes (the setting, before
// the limit by the number of entries), tags, artwork, naming, ReplayGain, Audio.
QVector<SummaryNode> BuildSettingsSummary(const SummarySettings &settings, int processSetting,
                                          bool sameAsSource, RunMethod method);

// The log form of the tree: "+" for a node whose first child has children,
// "    +" for any other node with children, "        -" for a leaf.
QStringList SummaryLogLines(const QVector<SummaryNode> &tree);
