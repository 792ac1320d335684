/*
 * Derives the expected output paths and the per-verdict tallies from the job records afresh on
 * each call, so jobs appended or checked later show up the next time without any cached total to
 * update.
 */
#include "engine/RunInterfaces.h"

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
