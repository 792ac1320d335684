#pragma once

#include "common/UnitCommonTypes.h"
#include "engine/EncoderStage.h"

#include <QString>

// What every stage of one job carries besides its tool and arguments.
struct JobValues {
    QString source;      // the entry's source path
    QString fileIndex;   // the entry's index as text
    QString displayName; // the entry's name in the progress list
    QString seconds;     // the entry's duration in whole seconds, as text
};

// The duration of stages whose progress is not time-based.
inline const QString StageWithoutDuration = QStringLiteral("1");

// A stage of the job: the given tool, arguments, kind, label and duration,
// no temporary files.
inline EncoderStage MakeJobStage(const JobValues &job, const QString &executable,
                                 const QString &arguments, TEncoderType kind,
                                 const QString &label, const QString &duration)
{
    EncoderStage stage;
    stage.arguments = arguments;
    stage.executable = executable;
    stage.source = job.source;
    stage.kind = kind;
    stage.duration = duration;
    stage.label = label;
    stage.fileIndex = job.fileIndex;
    stage.displayName = job.displayName;
    return stage;
}
