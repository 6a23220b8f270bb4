#pragma once

// The process's resident memory in KiB (VmRSS); -1 when the system does not say.
long ResidentKiB();
