/*
 * Keeps the single last-set-pass record, built on first use.
 */
#include "Runtime/Export/LastSetPass.h"

LastSetPassRecord& GetLastSetPass() {
  static LastSetPassRecord record;
  return record;
}
