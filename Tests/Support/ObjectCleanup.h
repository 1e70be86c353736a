#pragma once
// Between tests: every manager slot emptied and every live object deleted
// from memory, without touching any file.
void DeleteAllObjects();
