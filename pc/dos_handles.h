// DOS file handles over host descriptors, with the sharing modes and the
// byte-range locks of SHARE kept as open-file-description locks.
#pragma once

#include <string>

namespace pc::doshandles {

// Opens a host file (host open flags; O_CLOEXEC is added) in a DOS sharing
// mode. Returns the handle, or -1 with the DOS error in error.
int open(const std::string& hostPath, int hostFlags, int share, int& error);
int close(int handle);  // DOS error
int hostFd(int handle);  // -1 when the handle is not open

// int 21h: 5Ch lock (AL 0) and unlock (AL 1) of BX's region CX:DX, SI:DI
// long; 57h file date (DX) and time (CX), get (AL 0) and set (AL 1).
void installHandleServices();
// Closes every handle (the machine is powered off).
void closeAll();

}  // namespace pc::doshandles
