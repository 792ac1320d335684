#include "engine/EncoderStage.h"

StageRole StageRoleOf(const EncoderStage &stage)
{
    switch (stage.kind) {
    case etRenameTool:
        return StageRole::Finish;
    case etLabelwright:
    case etAACGain:
    case etVorbisGain:
    case etMP3Gain:
    case etMetaFlac:
    case etMPCGain:
    case etWVGain:
        return StageRole::Decorate;
    case etFLAC:
        // The re-tagging pass after a FLACCL encode.
        return stage.label == QLatin1String("Writing tags") ? StageRole::Decorate
                                                             : StageRole::Produce;
    default:
        return StageRole::Produce;
    }
}
