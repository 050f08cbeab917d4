#pragma once
// Running a slow read of the desk (the results server) off the GUI thread.
#include "services/status.h"

#include <functional>

class QWidget;

namespace desk {

// Runs read on a thread of its own while the window goes on drawing (its controls held meanwhile), and
// gives its status: a slow or hanging server never freezes the desk.
Status aside(QWidget* window, const std::function<Status()>& read);

} // namespace desk
