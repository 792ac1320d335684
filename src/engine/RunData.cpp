/*
 * Derives a run's output list, verdict tally and report pairs from the job records and compression
 * pairs, computed afresh at each call so that they follow the verdicts as they stand then.
 */
#include "engine/RunInterfaces.h"

#include <QSet>

QStringList RunData::expectedOutputs() const
{
    QStringList paths;
    paths.reserve(jobs.size());
    for (const JobRecord &job : jobs)
        paths.append(job.finalPath);
    return paths;
}

RunOutcomeCounts RunData::counts() const
{
    RunOutcomeCounts counts;
    counts.expected = int(jobs.size());
    for (const JobRecord &job : jobs) {
        switch (job.verdict.state) {
        case OutputVerdict::State::Verified:
            ++counts.verified;
            break;
        case OutputVerdict::State::Failed:
            ++counts.failed;
            break;
        case OutputVerdict::State::Pending:
            ++counts.pending;
            break;
        }
    }
    return counts;
}

TCompressionFileNamesPairs RunData::reportedPairs() const
{
    QSet<QString> notWritten;
    for (const JobRecord &job : jobs) {
        // A failed job whose verdict says its file remains keeps its pair, and so does a pending
        // job.
        if (job.verdict.state == OutputVerdict::State::Failed && !job.verdict.remains)
            notWritten.insert(job.finalPath);
    }
    if (notWritten.isEmpty())
        return compressionPairs;
    TCompressionFileNamesPairs pairs;
    for (const TCompressionFileNamesPair &pair : compressionPairs) {
        // Pairs are matched by path alone, so two pairs with one output path go together.
        if (!notWritten.contains(pair.OutputPath))
            pairs.append(pair);
    }
    return pairs;
}
