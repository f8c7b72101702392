/*
 * Stores a state's machine twice, the cast giving null for another kind of machine.
 */
#include "flow/state_base.h"

void StateBase::SetStateMachine(IStateMachine* machine) {
  machine_ = machine;
  typedMachine_ = dynamic_cast<GameStateMachine*>(machine);
}
