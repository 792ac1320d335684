#include "app/LogPages.h"

#include "app/LogFiles.h"

QString LogPageCaption(LogPage page)
{
    switch (page) {
    case LogPage::Main: return QStringLiteral("Main");
    case LogPage::Encoders: return QStringLiteral("Encoders");
    case LogPage::Deleted: return QStringLiteral("Deleted");
    case LogPage::CommandLines: return QStringLiteral("Command lines");
    case LogPage::Compression: return QStringLiteral("Compression");
    case LogPage::Merge: return QStringLiteral("Merge");
    }
    return {};
}

QString LogPageFileName(LogPage page, int slot)
{
    switch (page) {
    case LogPage::Main: return LogFileName(LogChannel::Main);
    case LogPage::Encoders: return SlotLogFileName(slot);
    case LogPage::Deleted: return LogFileName(LogChannel::Deletion);
    case LogPage::CommandLines: return LogFileName(LogChannel::Command);
    case LogPage::Compression: return LogFileName(LogChannel::Compression);
    case LogPage::Merge: return MergeLogFileName();
    }
    return {};
}

QString LogPageSaveName(LogPage page, int slot)
{
    switch (page) {
    case LogPage::Main: return QStringLiteral("Main.txt");
    case LogPage::Encoders: return QStringLiteral("Encoder") + QString::number(slot) + QStringLiteral(".txt");
    case LogPage::Deleted: return QStringLiteral("Deleted.txt");
    case LogPage::CommandLines: return QStringLiteral("CMD.txt");
    case LogPage::Compression: return QStringLiteral("Comp.txt");
    case LogPage::Merge: return QStringLiteral("merge.txt");
    }
    return {};
}

QString EncoderOutputCaption(int slot)
{
    return QStringLiteral("Encoder ") + QString::number(slot) + QStringLiteral(" output");
}
