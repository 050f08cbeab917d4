#include "services/message.h"

#include "services/appcontext.h"

#include <cstdio>

namespace {
Msg::Sink& sink() {
    static Msg::Sink s;
    return s;
}
} // namespace

namespace Msg {
void ShowMessage(const QString& text, MsgIcon icon) {
    if (sink()) {
        sink()(text, icon, modMain::AppTitle);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(modMain::AppTitle), qPrintable(text));
}

Sink setSink(Sink s) {
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}
} // namespace Msg
