#pragma once

// The RIPscrip main screen that RIP callers see behind the door's text.
extern const char ripScene[];
