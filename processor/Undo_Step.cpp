#include "processor/Undo_Step.h"

#include "processor/PluginProcessor.h"

namespace Undo_Step
{
void flushPending (QM_Plugin_Template& processor)
{
    if (processor.recordPendingSlotState)
        processor.recordPendingSlotState();
    // Copying the state is the framework's way to write the parameter values the tree has not taken yet.
    processor.parameterState.copyState();
}

void begin (QM_Plugin_Template& processor)
{
    flushPending (processor);
    processor.undoManager.beginNewTransaction ("AAA");
}
} // namespace Undo_Step
