#pragma once
// The file dialog as a user meets it: GTK's chooser where Qt's GTK theme shows one in place of
// the dialog (GNOME's desktop), else Qt's own dialog. What its file list shows and a file chosen
// from that list, alike in both. Programs that include this link GTK 3 (GtkChooser.h).
#include "common/GtkChooser.h"
#include "common/UiWait.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace quillet::test
{

// GTK's chooser stands in for the dialog: the dialog built no widgets of its own.
inline bool showsGtkChooser(const QFileDialog *dialog)
{
    return !dialog->findChild<QWidget *>();
}

// Qt's own dialog's file list as it shows now (the list or the detail view).
inline QAbstractItemView *qtFileList(const QFileDialog *dialog)
{
    for (const char *name : {"listView", "treeView"})
        if (auto *view = dialog->findChild<QAbstractItemView *>(QString::fromLatin1(name));
            view && view->isVisible())
            return view;
    return nullptr;
}

// The names the dialog's file list shows now, folders among them.
inline QStringList listedFiles(const QFileDialog *dialog)
{
    if (showsGtkChooser(dialog))
        return GtkChooser::shown().listed();
    QStringList names;
    if (const QAbstractItemView *view = qtFileList(dialog))
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

// Whether the entry `name` of the dialog's folder can be listed: it is there, and it is a
// folder, which both list whatever the filter, or the filter in use takes it (GTK's own verdict
// in GTK's chooser; in Qt's own dialog, its file model's patterns, which Qt matches without
// case).
inline bool canBeListed(const QFileDialog *dialog, const QString &name)
{
    const bool gtk = showsGtkChooser(dialog);
    const QString folder = gtk ? GtkChooser::shown().folder() : dialog->directory().path();
    if (folder.isEmpty())
        return true; // GTK's chooser has not taken its folder yet
    const QFileInfo entry(QDir(folder).filePath(name));
    if (!entry.exists() || entry.isDir())
        return entry.exists();
    if (gtk)
        return GtkChooser::shown().filterInUseLists(name);
    const auto *model = dialog->findChild<QFileSystemModel *>();
    const QStringList patterns = model ? model->nameFilters() : QStringList();
    return patterns.isEmpty() ||
           std::any_of(patterns.begin(), patterns.end(), [&](const QString &p) {
               return QRegularExpression::fromWildcard(p, Qt::CaseInsensitive)
                   .match(name)
                   .hasMatch();
           });
}

// Waits until the file list shows `name`; false, with a failure saying what it showed, as soon
// as the dialog went or cannot list the name, or when the wait ran out.
inline bool waitUntilListed(QFileDialog *dialog, const QString &name)
{
    const QPointer<QFileDialog> alive(dialog);
    const auto listed = [&] { return alive && listedFiles(dialog).contains(name); };
    waitUntil(
        [&] { return listed() || !alive || !alive->isVisible() || !canBeListed(dialog, name); });
    if (listed())
        return true;
    if (!alive || !alive->isVisible())
        ADD_FAILURE() << "the file dialog went before it listed " << name.toStdString();
    else
        ADD_FAILURE() << "the file dialog cannot list " << name.toStdString()
                      << (canBeListed(dialog, name) ? " in time" : ": its filter hides it")
                      << ", it shows: " << listedFiles(dialog).join(u' ').toStdString();
    return false;
}

// Selects the listed file in the dialog's file list and presses the button that opens or saves,
// as a user does; false, with a failure, when the list does not show it.
inline bool chooseFile(QFileDialog *dialog, const QString &name)
{
    if (showsGtkChooser(dialog)) {
        if (GtkChooser::shown().choose(name))
            return true;
        ADD_FAILURE() << "GTK's chooser does not list " << name.toStdString();
        return false;
    }
    QAbstractItemView *view = qtFileList(dialog);
    const QModelIndexList found =
        view ? view->model()->match(view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole,
                                    name, 1, Qt::MatchExactly)
             : QModelIndexList();
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QPushButton *accept = buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen
                                                        ? QDialogButtonBox::Open
                                                        : QDialogButtonBox::Save)
                                  : nullptr;
    if (found.isEmpty() || !accept) {
        ADD_FAILURE() << "Qt's file dialog does not list " << name.toStdString();
        return false;
    }
    view->setCurrentIndex(found.constFirst());
    accept->click();
    return true;
}

inline void cancelFileDialog(QFileDialog *dialog)
{
    if (GtkChooser chooser = GtkChooser::shown(); showsGtkChooser(dialog) && chooser.open())
        chooser.cancel();
    else
        dialog->reject();
}

} // namespace quillet::test
