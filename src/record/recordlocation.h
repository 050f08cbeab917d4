#pragma once
// Where a pupil's learning record lives: in the account's own data folder, never in the package or the
// temporary folder, so it outlives workspaces and package upgrades.
#include <QString>

namespace record {

// "$XDG_DATA_HOME/tamo/" when XDG_DATA_HOME is an absolute path, else "~/.local/share/tamo/" (ending in '/').
QString recordFolder();

// recordFolder() + "record.sqlite".
QString recordPath();

} // namespace record
