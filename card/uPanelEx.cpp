#include "card/uPanelEx.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace
{

// The local path of the first dropped item; empty when it is not a local file.
QString firstLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return {};
    return data->urls().first().toLocalFile();
}

} // namespace

TPanelEx::TPanelEx(QWidget *parent) : QFrame(parent)
{
    setAcceptDrops(true);
}

void TPanelEx::dragEnterEvent(QDragEnterEvent *event)
{
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TPanelEx::dropEvent(QDropEvent *event)
{
    const QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    FileName = path;
    if (OnDropFiles)
        OnDropFiles();
}
