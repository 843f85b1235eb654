/*
 * Translates both ways between how a run ended and the end-view kind that SigProgress carries,
 * through the one kEndViews table. Failed has three kinds there. The forward search returns the
 * first match, ProgressFailed, and a repair's run is diverted to ProgressRepairFailed before the
 * search.
 */
#include "updateview.h"

namespace {

struct OutcomeKind {
    RunOutcome outcome;
    int kind;
};
// Each end view once; a failure also has the repair's view of it.
const OutcomeKind kEndViews[] = {
    {RunOutcome::Completed, ProgressCompleted},     {RunOutcome::Failed, ProgressFailed},
    {RunOutcome::Unchanged, ProgressUnchanged},     {RunOutcome::WrongDevice, ProgressWrongDevice},
    {RunOutcome::Several, ProgressSeveral},         {RunOutcome::Absent, ProgressAbsent},
    {RunOutcome::Silent, ProgressSilent},           {RunOutcome::NoAnswer, ProgressNoAnswer},
    {RunOutcome::NoImage, ProgressNoImage},         {RunOutcome::Failed, ProgressRepairFailed},
    {RunOutcome::Failed, ProgressFailedAtHalf},    {RunOutcome::Disconnected, ProgressDisconnected},
    {RunOutcome::UpdatedBesideAbsent, ProgressUpdatedBesideAbsent},
    {RunOutcome::OtherWaiting, ProgressOtherWaiting}, {RunOutcome::Unsure, ProgressUnsure},
    {RunOutcome::AbsentBack, ProgressAbsentBack},     {RunOutcome::UpdatedBesideBack, ProgressUpdatedBesideBack},
    {RunOutcome::NotBack, ProgressNotBack}};

} // namespace

int progressKindOf(RunOutcome outcome, bool settingsRun)
{
    if (outcome == RunOutcome::Failed && !settingsRun)
        return ProgressRepairFailed;
    for (const OutcomeKind &view : kEndViews) {
        if (view.outcome == outcome)
            return view.kind;
    }
    // Only an outcome absent from the table, such as None, falls back to the bar.
    return ProgressBar;
}

RunOutcome outcomeOfProgressKind(int kind)
{
    for (const OutcomeKind &view : kEndViews) {
        if (view.kind == kind)
            return view.outcome;
    }
    // ProgressRepairFailed and ProgressFailedAtHalf both map back to Failed; ProgressBar and the
    // two hide-cancel kinds are not in the table and give None.
    return RunOutcome::None;
}
