/*
 * Wraps the Qt file dialogs so tests can queue answers. Each chooser first takes the oldest queued
 * path and returns it without showing anything. Only when the queue is empty does it open the real
 * dialog, starting in the home folder unless told otherwise.
 */
#include "ui/feedback/file_chooser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>

#include <deque>

namespace kestrova {

namespace {
// Queued answers shared by all three choosers, used oldest first.
std::deque<QString> next_paths;
QString last_folder;
} // namespace

bool FileChooser::answered(QString* path)
{
    if (next_paths.empty())
        return false;
    *path = next_paths.front();
    next_paths.pop_front();
    return true;
}

QString FileChooser::open_file(QWidget* parent, const QString& title, const QString& filter)
{
    QString path;
    if (answered(&path))
        return path;
    return QFileDialog::getOpenFileName(parent, title, QDir::homePath(), filter);
}

QString FileChooser::save_file(QWidget* parent, const QString& title, const QString& suggested, const QString& filter)
{
    QString path;
    if (answered(&path))
        return path;
    // The suggested name is placed in the home folder to form the dialog's starting path.
    return QFileDialog::getSaveFileName(parent, title, QDir::home().filePath(suggested), filter);
}

QString FileChooser::folder(QWidget* parent, const QString& title, const QString& start)
{
    QString path;
    if (answered(&path))
        return path;
    return QFileDialog::getExistingDirectory(parent, title, start.isEmpty() ? QDir::homePath() : start);
}

bool FileChooser::show_folder(const QString& folder)
{
    // Remembered before anything else, so a test can read it whether or not a file manager opens.
    last_folder = folder;
    // Headless runs (the tests) have no file manager to show it in.
    const QString platform = QGuiApplication::platformName();
    // In a headless run, success only means that the folder exists.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QDir(folder).exists();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void FileChooser::set_next_path(const QString& path)
{
    next_paths.push_back(path);
}

QString FileChooser::last_shown_folder()
{
    return last_folder;
}

} // namespace kestrova
