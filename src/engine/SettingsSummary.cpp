/*
 * Turns a run's settings into a tree of text nodes and flattens such a tree into log lines. The
 * tree has one top-level node per setting, with details as children under ReplayGain and audio.
 * The flattening looks only at a node's text and children, so the shape built here decides how
 * each line is indented and marked.
 */
#include "engine/SettingsSummary.h"

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

static SummaryNode leaf(const QString &text)
{
    return SummaryNode(text);
}

static SummaryNode audioNode(const SummarySettings &settings, RunMethod method)
{
    switch (method) {
    case RunMethod::CopyAudio:
        return SummaryNode(QStringLiteral("Audio"), {leaf(QStringLiteral("Copying audio"))}, true);
    case RunMethod::MergeAudio:
        return SummaryNode(QStringLiteral("Audio"), {leaf(QStringLiteral("No audio"))}, true);
    case RunMethod::EncodeAudio:
        break;
    }
    // Encoding shows the nodes the caller put in audioNodes; with none there, "Audio" has no
    // children and is logged as a plain "-" line.
    return SummaryNode(QStringLiteral("Audio"), settings.audioNodes, true);
}

QVector<SummaryNode> BuildSettingsSummary(const SummarySettings &s, int processSetting,
                                          bool sameAsSource, RunMethod method)
{
    QVector<SummaryNode> tree;
    tree.append(leaf(QStringLiteral("Number of processes: ") + QString::number(processSetting)));
    tree.append(leaf(QStringLiteral("Copy tags: ") + BoolText(s.copyTags)));
    tree.append(leaf(QStringLiteral("Use custom tags: ") + BoolText(s.useCustomTags)));
    tree.append(leaf(QStringLiteral("Enable artwork: ") + BoolText(s.enableArtwork)));
    tree.append(leaf(QStringLiteral("Overwrite mode: ") + s.overwriteModeText));
    // Only mode 1 counts as embedding; every other value takes the copy branch, which adds two
    // lines instead of one.
    if (s.artworkMode == 1) {
        tree.append(leaf(QStringLiteral("Embedded artwork to output: True")));
    } else {
        tree.append(leaf(QStringLiteral("Copy artwork to output: True")));
        tree.append(leaf(QStringLiteral("Copy external artwork: ") + BoolText(s.copyExternalArtwork)));
    }
    tree.append(leaf(QStringLiteral("Add encoder suffix: ") + BoolText(s.addEncoderSuffix)));
    tree.append(leaf(QStringLiteral("Same as source: ") + BoolText(sameAsSource)));
    if (s.folderStructure)
        tree.append(leaf(QStringLiteral("File name method: ") + s.fileNameMethodText));
    // The details are added only when ReplayGain is on. Off, the node stays childless, so its log
    // line changes from "+" to "-".
    SummaryNode gain(QStringLiteral("Enable ReplayGain: ") + BoolText(s.replayGain));
    if (s.replayGain) {
        gain.children = {leaf(QStringLiteral("Target dB value: ") + s.replayGainTarget +
                              QStringLiteral("dB")),
                         leaf(QStringLiteral("Lower dB to prevent clipping: ") +
                              BoolText(s.replayGainLower))};
        gain.expanded = true;
    }
    tree.append(gain);
    tree.append(audioNode(s, method));
    return tree;
}

// Writes a node before its children, choosing the prefix by what lies below it, not by its depth.
// A top-level "Copy tags: True" is childless and gets eight spaces and "-"; "Enable ReplayGain:
// True" has childless children and gets four spaces and "+". Only the first child is tested for
// children of its own, so in a mixed group its order matters.
static void appendLogLines(const SummaryNode &node, QStringList *lines)
{
    if (node.children.isEmpty())
        lines->append(QStringLiteral("        -") + node.text);
    else if (!node.children.first().children.isEmpty())
        lines->append(QStringLiteral("+") + node.text);
    else
        lines->append(QStringLiteral("    +") + node.text);
    for (const SummaryNode &child : node.children)
        appendLogLines(child, lines);
}

QStringList SummaryLogLines(const QVector<SummaryNode> &tree)
{
    QStringList lines;
    for (const SummaryNode &node : tree)
        appendLogLines(node, &lines);
    return lines;
}
