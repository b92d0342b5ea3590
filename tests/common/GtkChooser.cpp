// GTK's headers name a member "signals", which Qt defines as a word of its own.
#pragma push_macro("signals")
#undef signals
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#pragma pop_macro("signals")

#include "common/GtkChooser.h"

namespace quillet::test
{

namespace
{

GtkFileChooser *chooserOf(void *dialog)
{
    return GTK_FILE_CHOOSER(dialog);
}

// Walks the whole widget tree, internal children too (forall, unlike foreach, visits them), and
// appends every mapped tree view in the order met, so the list's head is the first one shown.
void collectTreeViews(GtkWidget *widget, gpointer data)
{
    auto **views = static_cast<GSList **>(data);
    if (GTK_IS_TREE_VIEW(widget) && gtk_widget_get_mapped(widget))
        *views = g_slist_append(*views, widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), collectTreeViews, data);
}

// The chooser's file list: the tree view it shows (its places are a list box).
GtkTreeView *fileList(void *dialog)
{
    // Only the list's links are freed below; the widgets belong to the dialog, so the view
    // returned stays valid while the chooser is open.
    GSList *views = nullptr;
    collectTreeViews(GTK_WIDGET(dialog), &views);
    GtkTreeView *view = views ? GTK_TREE_VIEW(views->data) : nullptr;
    g_slist_free(views);
    return view;
}

// A row's name: the first text column of the file list's model (GTK 3's file model puts the
// name there).
QString rowName(GtkTreeModel *model, GtkTreeIter *row)
{
    // Takes the first column whose type is a string and returns at once, even when that row's text
    // is empty; a model without one gives an empty name.
    for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
        if (gtk_tree_model_get_column_type(model, column) != G_TYPE_STRING)
            continue;
        gchar *text = nullptr;
        // GTK hands back its own copy of the string, hence the g_free after converting it.
        gtk_tree_model_get(model, row, column, &text, -1);
        const QString name = QString::fromUtf8(text);
        g_free(text);
        return name;
    }
    return QString();
}

GtkFileFilter *filterAt(void *dialog, int index)
{
    // A fresh list of the chooser's own filters: freeing the list leaves the filters alive; an
    // index past the end gives null, which filterLists reads as false.
    GSList *filters = gtk_file_chooser_list_filters(chooserOf(dialog));
    auto *filter = static_cast<GtkFileFilter *>(g_slist_nth_data(filters, guint(index)));
    g_slist_free(filters);
    return filter;
}

// The filter's verdict on a file of this name: its patterns look at the name alone.
bool takes(GtkFileFilter *filter, const QString &fileName)
{
    const QByteArray name = fileName.toUtf8();
    // Only the display name is filled in and flagged in `contains`; `name` holds its bytes until
    // the call returns.
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name.constData();
    return gtk_file_filter_filter(filter, &info);
}

// Clicks the button of the first response that has one, so the dialog reacts as to a user's click;
// with none, it emits the first response directly, so `responses` must not be empty. With {OK,
// ACCEPT}, a chooser showing only an accept button gets that one clicked.
void press(void *dialog, std::initializer_list<int> responses)
{
    for (const int response : responses)
        if (GtkWidget *button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response)) {
            gtk_button_clicked(GTK_BUTTON(button));
            return;
        }
    gtk_dialog_response(GTK_DIALOG(dialog), *responses.begin());
}

constexpr const char *kTakenName = "quillet-taken-name";

void takeName(GtkFileChooser *chooser, gpointer)
{
    // The chooser's name is a new string, and the g_free given here releases the previous one when
    // it is replaced, and the last one with the dialog.
    g_object_set_data_full(G_OBJECT(chooser), kTakenName,
                           gtk_file_chooser_get_current_name(chooser), g_free);
}

} // namespace

GtkChooser GtkChooser::shown()
{
    GList *windows = gtk_window_list_toplevels();
    void *found = nullptr;
    // The first mapped file chooser wins; a hidden one is skipped, and with none `found` stays
    // null, giving a chooser that is not open.
    for (GList *w = windows; w && !found; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = w->data;
    g_list_free(windows);
    return GtkChooser(found);
}

void GtkChooser::reachServer()
{
    // A round trip to the server: with no default display there is nothing to wait for.
    if (GdkDisplay *display = gdk_display_get_default())
        gdk_display_sync(display);
}

QStringList GtkChooser::filterNames() const
{
    QStringList names;
    if (!dialog_)
        return names;
    GSList *filters = gtk_file_chooser_list_filters(chooserOf(dialog_));
    for (GSList *f = filters; f; f = f->next)
        names << QString::fromUtf8(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
    g_slist_free(filters);
    return names;
}

bool GtkChooser::filterLists(int index, const QString &fileName) const
{
    GtkFileFilter *filter = dialog_ ? filterAt(dialog_, index) : nullptr;
    return filter && takes(filter, fileName);
}

bool GtkChooser::filterInUseLists(const QString &fileName) const
{
    if (!dialog_)
        return false;
    GtkFileFilter *filter = gtk_file_chooser_get_filter(chooserOf(dialog_));
    return !filter || takes(filter, fileName);
}

QString GtkChooser::folder() const
{
    if (!dialog_)
        return QString();
    // A chooser without a folder yet gives a null path, which becomes an empty string that
    // canBeListed reads as not loaded.
    gchar *path = gtk_file_chooser_get_current_folder(chooserOf(dialog_));
    const QString folder = QString::fromUtf8(path);
    g_free(path);
    return folder;
}

QStringList GtkChooser::listed() const
{
    QStringList names;
    GtkTreeView *view = dialog_ ? fileList(dialog_) : nullptr;
    GtkTreeModel *model = view ? gtk_tree_view_get_model(view) : nullptr;
    GtkTreeIter row;
    // Only the top-level rows are walked, as iter_next moves among siblings.
    for (bool more = model && gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row))
        names << rowName(model, &row);
    return names;
}

bool GtkChooser::choose(const QString &fileName)
{
    GtkTreeView *view = dialog_ ? fileList(dialog_) : nullptr;
    GtkTreeModel *model = view ? gtk_tree_view_get_model(view) : nullptr;
    GtkTreeIter row;
    for (bool more = model && gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row)) {
        if (rowName(model, &row) != fileName)
            continue;
        GtkTreePath *path = gtk_tree_model_get_path(model, &row);
        // The cursor selects the row without editing it, before the button is pressed, so the
        // accept acts on this file.
        gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
        gtk_tree_path_free(path);
        press(dialog_, {GTK_RESPONSE_OK, GTK_RESPONSE_ACCEPT});
        return true;
    }
    return false;
}

void GtkChooser::cancel()
{
    if (dialog_)
        press(dialog_, {GTK_RESPONSE_CANCEL});
}

QString GtkChooser::takenName() const
{
    if (!dialog_)
        return QString();
    constexpr const char *kListening = "quillet-listening";
    // The dialog marks itself once, so repeated calls connect a single handler; before the first
    // selection change, no name is stored and the result is empty.
    if (!g_object_get_data(G_OBJECT(dialog_), kListening)) {
        g_object_set_data(G_OBJECT(dialog_), kListening, dialog_);
        g_signal_connect(G_OBJECT(dialog_), "selection-changed", G_CALLBACK(takeName), nullptr);
    }
    return QString::fromUtf8(
        static_cast<const char *>(g_object_get_data(G_OBJECT(dialog_), kTakenName)));
}

unsigned long GtkChooser::windowId() const
{
    GdkWindow *window = dialog_ ? gtk_widget_get_window(GTK_WIDGET(dialog_)) : nullptr;
    // 0 for an unrealized chooser or one not on an X11 display.
    return window && GDK_IS_X11_WINDOW(window) ? gdk_x11_window_get_xid(window) : 0;
}

} // namespace quillet::test
