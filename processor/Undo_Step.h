#pragma once

class QM_Plugin_Template;

// One user action, one undo step. The parameter tree records new parameter values on its own timer (up to half a
// second late when idle), and the open browser writes its slot state into the tree later too: whatever is still
// pending when an action begins belongs to the action before it, so it is recorded first. Both hold the processor's
// stateLock (message thread only).
namespace Undo_Step
{
// Records what is pending into the step that is open now (or the one just begun for it).
void flushPending (QM_Plugin_Template& processor);
// Flushes, then begins a new step; every action that forms one undo step starts here.
void begin (QM_Plugin_Template& processor);
} // namespace Undo_Step
