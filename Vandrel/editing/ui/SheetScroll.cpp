#include "Vandrel/editing/ui/SheetScroll.h"

#include "platform/KeyboardScroll.h"

#include <QScrollArea>

namespace vandrel {

QScrollArea *scrollingBody(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content's own controls take the focus, never the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    platform::followKeyboard(scroll);
    return scroll;
}

} // namespace vandrel
