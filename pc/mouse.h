// The mouse driver behind interrupt 33h (functions 0-3), fed by the sysop
// console's mouse. The guest reaches it only through int86; this is the
// machine's side.
#pragma once

namespace pc {

// Whether a mouse is attached (the console has one); reset reports it.
void setMousePresent(bool present);
// The pointer is shown (function 1 more often than function 2 since reset);
// a console with a pointer of its own shows it only then.
bool mousePointerShown();

}  // namespace pc
