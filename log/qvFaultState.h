#ifndef QV_FAULT_STATE_H
#define QV_FAULT_STATE_H

#include <string_view>

// What a note says about its fixture's fault, read from its message alone,
// so that the log keeps its eight columns and a person reading it in a
// spreadsheet sees the same:
//   "Fixed: ...", "Replaced: ...", "Checked OK: ..."  close the fault
//   "Info: ..."                                        says nothing of it
//   any other note                                     opens it (or keeps
//                                                      it open)
// The words count at the start of the message only, in any case, with any
// spaces before them, between "Checked" and "OK" and before the colon.
enum class qvFaultMark { None, Opens, Closes };

// A fixture's state: that of its latest note that opens or closes.
enum class qvFaultState { NoFault, Open, Fixed };

qvFaultMark qvFaultMarkOf(std::string_view message);

// "open", "fixed" or "no fault", as the Fixtures view and its filter show it.
const char* qvFaultStateText(qvFaultState state);

// The state after a note with this mark (None leaves it as it was).
qvFaultState qvFaultStateAfter(qvFaultState state, qvFaultMark mark);

// The words a closing note starts with, as the program writes them.
extern const char* const qvFIXED_WORD;

#endif
