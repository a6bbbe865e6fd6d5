#include "processor/Undo_Step.h"

#include "processor/PluginProcessor.h"

namespace Undo_Step
{
void flushPending (QM_Plugin_Template& processor)
{
    // The slot state, the tree and the history change together, so a host's save sees all of it or none.
    const juce::ScopedLock treeLock (processor.stateLock);
    if (processor.recordPendingSlotState)
        processor.recordPendingSlotState();
    // Copying the state is the framework's way to write the parameter values the tree has not taken yet.
    processor.parameterState.copyState();
}

void begin (QM_Plugin_Template& processor)
{
    const juce::ScopedLock treeLock (processor.stateLock);
    flushPending (processor);
    processor.undoManager.beginNewTransaction ("AAA");
}
} // namespace Undo_Step
