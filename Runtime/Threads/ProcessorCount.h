#pragma once

// Number of processors online; 0 when the system cannot tell.
int GetProcessorCount();
